// The player's keys: defaults, refusals of keys that cannot be bound, the settings file's keys
// checked, and a rebound key selecting, shooting and opening the device settings in a real game.
#include "tests/game/GameFixture.h"

#include "game/input/KeyBindings.h"
#include "platform/window/Accelerators.h"

#include <map>
#include <string>
#include <vector>

namespace {

// Bind refuses a key that another action already holds, so every action is first moved to a spare
// letter. The second pass can then place, for example, Select1 on '2' and Select2 on '1', which
// binding straight from the defaults would refuse. spare is indexed by each action's numeric
// value, so it needs one entry per action.
KeyBindings With(std::map<ControlAction, int> keys) {
    KeyBindings bindings;
    std::string message;
    // Free every key first, so that any permutation of the defaults can be set.
    const int spare[] = {'F', 'G', 'I', 'J', 'K', 'L', 'M', 'N'};
    for (ControlAction action : KeyBindings::Actions())
        EXPECT_TRUE(bindings.Bind(action, spare[static_cast<int>(action)], &message)) << message;
    for (ControlAction action : KeyBindings::Actions()) {
        const auto wanted = keys.find(action);
        // An action that is not listed goes back to its default key, read from a fresh
        // KeyBindings.
        const int key = wanted != keys.end() ? wanted->second : KeyBindings().Key(action);
        EXPECT_TRUE(bindings.Bind(action, key, &message)) << message;
    }
    return bindings;
}

TEST(KeyBindingsTest, DefaultsAreTheKeysAFirstStartWrites) {
    const KeyBindings defaults;
    EXPECT_EQ(defaults.Key(ControlAction::Select1), '1');
    EXPECT_EQ(defaults.Key(ControlAction::Select5), '5');
    EXPECT_EQ(defaults.Key(ControlAction::Shoot), VK_SPACE);
    EXPECT_EQ(defaults.Key(ControlAction::Restart), VK_NEXT);
    EXPECT_EQ(defaults.Key(ControlAction::Settings), VK_F2);
    ControlSettings stored;
    // Cleared first, so Store has to write every key itself to match the default table.
    stored.keys.clear();
    defaults.Store(&stored);
    EXPECT_EQ(stored.keys, ControlSettings().keys);
}

TEST(KeyBindingsTest, KeysThatCannotBeBoundAreRefusedNamingWhy) {
    const struct {
        ControlAction action;
        int key;
        const char* says; ///< empty: accepted
    } cases[] = {
        {ControlAction::Shoot, 'K', ""},
        {ControlAction::Select1, '1', ""}, // its own key again
        {ControlAction::Settings, VK_RETURN, ""},
        {ControlAction::Select1, VK_SPACE,
         "Space already does \"charge and shoot\"; \"select stone 1\" stays on 1"},
        {ControlAction::Shoot, '3', "3 already does \"select stone 3\"; \"charge and shoot\" stays on Space"},
        {ControlAction::Shoot, VK_ESCAPE, "Esc is kept for quitting"},
        {ControlAction::Shoot, VK_MENU, "Alt is kept for Alt+Enter and Alt+X"},
        {ControlAction::Restart, 'P', "P is kept for the shot preview"},
        {ControlAction::Restart, 'H', "H is kept for the suggested shot"},
        {ControlAction::Restart, 'W', "W is kept for the camera"},
        {ControlAction::Restart, VK_HOME, "Home is kept for the camera"},
        {ControlAction::Shoot, VK_F1, "F1 cannot be bound"},
        {ControlAction::Shoot, VK_LEFT, "Left cannot be bound; the keys that can are 0-9"},
    };
    for (const auto& c : cases) {
        KeyBindings bindings;
        std::string message;
        const bool bound = bindings.Bind(c.action, c.key, &message);
        // An empty expected message marks a key that must be accepted.
        if (*c.says == '\0') {
            EXPECT_TRUE(bound) << message;
            EXPECT_EQ(bindings.Key(c.action), c.key);
        } else {
            EXPECT_FALSE(bound) << c.says;
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
            // A refused bind leaves every binding equal to the defaults.
            EXPECT_EQ(bindings, KeyBindings()) << "refused: nothing changes";
        }
    }
}

TEST(KeyBindingsTest, TheFilesKeysAreCheckedAndBadEntriesKeepTheirDefaults) {
    const struct {
        std::map<std::string, std::string> entries; ///< over the default table
        std::map<ControlAction, int> keys;          ///< the resulting keys that are not defaults
        std::vector<std::string> notes;             ///< a piece of each note, in order
    } cases[] = {
        {{{"shoot", "k"}, {"settings", "enter"}},
         {{ControlAction::Shoot, 'K'}, {ControlAction::Settings, VK_RETURN}},
         {}},
        {{{"select1", "2"}, {"select2", "1"}},
         {{ControlAction::Select1, '2'}, {ControlAction::Select2, '1'}},
         {}},
        {{{"shoot", "1"}},
         {},
         {"settings.toml: [controls.keys] shoot = \"1\": 1 is already the key of select1; it keeps its "
          "default "
          "\"space\""}},
        {{{"select3", "esc"}, {"restart", "q"}},
         {},
         {"select3 = \"esc\": Esc is kept for quitting; it keeps its default \"3\"",
          "restart = \"q\": Q is kept for the camera; it keeps its default \"pagedown\""}},
        {{{"select2", "F2"}}, {}, {"select2 = \"F2\": not a key name"}},
        // select1 takes shoot's Space; shoot, still on Space in the file, has no key left.
        {{{"select1", "space"}},
         {},
         {"shoot = \"space\": Space is already the key of select1",
          "shoot has no key left (Space is the key of select1); every action keeps its default key"}},
    };
    for (const auto& c : cases) {
        ControlSettings controls;
        // Each entry overrides the default table that a fresh ControlSettings starts with.
        for (const auto& [action, key] : c.entries)
            controls.keys[action] = key;
        std::vector<std::string> notes;
        const KeyBindings bindings = KeyBindings::FromSettings(controls, "settings.toml", &notes);
        // Expected bindings are the defaults plus the accepted changes, so any entry that was
        // refused must keep its default.
        EXPECT_EQ(bindings, With(c.keys));
        // On a count mismatch the first note is printed to show what was reported.
        ASSERT_EQ(notes.size(), c.notes.size()) << (notes.empty() ? "" : notes.front());
        for (std::size_t i = 0; i < notes.size(); ++i)
            EXPECT_NE(notes[i].find(c.notes[i]), std::string::npos) << notes[i];
    }
}

class KeyBindingsGameTest : public GameFixture {};

TEST_F(KeyBindingsGameTest, ReboundKeysSelectShootAndOpenTheSettingsInAGame) {
    ASSERT_EQ(Start(), S_OK);
    int dialogs = 0;
    // Replaces the device settings dialog with a counter that cancels, so no real dialog opens.
    app->settingsDialog = [&dialogs](DeviceCatalog&, DeviceChoice*, HWND) {
        ++dialogs;
        return IDCANCEL;
    };
    Frames(120);
    // Select1 takes F2, which Settings gives up for G; With's spare keys let both moves succeed.
    app->SetKeyBindings(With({{ControlAction::Select2, 'Z'},
                              {ControlAction::Shoot, 'K'},
                              {ControlAction::Settings, 'G'},
                              {ControlAction::Select1, VK_F2}}));

    // Selection keys are polled through the async key state, not through window messages.
    OverrideAsyncKeyState('2', true);
    Frames(1);
    EXPECT_EQ(app->CurrentMatch()->SelectedStone(), 0) << "2 selects nothing now";
    ClearAsyncKeyStateOverrides();
    OverrideAsyncKeyState('Z', true);
    Frames(1);
    EXPECT_EQ(app->CurrentMatch()->SelectedStone(), 1);
    ClearAsyncKeyStateOverrides();

    // Space is posted as messages but is no longer bound to the shot.
    Post(WM_KEYDOWN, VK_SPACE);
    Post(WM_KEYUP, VK_SPACE);
    Frames(1);
    EXPECT_FALSE(app->CurrentMatch()->BlueTurn()) << "Space shoots no more";
    // K is held for 10 frames, so the charge is under way before the release.
    Post(WM_KEYDOWN, 'K');
    Frames(10);
    EXPECT_TRUE(app->CurrentMatch()->Charging());
    Post(WM_KEYUP, 'K');
    Frames(1);
    EXPECT_TRUE(app->CurrentMatch()->BlueTurn());

    // TranslateAcceleratorA returns 0 when the key maps to no command, and nonzero when it has
    // sent one.
    HACCEL table = LoadAcceleratorsA(nullptr, IDR_ACCELERATORS);
    MSG f2{app->window, WM_KEYDOWN, VK_F2, 0};
    EXPECT_EQ(TranslateAcceleratorA(app->window, table, &f2), 0) << "F2 is a stone key now";
    MSG g{app->window, WM_KEYDOWN, 'G', 0};
    EXPECT_EQ(TranslateAcceleratorA(app->window, table, &g), 1);
    EXPECT_EQ(dialogs, 1) << "G opens the device settings";

    // After a restart the bindings are the defaults again, so G is no longer an accelerator.
    Close();
    ASSERT_EQ(Start(), S_OK);
    EXPECT_EQ(TranslateAcceleratorA(app->window, table, &g), 0) << "a new game starts on the defaults";
}

} // namespace
