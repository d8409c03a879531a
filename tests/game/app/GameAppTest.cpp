// The game application's lifecycle: start-up, the scene's resources, the frame's drawing order,
// missing media and the loading text.
#include "tests/game/GameFixture.h"

#include "game/app/LoadingText.h"
#include "physics/PhysicsWorld.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <fstream>
#include <functional>

namespace {

/// The phase of a frame a recorded call belongs to, or empty for a state call.
std::string Phase(const std::string& call) {
    // The trailing "(" keeps the prefixes apart, so "DrawPrimitive(" does not match
    // "DrawPrimitiveUP(". Indexed draws count as meshes, user-pointer draws as the HUD and plain
    // DrawPrimitive as text.
    if (call.rfind("Clear(", 0) == 0)
        return "clear";
    if (call.rfind("BeginScene", 0) == 0)
        return "begin";
    if (call.rfind("EndScene", 0) == 0)
        return "end";
    if (call.rfind("DrawIndexedPrimitive(", 0) == 0)
        return "mesh";
    if (call.rfind("DrawPrimitiveUP(", 0) == 0)
        return "hud";
    if (call.rfind("DrawPrimitive(", 0) == 0)
        return "text";
    return {};
}

/// The phases of the calls, consecutive repeats folded into one.
std::vector<std::string> Phases(const std::vector<std::string>& calls) {
    // Example: Clear, DrawIndexedPrimitive, SetTransform, DrawIndexedPrimitive, DrawPrimitiveUP
    // gives {"clear", "mesh", "hud"}. State calls are skipped without breaking a run.
    std::vector<std::string> phases;
    for (const std::string& call : calls) {
        const std::string phase = Phase(call);
        if (!phase.empty() && (phases.empty() || phases.back() != phase))
            phases.push_back(phase);
    }
    return phases;
}

int CountPrefix(const std::vector<std::string>& calls, const std::string& prefix) {
    // rfind at position 0 is a prefix test, so only calls starting with prefix count.
    return static_cast<int>(std::count_if(
        calls.begin(), calls.end(), [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
}

/// Subsets drawn in a frame: one per subset of every loaded body.
int SubsetCount(const GameApp& app) {
    int subsets = 0;
    // The sum over all kBodyCount bodies is the number of indexed draws one frame must issue.
    for (int i = 0; i < kBodyCount; ++i)
        subsets += app.Scene().Body(i).subsetCount;
    return subsets;
}

} // namespace

class GameAppTest : public GameFixture {
protected:
    /// The text of the first start-up failure box the game showed; empty when there was none.
    std::string DenholtText() const {
        // "Denholt" is the caption of the start-up failure box. The first such box found wins.
        for (const ShownBox& box : boxes)
            if (box.caption == "Denholt")
                return box.text;
        return {};
    }
};

/// The game with the shell's device operations opened to the test.
class DeviceSwitchingGame : public GameApp {
public:
    using AppShell::InitializeDevice;
    using AppShell::ReleaseDevice;
};

TEST_F(GameAppTest, StartUpBuildsTheWholeSceneInAWindowOf700By575) {
    // Besides the window, start-up must give every body an actor, give every body before the first
    // tile a mesh with subsets, place each body at its start and leave RED to move with stone 0
    // and gauge 0.01.
    ASSERT_EQ(Start(), S_OK);
    EXPECT_STREQ(app->title, "Olmadra");
    EXPECT_EQ(app->clientRect.right - app->clientRect.left, 700);
    EXPECT_EQ(app->clientRect.bottom - app->clientRect.top, 575);
    EXPECT_FALSE(app->Loading());
    EXPECT_TRUE(app->active);
    for (int i = 0; i < kBodyCount; ++i) {
        const MeshBody& body = app->Scene().Body(i);
        EXPECT_NE(body.actor, nullptr);
        if (i < kFirstTile) {
            EXPECT_NE(body.mesh, nullptr);
            EXPECT_GT(body.subsetCount, 0);
        }
    }
    EXPECT_EQ(PositionOf(Red(2)), D3DXVECTOR3(-25, 31.5f, 0));
    EXPECT_EQ(PositionOf(Blue(4)), D3DXVECTOR3(25, 31.5f, 30));
    EXPECT_EQ(PositionOf(Tile(1)), D3DXVECTOR3(0, 0, 20.1f));
    EXPECT_EQ(PositionOf(Cube(2)), D3DXVECTOR3(0, 0, -90.5f));
    EXPECT_NE(app->Scene().BoardTexture(), nullptr);
    EXPECT_FALSE(app->CurrentMatch()->BlueTurn());
    EXPECT_EQ(app->CurrentMatch()->GetWinner(), Winner::None);
    EXPECT_EQ(app->CurrentMatch()->SelectedStone(), 0);
    EXPECT_FLOAT_EQ(app->CurrentMatch()->Gauge(), 0.01f);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(GameAppTest, FrameClearsToBlueThenDrawsStonesTilesCubesHudAndText) {
    ASSERT_EQ(Start(), S_OK);
    // One frame is run and the log is cleared first, so the recorded calls are those of an
    // ordinary frame.
    Frames(1);
    Recording()->ClearCalls();
    EXPECT_EQ(app->RenderFrame(), S_OK);
    const std::vector<std::string>& calls = Recording()->Calls();

    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), "Clear(0, null, 0x3, 0xFF, 1, 0)") << "target and depth, blue, depth 1";
    EXPECT_EQ(Phases(calls), (std::vector<std::string>{"clear", "begin", "mesh", "hud", "text", "end"}));
    // Each subset of each body is drawn with exactly one indexed draw.
    EXPECT_EQ(CountPrefix(calls, "DrawIndexedPrimitive("), SubsetCount(*app));
    EXPECT_EQ(CountPrefix(calls, "DrawPrimitiveUP("), 2) << "the gauge fill and its frame";

    // The stones' world matrices come first (red 0..4, blue 0..4), then the tiles', then the cubes'.
    std::vector<std::string> worlds;
    // Consecutive equal world matrices are folded, as in Phases, giving one entry per body: stones
    // at 0 to 9, then tiles and cubes up to index 21.
    for (const std::string& call : calls)
        if (call.rfind("SetTransform(D3DTS_WORLD", 0) == 0 && (worlds.empty() || worlds.back() != call))
            worlds.push_back(call);
    ASSERT_GE(worlds.size(), 22u);
    // Formats a body's matrix exactly as the recording device logs it, by issuing a SetTransform
    // and reading back the call text.
    auto worldCall = [&](const MeshBody& body) {
        Recording()->ClearCalls();
        Recording()->SetTransform(D3DTS_WORLD, &body.world);
        return Recording()->Calls().front();
    };
    const std::string firstStone = worldCall(Red(0));
    const std::string lastStone = worldCall(Blue(4));
    const std::string firstTile = worldCall(Tile(0));
    const std::string lastCube = worldCall(Cube(3));
    EXPECT_EQ(worlds[0], firstStone);
    EXPECT_EQ(worlds[9], lastStone);
    EXPECT_EQ(worlds[10], firstTile);
    EXPECT_EQ(worlds[21], lastCube);
}

TEST_F(GameAppTest, FailedBeginSceneDrawsNothing) {
    ASSERT_EQ(Start(), S_OK);
    Frames(1);
    // BeginScene now fails with E_FAIL, yet RenderFrame still reports S_OK. The failure is
    // switched back off at the end so later frames, including Close, draw normally.
    Recording()->FailCall("BeginScene", E_FAIL);
    Recording()->ClearCalls();
    EXPECT_EQ(app->RenderFrame(), S_OK);
    // The model viewer sets its light between the clear and the scene; nothing follows the failure.
    const std::vector<std::string> names = Recording()->CallNames();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.front(), "Clear");
    EXPECT_EQ(names.back(), "BeginScene");
    Recording()->FailCall("BeginScene", S_OK);
}

TEST_F(GameAppTest, MissingBoardTextureStartsWithUntexturedTiles) {
    // Without 10.bmp the board has no texture, and tiles are drawn with stage 0 unbound. No box
    // may be shown.
    UseMediaWithout({"10.bmp"});
    ASSERT_EQ(Start(), S_OK);
    EXPECT_EQ(app->Scene().BoardTexture(), nullptr);
    EXPECT_TRUE(boxes.empty()) << "a missing board texture is not reported";
    Frames(2, true);
    EXPECT_EQ(CountPrefix(Recording()->Calls(), "SetTexture(0, null)") > 0, true);
}

TEST_F(GameAppTest, ABodyThatCannotBeLoadedStopsStartUpWithItsFileNamed) {
    // A match missing a body would be decided by the failure (a missing stone counts as down, a
    // missing board drops every stone), so none is played.
    struct Case {
        const char* file;
        std::function<void(const std::filesystem::path&)> damage;
    };
    // Each damage is applied to one file: deleting it, cutting it to half its size, or replacing
    // it with bytes that do not form an X file.
    const auto remove = [](const std::filesystem::path& file) { std::filesystem::remove(file); };
    const auto cut = [](const std::filesystem::path& file) {
        std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);
    };
    const auto garbage = [](const std::filesystem::path& file) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << "\x7f\x01garbage\xff";
    };
    std::vector<Case> cases;
    // All twelve mesh files are deleted one at a time, then the board is cut and the cube
    // overwritten. Every case must fail with E_FAIL and a box naming the file.
    for (const char* file :
         {"mesh/smlie/slime_r1.X", "mesh/smlie/slime_r2.X", "mesh/smlie/slime_r3.X", "mesh/smlie/slime_r4.X",
          "mesh/smlie/slime_r5.X", "mesh/smlie/slime_b1.X", "mesh/smlie/slime_b2.X", "mesh/smlie/slime_b3.X",
          "mesh/smlie/slime_b4.X", "mesh/smlie/slime_b5.X", "mesh/nemo.X", "mesh/bigcube.X"})
        cases.push_back({file, remove});
    cases.push_back({"mesh/nemo.X", cut});
    cases.push_back({"mesh/bigcube.X", garbage});
    for (const Case& c : cases) {
        // Restoring full media before each case keeps the damage from piling up across iterations.
        UseMediaWithout({});
        c.damage(c.file);
        boxes.clear();
        EXPECT_EQ(Start(), E_FAIL) << c.file;
        const std::string text = DenholtText();
        EXPECT_NE(text.find(std::filesystem::path(c.file).filename().string()), std::string::npos)
            << c.file << ": " << text;
        EXPECT_EQ(app->CurrentMatch(), nullptr) << c.file;
        // The app is closed so the next case starts a fresh one.
        Close();
    }
}

