// The menus in the game, on real headless frames (Mesa): the start menu over the board, the pause
// menu on Esc, the settings screen written to settings.toml and applied, driven by the messages
// the keyboard and mouse would send.
#include "tests/game/GameFixture.h"

#include "game/app/GameSession.h"
#include "settings/SettingsFile.h"

#include <cstdint>

namespace {

/// The seats of a match against the computer.
MatchSetup Seats(std::optional<ComputerLevel> red, std::optional<ComputerLevel> blue) {
    MatchSetup setup;
    setup.red = red;
    setup.blue = blue;
    return setup;
}

class GameMenusTest : public GameFixture {
protected:
    /// Starts an interactive session (menus shown) on OpenGL, its settings saved in a scratch
    /// file, and shows the start menu as a start without a mode does.
    void StartSession(const Settings& settings = Settings{}) {
        settingsPath = scratch::Path("menus-settings.toml");
        std::filesystem::remove(settingsPath);
        auto owned = std::make_unique<GameSession>(GameOptions{});
        session = owned.get();
        session->UseSettings(settings, settingsPath);
        session->OpenStartMenu();
        ASSERT_EQ(Start(Device::OpenGL, std::move(owned)), S_OK);
        Frames(2, true);
    }

    /// Clicks the named control of the menu shown; framesAfter frames run from the release on.
    void Click(const std::string& name, int framesAfter = 2) {
        Frames(2, true); // a page shown for the first time settles its size and place first
        ClickAt(session->Menus()->ItemRect(name), name, framesAfter);
    }

    /// Clicks the middle of rect (left, top, right, bottom), a control called name.
    void ClickAt(const ImVec4& rect, const std::string& name, int framesAfter = 2) {
        ASSERT_GT(rect.z, rect.x) << name << " is not shown";
        const LPARAM at =
            MAKELPARAM(static_cast<int>((rect.x + rect.z) / 2), static_cast<int>((rect.y + rect.w) / 2));
        Post(WM_MOUSEMOVE, 0, at);
        Post(WM_LBUTTONDOWN, MK_LBUTTON, at);
        Frames(1, true);
        Post(WM_LBUTTONUP, 0, at);
        Frames(framesAfter, true); // a button acts on the release; the next frame shows what it opened
    }

