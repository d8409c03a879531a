#pragma once
// Which key does what: the rebindable keys of the game (stone selection, charge and shot, restart,
// device settings), checked so that no key does two things.
#include "settings/Settings.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

/// What a rebindable key does, in the order the controls are listed.
enum class ControlAction { Select1, Select2, Select3, Select4, Select5, Shoot, Restart, Settings };

/// One virtual key per ControlAction, distinct, each a key that input files can name
/// (InputKeyNames) and that the game does not keep for itself (Esc, Alt, F1, P, the camera's keys).
/// A value type: the game holds one and reads every rebindable key through it.
class KeyBindings {
public:
    static constexpr std::size_t kActionCount = 8;

    /// The default keys: 1 to 5, Space, Page Down, F2.
    KeyBindings();

    /// Every action, in list order.
    static const std::array<ControlAction, kActionCount>& Actions();
    /// The action's key in settings.toml ("select1" .. "select5", "shoot", "restart", "settings").
    static const char* SettingName(ControlAction action);
    /// What the action does, for people ("select stone 1", "charge and shoot", ...).
    static const char* Describe(ControlAction action);
    /// A key as people write it: "Space", "Page Down", "F2", "A", "Numpad 7"; "key 0x.." for a
    /// key without a common name.
    static std::string KeyLabel(int virtualKey);
    /// What the game keeps the key for ("quit", "the camera", ...); null for a key free to bind.
    static const char* ReservedFor(int virtualKey);

    /// The virtual key bound to the action.
    int Key(ControlAction action) const { return keys[static_cast<std::size_t>(action)]; }
    /// The action bound to the virtual key; none when the key is not bound.
    std::optional<ControlAction> ActionOf(int virtualKey) const;

    /// Binds the action to the key. False, with *message saying why and leaving the bindings as
    /// they were, when the key has no name in input files, is kept by the game, or is already
    /// another action's (the message names both actions). Binding an action to its own key is
    /// accepted.
    bool Bind(ControlAction action, int virtualKey, std::string* message);

    /// The bindings of the settings' [controls.keys] table over the defaults. An entry that is
    /// not a key, is kept by the game or clashes with an earlier action keeps the action's
    /// default; when the keys still clash then, every action takes its default. Each problem
    /// adds one line to *notes naming fileName.
    static KeyBindings FromSettings(const ControlSettings& controls, const std::string& fileName,
                                    std::vector<std::string>* notes);
    /// Writes the bindings into the settings' key table (key names of input files).
    void Store(ControlSettings* controls) const;

    bool operator==(const KeyBindings&) const = default;

private:
    std::array<int, kActionCount> keys;
};
