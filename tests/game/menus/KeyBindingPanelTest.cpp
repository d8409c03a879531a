// The keys page drawn over a real headless game, as a settings screen hosts it: a window of its
// own ImGui context, drawn through the game's device; the mouse clicks "Change", the next key is
// bound or refused, and what is accepted reaches the game.
#include "tests/game/GameFixture.h"

#include "dialog/ImGuiDeviceRenderer.h"
#include "game/menus/KeyBindingPanel.h"

#include <imgui.h>

namespace {

/// The host: an ImGui context with the dialog's font, a window centred over the game.
class KeyBindingPanelTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_EQ(Start(Device::OpenGL), S_OK);
        Frames(2);
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
        io.Fonts->AddFontDefault(); // the settings screen brings its own font
        io.Fonts->Build();
        panel = std::make_unique<KeyBindingPanel>(app->Bindings(), [this](const KeyBindings& keys) {
            ++applied;
            app->SetKeyBindings(keys);
        });
        // A new window shows from its second frame on.
        Layout();
        Layout();
    }
    void TearDown() override {
        renderer.reset(); // before the device it drew with
        panel.reset();
        ImGui::DestroyContext(context);
        GameFixture::TearDown();
    }

    /// One frame of the host's window with the panel in it.
    void Layout() {
        ImGuiIO& io = ImGui::GetIO();
        io.DisplaySize = ImVec2(static_cast<float>(app->backBufferDesc.Width),
                                static_cast<float>(app->backBufferDesc.Height));
        io.DeltaTime = 1.0f / 60.0f;
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x / 2, io.DisplaySize.y / 2), ImGuiCond_Always,
                                ImVec2(0.5f, 0.5f));
        ImGui::SetNextWindowSize(ImVec2(440, 330), ImGuiCond_Always);
        ImGui::Begin("Controls", nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize);
        panel->Draw();
        ImGui::End();
        ImGui::Render();
    }

    /// Clicks the left button in the middle of a rectangle (left, top, right, bottom).
    void Click(const ImVec4& rect) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = ImVec2((rect.x + rect.z) / 2, (rect.y + rect.w) / 2);
        Layout();
        io.MouseDown[0] = true;
        Layout();
        io.MouseDown[0] = false;
        Layout();
    }

    /// The game's frame with the panel over it, read back.
    Frame Draw() {
        Layout();
        app->RenderFrame();
        if (!renderer)
            renderer = std::make_unique<ImGuiDeviceRenderer>();
        EXPECT_EQ(app->device->BeginScene(), S_OK);
        EXPECT_EQ(renderer->Render(app->device, ImGui::GetDrawData()), S_OK);
        app->device->EndScene();
        Frame frame;
        EXPECT_EQ(app->device->ReadBackBuffer(&frame.rgba, &frame.width, &frame.height), S_OK);
        return frame;
    }

    ImGuiContext* context = nullptr;
    std::unique_ptr<ImGuiDeviceRenderer> renderer;
    std::unique_ptr<KeyBindingPanel> panel;
    int applied = 0; ///< bindings handed to the game
};

TEST_F(KeyBindingPanelTest, ChangeTakesTheNextKeyIntoTheGame) {
    Click(panel->ChangeButtonRect(ControlAction::Shoot));
    ASSERT_TRUE(panel->Capturing()) << "\"Change\" waits for a key";
    EXPECT_TRUE(panel->TakeKey('K'));
    EXPECT_FALSE(panel->Capturing());
    EXPECT_FALSE(panel->MessageIsError()) << panel->Message();
    EXPECT_EQ(app->Bindings().Key(ControlAction::Shoot), 'K') << "the game reads K at once";
    ControlSettings stored;
    panel->Bindings().Store(&stored);
    EXPECT_EQ(stored.keys.at("shoot"), "k") << "the settings keep the key by its name";
    EXPECT_EQ(stored.keys.at("select1"), "1");

    Post(WM_KEYDOWN, 'K');
    Post(WM_KEYUP, 'K');
    Frames(1);
    EXPECT_TRUE(app->CurrentMatch()->BlueTurn()) << "K shoots";

    panel->BeginChange(ControlAction::Restart);
    EXPECT_TRUE(panel->TakeKey(VK_ESCAPE));
    EXPECT_FALSE(panel->Capturing());
    EXPECT_EQ(app->Bindings().Key(ControlAction::Restart), VK_NEXT) << "Esc cancels";
    EXPECT_FALSE(panel->TakeKey('R')) << "no key is taken unless \"Change\" waits for one";

    panel->RestoreDefaults();
    EXPECT_EQ(app->Bindings(), KeyBindings());
    EXPECT_EQ(applied, 2) << "K, then the defaults";
}

TEST_F(KeyBindingPanelTest, AKeyOfAnotherActionIsRefusedWithAVisibleMessage) {
    Click(panel->ChangeButtonRect(ControlAction::Select1));
    ASSERT_TRUE(panel->Capturing());
    const Frame waiting = Draw();
    EXPECT_TRUE(panel->TakeKey(VK_SPACE));
    EXPECT_TRUE(panel->MessageIsError());
    EXPECT_EQ(panel->Message(), "Space already does \"charge and shoot\"; \"select stone 1\" stays on 1");
    EXPECT_EQ(app->Bindings(), KeyBindings()) << "nothing changes";
    EXPECT_EQ(applied, 0) << "nothing reaches the game";

    const Frame refused = Draw();
    // The message line is red text inside the window.
    int red = 0;
    for (UINT y = 0; y < refused.height; ++y)
        for (UINT x = 0; x < refused.width; ++x) {
            const std::uint8_t* p = refused.At(x, y);
            const std::uint8_t* before = waiting.At(x, y);
            red += p[0] > 150 && p[1] < 90 && p[2] < 90 &&
                   !(before[0] > 150 && before[1] < 90 && before[2] < 90);
        }
    EXPECT_GT(red, 100) << "the refusal shows in red";

    // Left beside the test program for people to look at.
    KeepForPeople(refused, "game_key_bindings.png");
}

} // namespace