    /// A key pressed and released within one frame, as a quick tap arrives.
    void Tap(WPARAM key) {
        Post(WM_KEYDOWN, key, 1);
        Post(WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
        Frames(2, true);
    }

    /// Esc, as the accelerator table delivers it.
    void Escape() {
        Post(WM_COMMAND, MAKEWPARAM(IDM_BACK, 1));
        Frames(2, true);
    }

    GameMenus::Screen Shown() const { return session->Menus()->Shown(); }

    /// Writes the current picture beside the test program as name, for people to look at.
    void Keep(const char* name) {
        Frames(2, true); // a page shown for the first time is laid out before it is drawn
        KeepForPeople(Render(), name);
    }

    GameSession* session = nullptr;
    std::filesystem::path settingsPath;
};

TEST_F(GameMenusTest, TheStartMenuHoldsTheBoardUntilEnterStartsTwoPlayers) {
    StartSession();
    session->ShowHelpAtFirstMatch();
    ASSERT_EQ(Shown(), GameMenus::Screen::Start);
    Frames(10, true);
    EXPECT_FALSE(session->Help().Visible()) << "a first start lists the controls once the match begins";
    EXPECT_EQ(session->CurrentMatch()->Ticks(), 0u) << "the match waits under the start menu";

    // The panel: dark in the middle of the picture, the yellow title on it.
    const Frame shown = Render();
    int dark = 0, yellow = 0, pixels = 0;
    for (UINT y = shown.height / 4; y < 3 * shown.height / 4; ++y)
        for (UINT x = 2 * shown.width / 5; x < 3 * shown.width / 5; ++x, ++pixels) {
            const std::uint8_t* p = shown.At(x, y);
            dark += p[0] + p[1] + p[2] < 120 ? 1 : 0;
            yellow += p[0] > 200 && p[1] > 150 && p[2] < 110 ? 1 : 0;
        }
    EXPECT_GT(dark, pixels / 5) << "a dark panel over the board";
    EXPECT_GT(yellow, 30) << "the title in the HUD's yellow";
    Keep("game_start_menu.png");

    Tap(VK_RETURN);
    EXPECT_FALSE(session->Menus()->Open()) << "Enter pressed the highlighted \"Two players\"";
    EXPECT_TRUE(session->Help().Visible());
    const std::uint32_t started = session->CurrentMatch()->Ticks();
    Frames(5);
    EXPECT_EQ(session->CurrentMatch()->Ticks(), started + 5) << "the match runs";
    EXPECT_EQ(session->Computer(), nullptr) << "two players";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(GameMenusTest, AClickOnAgainstTheComputerSetsLevelAndSideAndStarts) {
    StartSession();
    Click("Against the computer");
    ASSERT_EQ(session->Menus()->start.Shown(), StartMenu::Page::Computer);
    Click("Hard");
    Click("BLUE");
    Click("Start");
    ASSERT_FALSE(session->Menus()->Open());
    ASSERT_NE(session->Computer(), nullptr);
    EXPECT_NE(session->Computer()->StatusLine().find("RED"), std::string::npos)
        << "the computer plays RED: " << session->Computer()->StatusLine();
    EXPECT_EQ(session->Menus()->start.Setup(), (Seats(ComputerLevel::Hard, std::nullopt)));
}

TEST_F(GameMenusTest, EscPausesResumeGoesOnAndMainMenuStartsOver) {
    StartSession();
    Post(WM_KEYDOWN, VK_RETURN, 1);
    Frames(2, true); // the match starts on the press; the release then reaches the game
    Post(WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC0000001u));
    Frames(6);
    const std::uint32_t ticks = session->CurrentMatch()->Ticks();

    Escape();
    ASSERT_EQ(Shown(), GameMenus::Screen::Pause);
    EXPECT_TRUE(session->Paused());
    Frames(10, true);
    EXPECT_EQ(session->CurrentMatch()->Ticks(), ticks) << "the match does not tick while paused";
    EXPECT_NE(session->window, nullptr) << "Esc no longer closes the window";
    Keep("game_pause_menu.png");
    Tap(VK_F1);
    EXPECT_TRUE(session->Help().Visible()) << "F1 reaches the list of controls over a menu";
    Tap(VK_F1);

    Click("Resume");
    EXPECT_FALSE(session->Menus()->Open());
    const std::uint32_t resumed = session->CurrentMatch()->Ticks();
    Frames(3);
    EXPECT_EQ(session->CurrentMatch()->Ticks(), resumed + 3);

    Escape();
    Escape();
    EXPECT_FALSE(session->Menus()->Open()) << "Esc in the pause menu resumes";
    Escape();
    Tap(VK_RETURN);
    EXPECT_FALSE(session->Menus()->Open()) << "Enter presses Resume: no key is left held from before";

    Escape();
    Click("Main menu");
    EXPECT_EQ(Shown(), GameMenus::Screen::Start);
    EXPECT_EQ(session->CurrentMatch()->Ticks(), 0u) << "a new board under the start menu";

    Tap(VK_RETURN);
    Escape();
    Click("Quit", 1);
    Pump();
    EXPECT_EQ(session->window, nullptr) << "Quit closes the window";
}

TEST_F(GameMenusTest, RestartPlaysTheSameSeatsFromTheStart) {
    StartSession();
    Click("Against the computer");
    Click("Start");
    ASSERT_NE(session->Computer(), nullptr);
    Frames(20);
    Escape();
    ASSERT_GE(session->CurrentMatch()->Ticks(), 20u);
    Click("Restart");
    EXPECT_FALSE(session->Menus()->Open());
    EXPECT_LE(session->CurrentMatch()->Ticks(), 2u)
        << "the match from the start: only the frames since the click";
    ASSERT_NE(session->Computer(), nullptr) << "the computer still plays BLUE";
    EXPECT_NE(session->Computer()->StatusLine().find("BLUE"), std::string::npos);
}

TEST_F(GameMenusTest, ANetworkMatchHostedFromTheMenuGoesOnUnderThePauseMenu) {
    StartSession();
    // The menu's Host listens on every interface; a test listens on loopback only, so the match
    // the menu would start is begun as the menu begins it.
    MatchSetup setup;
    setup.host = true;
    setup.hostPort = "127.0.0.1:0";
    std::string message;
    ASSERT_TRUE(session->BeginMatch(setup, &message)) << message;
    Frames(2, true);
    ASSERT_FALSE(session->Menus()->Open()) << "hosting on any free port starts the match";

    Escape();
    ASSERT_EQ(Shown(), GameMenus::Screen::Pause);
    EXPECT_FALSE(session->Paused()) << "the network match goes on";
    Click("Restart");
    EXPECT_EQ(Shown(), GameMenus::Screen::Pause) << "a network match cannot be restarted from here";
    Click("Leave the match");
    EXPECT_EQ(Shown(), GameMenus::Screen::Start);
    EXPECT_TRUE(session->Paused()) << "the new board waits under the start menu";
}

TEST_F(GameMenusTest, AJoinThatFailsStaysOnTheNetworkPageAndIsNotRemembered) {
    StartSession();
    Click("Network game");
    Click("##address");
    for (const char c : std::string("127.0.0.1:9"))
        Post(WM_CHAR, static_cast<WPARAM>(c));
    Frames(1, true);
    Click("Join");
    EXPECT_EQ(Shown(), GameMenus::Screen::Start);
    EXPECT_EQ(session->Menus()->start.Shown(), StartMenu::Page::Network);
    EXPECT_TRUE(session->PlayerSettings().network.recentHosts.empty());
    EXPECT_EQ(session->Computer(), nullptr);
}

TEST_F(GameMenusTest, TheSettingsScreenAppliesAtOnceAndWritesTheFileWhenLeft) {
    StartSession();
    Click("Settings");
    ASSERT_EQ(Shown(), GameMenus::Screen::Options);
    Click("Controls");
    Click("##invert");
    EXPECT_TRUE(session->Camera().MouseSettings().invert) << "applied at once";
    Keep("game_settings_controls.png");
    EXPECT_FALSE(std::filesystem::exists(settingsPath)) << "written when the screen is left";
    Click("Audio");
    Click("##mute");
    Keep("game_settings_audio.png");
    Click("Display");
    Keep("game_settings_display.png");
    Click("Play");
    Keep("game_settings_play.png");
    Click("Back");
    EXPECT_EQ(Shown(), GameMenus::Screen::Start) << "back where the screen was opened from";

    const SettingsFile::Loaded saved = SettingsFile::Load(settingsPath);
    ASSERT_TRUE(saved.exists);
    EXPECT_TRUE(saved.settings.controls.invertOrbit);
    EXPECT_TRUE(saved.settings.audio.mute);
    EXPECT_EQ(session->PlayerSettings(), saved.settings);

    // From the pause menu too, and Esc leaves it as Back does.
    Tap(VK_RETURN);
    Escape();
    Click("Settings");
    Click("Controls");
    Click("##invert");
    Escape();
    EXPECT_EQ(Shown(), GameMenus::Screen::Pause);
    EXPECT_FALSE(SettingsFile::Load(settingsPath).settings.controls.invertOrbit);
    EXPECT_FALSE(session->Camera().MouseSettings().invert);
}

TEST_F(GameMenusTest, TheControlsPageRebindsKeysTheGameReadsAtOnceAndTheFileKeeps) {
    StartSession();
    Click("Settings");
    Click("Controls");
    KeyBindingPanel* keys = session->Menus()->options.Keys();
    ASSERT_NE(keys, nullptr);
    const auto change = [&](ControlAction action) {
        // The keys run below the window's bottom: the wheel scrolls the page down to them.
        Post(WM_MOUSEMOVE, 0, MAKELPARAM(350, 300));
        Post(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-10 * WHEEL_DELTA)), MAKELPARAM(350, 300));
        Frames(3, true);
        ClickAt(keys->ChangeButtonRect(action), KeyBindings::Describe(action));
        ASSERT_TRUE(keys->Capturing());
    };

