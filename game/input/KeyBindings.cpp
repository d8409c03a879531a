/*
 * Holds one virtual key per action, indexed by the action's enum value, and converts the keys to
 * and from the settings' key names. Bind changes one key at a time and refuses keys without a
 * name, reserved keys and keys of another action. FromSettings lays a whole table over the
 * defaults and settles clashes by list order. Store writes the table back.
 */
#include "game/input/KeyBindings.h"

#include "platform/window/Messages.h"
#include "replay/InputKeyNames.h"

#include <cstdio>

namespace {

struct ActionInfo {
    const char* setting;
    const char* description;
};

// Indexed by the ControlAction's value, so its entries must stay in the enum's order.
constexpr std::array<ActionInfo, KeyBindings::kActionCount> kInfo{{
    {"select1", "select stone 1"},
    {"select2", "select stone 2"},
    {"select3", "select stone 3"},
    {"select4", "select stone 4"},
    {"select5", "select stone 5"},
    {"shoot", "charge and shoot"},
    {"restart", "restart after a win"},
    {"settings", "device settings"},
}};

const ActionInfo& Info(ControlAction action) {
    return kInfo[static_cast<std::size_t>(action)];
}

/// The virtual key of a key name in the settings; 0 for a name that is not a key.
int KeyOfName(const std::string& name) {
    return InputKeyNames::FromName(name);
}

} // namespace

// Each default is looked up by its setting name; a default that is not a key name becomes 0.
KeyBindings::KeyBindings() {
    // The defaults are those a first start writes into settings.toml.
    const ControlSettings defaults;
    for (ControlAction action : Actions())
        keys[static_cast<std::size_t>(action)] = KeyOfName(defaults.keys.at(SettingName(action)));
}

const std::array<ControlAction, KeyBindings::kActionCount>& KeyBindings::Actions() {
    static constexpr std::array<ControlAction, kActionCount> actions{
        ControlAction::Select1, ControlAction::Select2, ControlAction::Select3, ControlAction::Select4,
        ControlAction::Select5, ControlAction::Shoot,   ControlAction::Restart, ControlAction::Settings};
    return actions;
}

const char* KeyBindings::SettingName(ControlAction action) {
    return Info(action).setting;
}

const char* KeyBindings::Describe(ControlAction action) {
    return Info(action).description;
}

std::string KeyBindings::KeyLabel(int virtualKey) {
    // The virtual keys of digits and capital letters equal their ASCII codes, so 'A' (0x41) prints
    // as A; VK_NUMPAD7 gives Numpad 7 and VK_F2 gives F2.
    if ((virtualKey >= '0' && virtualKey <= '9') || (virtualKey >= 'A' && virtualKey <= 'Z'))
        return std::string(1, static_cast<char>(virtualKey));
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9)
        return std::string("Numpad ") + std::to_string(virtualKey - VK_NUMPAD0);
    if (virtualKey >= VK_F1 && virtualKey <= VK_F12)
        return std::string("F") + std::to_string(virtualKey - VK_F1 + 1);
    switch (virtualKey) {
    case VK_SPACE:
        return "Space";
    case VK_NEXT:
        return "Page Down";
    case VK_PRIOR:
        return "Page Up";
    case VK_HOME:
        return "Home";
    case VK_END:
        return "End";
    case VK_ESCAPE:
        return "Esc";
    case VK_RETURN:
        return "Enter";
    case VK_MENU:
        return "Alt";
    case VK_SHIFT:
        return "Shift";
    case VK_CONTROL:
        return "Ctrl";
    case VK_TAB:
        return "Tab";
    case VK_BACK:
        return "Backspace";
    case VK_LEFT:
        return "Left";
    case VK_RIGHT:
        return "Right";
    case VK_UP:
        return "Up";
    case VK_DOWN:
        return "Down";
    case VK_INSERT:
        return "Insert";
    case VK_DELETE:
        return "Delete";
    default: {
        char text[16];
        // Only the low byte is printed, so any value fits the buffer: 0x1BE prints as key 0xBE.
        std::snprintf(text, sizeof text, "key 0x%02X", static_cast<unsigned>(virtualKey) & 0xFFu);
        return text;
    }
    }
}

const char* KeyBindings::ReservedFor(int virtualKey) {
    switch (virtualKey) {
    case VK_ESCAPE:
        return "quitting";
    case VK_MENU:
        return "Alt+Enter and Alt+X";
    case VK_F1:
        return "the help";
    case 'P':
        return "the shot preview";
    case 'H':
        return "the suggested shot";
    // The camera sees every key first and slides its target with these while it orbits.
    case 'A':
    case 'D':
    case 'W':
    case 'S':
    case 'Q':
    case 'E':
    case VK_HOME:
    case VK_NUMPAD2:
    case VK_NUMPAD3:
    case VK_NUMPAD4:
    case VK_NUMPAD6:
    case VK_NUMPAD8:
    case VK_NUMPAD9:
        return "the camera";
    default:
        return nullptr;
    }
}

