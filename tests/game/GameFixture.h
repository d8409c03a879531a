#pragma once
// Runs the whole game for a test: in the generated media (or a copy of it with files removed),
// on the scripted machine's recording device or on this machine's OpenGL driver (headless on
// Mesa), with message boxes captured. Frames are driven by hand: queued messages are dispatched
// as the loop would, then UpdateFrame (with a 60 Hz frame time) and, when asked, RenderFrame.
#include "game/app/GameApp.h"
#include "physics/NxActor.h"
#include "platform/adapter/ScriptedDirect3D.h"
#include "platform/gfx/ImageFile.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/window/Window.h"
#include "tests/ScratchFiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

/// A frame read back from the device: RGBA rows, top first.
struct Frame {
    std::vector<std::uint8_t> rgba;
    UINT width = 0;
    UINT height = 0;

    const std::uint8_t* At(UINT x, UINT y) const {
        return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    }
};

/// A message box as the game showed it.
struct ShownBox {
    std::string caption;
    std::string text;
};

class GameFixture : public ::testing::Test {
protected:
    enum class Device { Recording, OpenGL };

    void SetUp() override {
        MessageQueue::instance().clear();
        ClearAsyncKeyStateOverrides();
        SetMessageBoxHook([this](const char* caption, const char* text, UINT) {
            boxes.push_back({caption, text});
            return IDOK;
        });
        previousDirectory = std::filesystem::current_path();
        std::filesystem::current_path(OLMADRA_MEDIA_DIR);
    }

    void TearDown() override {
        Close();
        SetMessageBoxHook({});
        ClearAsyncKeyStateOverrides();
        std::filesystem::current_path(previousDirectory);
        if (!copiedMedia.empty())
            std::filesystem::remove_all(copiedMedia);
    }

    /// Works from here on in a fresh copy of the media without the given files.
    void UseMediaWithout(const std::vector<std::string>& removed) {
        copiedMedia = scratch::Path("media");
        std::filesystem::remove_all(copiedMedia);
        std::filesystem::copy(OLMADRA_MEDIA_DIR, copiedMedia, std::filesystem::copy_options::recursive);
        for (const std::string& file : removed)
            ASSERT_TRUE(std::filesystem::remove(copiedMedia / std::filesystem::u8path(file))) << file;
        std::filesystem::current_path(copiedMedia);
    }

    /// Creates the game's (or the given game's) window, device and scene; the result of Create.
    HRESULT Start(Device kind = Device::Recording, std::unique_ptr<GameApp> game = nullptr) {
        app = game ? std::move(game) : std::make_unique<GameApp>();
        app->unpacedPresentation = true;
        app->SetFixedTicks(true);
        if (kind == Device::Recording) {
            ScriptedAdapter adapter;
            adapter.desktop = {1024, 768, 60, D3DFMT_X8R8G8B8};
            adapter.modes = {adapter.desktop};
            adapter.deviceTypes = {ScriptedDirect3D::TypicalHal()};
            app->direct3d = new ScriptedDirect3D({adapter}, deviceFactory);
        }
        return app->Create(nullptr);
    }

    /// Closes the window as Esc would (device released, scene shut down) and destroys the game.
    void Close() {
        // The recording device frees its resource table before the textures still bound to it,
        // which then report their end to the freed table: unbind them first.
        if (app && Recording())
            for (DWORD stage = 0; stage < 8; ++stage)
                Recording()->SetTexture(stage, nullptr);
        if (app && app->window)
            SendMessageA(app->window, WM_CLOSE, 0, 0);
        app.reset();
        MessageQueue::instance().clear();
    }

    /// Dispatches the queued messages, then runs frames of UpdateFrame (and RenderFrame).
    void Frames(int count, bool render = false) {
        for (int i = 0; i < count; ++i) {
            Pump();
            app->frameDelta = 1.0f / 60.0f;
            app->UpdateFrame();
            if (render)
                app->RenderFrame();
        }
    }

    /// Dispatches every queued message as the frame loop does.
    void Pump() {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }

    /// Dispatches the queued messages and carries out at once what the keys did, as the next tick
    /// does first, without the tick.
    void PumpKeys() {
        Pump();
        app->Apply(app->Keyboard().TakeCommand(app->active));
    }

    /// Queues a message for the game's window.
    void Post(UINT message, WPARAM wParam, LPARAM lParam = 0) {
        PostMessageA(app->window, message, wParam, lParam);
    }

    /// Changes the match's state as change says (rebuilding its world from the changed snapshot).
    template <typename Change>
    void SetRules(Change change) {
        MatchSnapshot snapshot = app->CurrentMatch()->Snapshot();
        change(snapshot);
        app->CurrentMatch()->Restore(snapshot);
        app->SyncBodyPoses();
    }

    /// Renders the current state and reads it back.
    Frame Render() {
        app->RenderFrame();
        Frame frame;
        EXPECT_EQ(app->device->ReadBackBuffer(&frame.rgba, &frame.width, &frame.height), S_OK);
        return frame;
    }

    /// Writes the frame, opaque, as a PNG named name beside the test program, for people to look at.
    static void KeepForPeople(Frame frame, const char* name) {
        for (std::size_t alpha = 3; alpha < frame.rgba.size(); alpha += 4)
            frame.rgba[alpha] = 0xFF;
        const std::filesystem::path path =
            std::filesystem::read_symlink("/proc/self/exe").parent_path() / name;
        std::string message;
        EXPECT_TRUE(scratch::ReplaceFile(path.string(), [&](const std::string& partial) {
            return WritePngFile(partial.c_str(), frame.rgba, frame.width, frame.height, &message) == S_OK;
        })) << message;
    }

    RecordingDevice* Recording() const { return dynamic_cast<RecordingDevice*>(app->device); }

    /// The drawn bodies.
    const MeshBody& Red(int stone) const { return app->Scene().Stone(Side::Red, stone); }
    const MeshBody& Blue(int stone) const { return app->Scene().Stone(Side::Blue, stone); }
    const MeshBody& Tile(int tile) const { return app->Scene().Body(kFirstTile + tile); }
    const MeshBody& Cube(int cube) const { return app->Scene().Body(kFirstCube + cube); }

    /// World position of a body.
    static D3DXVECTOR3 PositionOf(const MeshBody& body) {
        return D3DXVECTOR3(body.world._41, body.world._42, body.world._43);
    }

    std::unique_ptr<GameApp> app;
    std::vector<ShownBox> boxes;
    /// Makes the scripted machine's devices (a plain RecordingDevice when empty).
    ScriptedDeviceFactory deviceFactory;

private:
    std::filesystem::path previousDirectory;
    std::filesystem::path copiedMedia;
};