    change(ControlAction::Shoot);
    Tap('3');
    EXPECT_FALSE(keys->Capturing());
    EXPECT_NE(keys->Message().find("3 already does"), std::string::npos) << keys->Message();
    EXPECT_EQ(session->Bindings().Key(ControlAction::Shoot), VK_SPACE) << "a refused key changes nothing";

    change(ControlAction::Shoot);
    Escape();
    EXPECT_FALSE(keys->Capturing()) << "Esc cancels the change";
    EXPECT_EQ(Shown(), GameMenus::Screen::Options) << "and does not leave the screen";

    change(ControlAction::Shoot);
    Tap('K');
    EXPECT_EQ(session->Bindings().Key(ControlAction::Shoot), 'K') << "applied at once";
    Keep("game_settings_keys.png");
    Escape();
    EXPECT_EQ(Shown(), GameMenus::Screen::Start);
    EXPECT_EQ(SettingsFile::Load(settingsPath).settings.controls.keys.at("shoot"), "k");
}

TEST_F(GameMenusTest, SavedSettingsApplyAtStart) {
    Settings settings;
    settings.controls.mouseSensitivity = 2.5f;
    settings.controls.invertOrbit = true;
    settings.play.shotPreview = true;
    settings.play.redName = "Mina";
    settings.play.blueName = "Jun";
    settings.play.computerLevel = 1;
    settings.network.recentHosts = {"192.168.1.20", "board.example.org:4000"};
    StartSession(settings);
    Click("Network game");
    Keep("game_network_game.png");
    Click("Back");
    EXPECT_FLOAT_EQ(session->Camera().MouseSettings().sensitivity, 2.5f);
    EXPECT_TRUE(session->Camera().MouseSettings().invert);
    EXPECT_NE(session->Assists().Preview(), nullptr) << "the shot preview is on";
    EXPECT_EQ(session->Interface().RedName(), "Mina");
    EXPECT_EQ(session->Interface().BlueName(), "Jun");
    Click("Against the computer");
    Click("Start");
    EXPECT_EQ(session->Menus()->start.Setup(), (Seats(std::nullopt, ComputerLevel::Easy)))
        << "the saved level is offered first";
}

TEST_F(GameMenusTest, APlayedRunKeepsItsMatchWhateverTheSettings) {
    Settings settings;
    settings.controls.mouseSensitivity = 4.0f;
    settings.controls.invertOrbit = true;
    settings.play.shotPreview = true;
    settings.play.redName = "Mina";
    GameOptions options;
    options.play = "demo.txt";
    GameSession played(options);
    played.UseSettings(settings, {});
    EXPECT_FLOAT_EQ(played.Camera().MouseSettings().sensitivity, 1.0f) << "the camera turns as recorded";
    EXPECT_FALSE(played.Camera().MouseSettings().invert);
    EXPECT_EQ(played.Assists().Preview(), nullptr);
    EXPECT_EQ(played.Interface().RedName(), "Mina") << "names change the picture only";
    EXPECT_EQ(played.Menus(), nullptr) << "no menus: Esc closes";
}

} // namespace