std::optional<ControlAction> KeyBindings::ActionOf(int virtualKey) const {
    for (ControlAction action : Actions())
        if (Key(action) == virtualKey)
            return action;
    return std::nullopt;
}

bool KeyBindings::Bind(ControlAction action, int virtualKey, std::string* message) {
    // The checks run in this order, so a key that is both unnamed and reserved reports only that
    // it cannot be bound; every refusal returns before keys is touched.
    const std::string label = KeyLabel(virtualKey);
    if (InputKeyNames::ToName(virtualKey).empty()) {
        *message = label + " cannot be bound; the keys that can are " + InputKeyNames::Listing();
        return false;
    }
    if (const char* use = ReservedFor(virtualKey)) {
        *message = label + " is kept for " + use + "; \"" + Describe(action) + "\" stays on " +
                   KeyLabel(Key(action));
        return false;
    }
    const std::optional<ControlAction> holder = ActionOf(virtualKey);
    // The action itself passes this check, so binding it to its current key succeeds and leaves
    // the table unchanged.
    if (holder && *holder != action) {
        *message = label + " already does \"" + Describe(*holder) + "\"; \"" + Describe(action) +
                   "\" stays on " + KeyLabel(Key(action));
        return false;
    }
    keys[static_cast<std::size_t>(action)] = virtualKey;
    return true;
}

KeyBindings KeyBindings::FromSettings(const ControlSettings& controls, const std::string& fileName,
                                      std::vector<std::string>* notes) {
    // The defaults supply each note's fallback key and the whole result when the second pass
    // fails; bindings starts from the same defaults and is edited in place.
    const KeyBindings defaults;
    KeyBindings bindings;
    // Earlier actions win a clash: the file's keys are bound in list order over the defaults
    // of the actions not bound yet, which are then moved out of the way.
    for (ControlAction action : Actions()) {
        // An action without an entry keeps whatever bindings holds for it: its default, unless an
        // earlier action took that key.
        const auto entry = controls.keys.find(SettingName(action));
        if (entry == controls.keys.end())
            continue;
        const int key = KeyOfName(entry->second);
        const std::string where =
            fileName + ": [controls.keys] " + SettingName(action) + " = \"" + entry->second + "\": ";
        const std::string fallback =
            "; it keeps its default \"" + InputKeyNames::ToName(defaults.Key(action)) + "\"";
        if (key == 0) {
            notes->push_back(where + "not a key name (" + InputKeyNames::Listing() + ")" + fallback);
            continue;
        }
        if (const char* use = ReservedFor(key)) {
            notes->push_back(where + KeyLabel(key) + " is kept for " + use + fallback);
            continue;
        }
        const std::optional<ControlAction> holder = bindings.ActionOf(key);
        // ControlAction compares by declaration order, which is list order. With only shoot = "1",
        // holder is Select1 (still on its default 1), which comes before Shoot, so Shoot keeps
        // Space and a note is added.
        if (holder && *holder != action && *holder < action) {
            notes->push_back(where + KeyLabel(key) + " is already the key of " + SettingName(*holder) +
                             fallback);
            continue;
        }
        // A later action's default gives way. With select1 = "Space", Shoot is set to 0 and
        // Select1 takes Space; Shoot's own entry, if there is one, is read later in this loop.
        if (holder && *holder != action) // a later action's default: it takes no key for now
            bindings.keys[static_cast<std::size_t>(*holder)] = 0;
        bindings.keys[static_cast<std::size_t>(action)] = key;
    }
    // A default moved out of the way comes back unless its key is taken by then.
    for (ControlAction action : Actions()) {
        if (bindings.Key(action) != 0)
            continue;
        const int key = defaults.Key(action);
        // In the select1 = "Space" case with no shoot entry, Shoot's default Space is now
        // Select1's, so the whole table falls back to the defaults; notes already added stay in
        // *notes.
        if (bindings.ActionOf(key)) {
            notes->push_back(fileName + ": [controls.keys] " + SettingName(action) + " has no key left (" +
                             KeyLabel(key) + " is the key of " + SettingName(*bindings.ActionOf(key)) +
                             "); every action keeps its default key");
            return defaults;
        }
        bindings.keys[static_cast<std::size_t>(action)] = key;
    }
    return bindings;
}

void KeyBindings::Store(ControlSettings* controls) const {
    // Every action's entry is overwritten with its current key name; other entries in the table
    // are left as they are.
    for (ControlAction action : Actions())
        controls->keys[SettingName(action)] = InputKeyNames::ToName(Key(action));
}