TEST_F(GameAppTest, NonFiniteVertexInTheBoardIsRefusedByThePhysicsLayer) {
    UseMediaWithout({});
    std::ifstream in("mesh/nemo.X");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // The first vertex's x (after the mesh's vertex count) becomes too large for a float.
    const std::size_t count = text.find(';', text.find("Mesh nemo_mesh"));
    ASSERT_NE(count, std::string::npos);
    const std::size_t start = text.find_first_of("-0123456789", count + 1);
    text.replace(start, text.find(';', start) - start, "1e60");
    std::ofstream("mesh/nemo.X", std::ios::trunc) << text;
    EXPECT_EQ(Start(), E_FAIL);
    EXPECT_NE(DenholtText().find("nemo.X"), std::string::npos) << DenholtText();
}

TEST_F(GameAppTest, MissingResultImageStopsStartUp) {
    UseMediaWithout({"int/result9.tga"});
    // Start returns this code rather than E_FAIL. Two boxes appear in order: the texture failure
    // with the file path, then the start-up failure.
    EXPECT_EQ(Start(), static_cast<HRESULT>(0xFFFFFFFF));
    ASSERT_GE(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Fail load texture for interface");
    EXPECT_EQ(boxes[0].text, "./int/result9.tga");
    EXPECT_EQ(boxes[1].caption, "Denholt");
    EXPECT_EQ(boxes[1].text, "Interface Load 실패");
    EXPECT_EQ(app->device, nullptr) << "the resources were deleted and the device released";
}

TEST_F(GameAppTest, FontFailureEndsTheResourcesBeforeAnythingIsLoaded) {
    // Every CreateTexture on this device fails. The font's texture comes first, so Start returns
    // E_OUTOFMEMORY before any mesh loads, and without a start-up failure box.
    deviceFactory = [](const ScriptedCreateCall& call, const D3DCAPS9& caps, Direct3DDevice** device) {
        D3DPRESENT_PARAMETERS params = call.presentParams;
        auto* recording = new RecordingDevice(params);
        recording->SetCaps(caps);
        recording->FailCall("CreateTexture", E_OUTOFMEMORY);
        *device = recording;
        return S_OK;
    };
    EXPECT_EQ(Start(), E_OUTOFMEMORY);
    EXPECT_EQ(Red(0).mesh, nullptr) << "nothing else was loaded";
    EXPECT_EQ(app->CurrentMatch(), nullptr);
    for (const ShownBox& box : boxes)
        EXPECT_NE(box.caption, "Denholt");
}

TEST_F(GameAppTest, MissingStoneTextureIsReportedAndTheSubsetDrawsUntextured) {
    // A missing stone texture gives exactly one box, while Blue(1) keeps its mesh and draws its
    // first subset untextured.
    UseMediaWithout({"mesh/smlie/slime_b2.tga"});
    ASSERT_EQ(Start(), S_OK);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Fail load texture");
    EXPECT_EQ(boxes[0].text, "./mesh/smlie/slime_b2.tga");
    EXPECT_NE(Blue(1).mesh, nullptr);
    EXPECT_EQ(Blue(1).textures[0], nullptr);
}

TEST_F(GameAppTest, DeviceResetKeepsBodiesWhereTheyAre) {
    ASSERT_EQ(Start(), S_OK);
    Frames(40);
    const D3DXVECTOR3 before = PositionOf(Red(0));
    // A resize between entering and leaving the size-move loop resets the device to the new
    // 640-pixel width. The board texture must come back, and Red(0) must keep its position after
    // 40 frames.
    SendMessageA(app->window, WM_ENTERSIZEMOVE, 0, 0);
    SetWindowPos(app->window, nullptr, 0, 0, 640, 480, SWP_NOMOVE);
    SendMessageA(app->window, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(app->backBufferDesc.Width, 640u);
    EXPECT_NE(app->Scene().BoardTexture(), nullptr) << "restored after the reset";
    EXPECT_EQ(PositionOf(Red(0)), before);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(GameAppTest, NewDeviceRebuildsTheWorldWithBodiesAtTheirStarts) {
    auto owned = std::make_unique<DeviceSwitchingGame>();
    DeviceSwitchingGame* game = owned.get();
    ASSERT_EQ(Start(Device::Recording, std::move(owned)), S_OK);
    Frames(40);
    // The world is disturbed and the rules changed before the device is dropped. Rebuilding must
    // return actors to their starts, for example Red(0) at (-25, 31.5, -30), while keeping BLUE's
    // turn and stone 3.
    Red(0).actor->setGlobalPosition(NxVec3(-60, 5, -60));
    SetRules([](MatchSnapshot& s) { s.blueTurn = true; });
    SetRules([](MatchSnapshot& s) { s.selectedStone = 3; });
    Frames(2);
    Recording()->SetTexture(0, nullptr); // see GameFixture::Close
    game->ReleaseDevice();
    EXPECT_EQ(Red(0).actor, nullptr) << "the old world's actors are dropped";
    ASSERT_EQ(game->InitializeDevice(), S_OK);
    EXPECT_EQ(PositionOf(Red(0)), D3DXVECTOR3(-25, 31.5f, -30));
    EXPECT_TRUE(app->CurrentMatch()->BlueTurn());
    EXPECT_EQ(app->CurrentMatch()->SelectedStone(), 3);
    Frames(1);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(GameAppTest, ClosingReleasesEveryDeviceResource) {
    ASSERT_EQ(Start(), S_OK);
    Frames(2, true);
    RecordingDevice* device = Recording();
    // The extra reference keeps the recording device alive after WM_CLOSE, so its live-resource
    // count can be read. The final Release drops that reference.
    device->AddRef();
    device->SetTexture(0, nullptr);
    SendMessageA(app->window, WM_CLOSE, 0, 0);
    EXPECT_EQ(app->Font(), nullptr);
    EXPECT_EQ(Red(0).mesh, nullptr);
    EXPECT_EQ(app->Interface().GaugeBar().textures[0], nullptr);
    EXPECT_EQ(device->LiveResources(), 0);
    device->Release();
}

TEST_F(GameAppTest, LoadingTextIsPaintedOnceDuringInitScene) {
    // The window is built by hand instead of through Start, so InitScene runs alone and its
    // painting on the window surface can be inspected.
    app = std::make_unique<GameApp>();
    WNDCLASSA windowClass;
    windowClass.lpfnWndProc = ShellWindowProc;
    windowClass.lpszClassName = "GameAppTestWindow";
    RegisterClassA(&windowClass);
    app->window = CreateWindowExA(0, "GameAppTestWindow", "loading", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                  700, 575, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(app->window, nullptr);
    SDL_Surface* surface = SDL_GetWindowSurface(app->window->sdlWindow());
    ASSERT_NE(surface, nullptr);
    // Works on an ARGB8888 copy and counts pixels whose low byte, blue, is below 0x80. pitch / 4
    // converts the row's bytes to pixels. After whiten, every dark pixel was painted.
    auto darkPixels = [&] {
        SDL_Surface* copy = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        int dark = 0;
        const auto* pixels = static_cast<const std::uint32_t*>(copy->pixels);
        for (int y = 0; y < copy->h; ++y)
            for (int x = 0; x < copy->w; ++x)
                if ((pixels[y * copy->pitch / 4 + x] & 0xFF) < 0x80)
                    ++dark;
        SDL_FreeSurface(copy);
        return dark;
    };
    auto whiten = [&] { SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 255, 255)); };

    whiten();
    EXPECT_EQ(app->InitScene(), S_OK);
    EXPECT_FALSE(app->Loading());
    EXPECT_GT(darkPixels(), 200) << "the text is on the window";

    whiten();
    SendMessageA(app->window, WM_PAINT, 0, 0);
    // Once loading has ended, a paint must leave the whitened surface untouched.
    EXPECT_EQ(darkPixels(), 0) << "later paints draw nothing of the game's own";
    DestroyWindow(app->window);
    app->window = nullptr;
}
