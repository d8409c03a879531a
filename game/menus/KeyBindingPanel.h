#pragma once
// The keys page of the settings: a Dear ImGui panel with a row per rebindable action (what it
// does, its key, a "Change" button). "Change" waits for the next key; a key that cannot be bound
// or is another action's is refused with a message saying why (naming both actions) and the
// binding stays. Every accepted change goes to the game at once; the screen that shows the panel
// keeps it in the player's settings.
//
// A host draws it inside its own ImGui window with Draw (one call per frame) and, while
// Capturing, hands it the window's key presses through TakeKey.
#include "game/input/KeyBindings.h"

#include <imgui.h>

#include <array>
#include <functional>
#include <optional>
#include <string>

class KeyBindingPanel {
public:
    /// Receives the bindings after every accepted change.
    using Apply = std::function<void(const KeyBindings&)>;

    /// Edits a copy of current; an accepted change is handed to apply (when set).
    KeyBindingPanel(const KeyBindings& current, Apply apply);

    /// Lays the panel out in the current ImGui window: the rows, "Defaults" and the message line.
    void Draw();

    /// Waits for the key of the action, as its "Change" button does.
    void BeginChange(ControlAction action);
    /// True while a "Change" waits for a key.
    bool Capturing() const { return waiting.has_value(); }
    /// A key pressed while Capturing: Esc cancels; any other key is bound (or refused with a
    /// message). False, doing nothing, when not Capturing.
    bool TakeKey(int virtualKey);
    /// Every action back on its default key, applied.
    void RestoreDefaults();

    const KeyBindings& Bindings() const { return bindings; }
    /// The message line: what was refused and why, or what was bound; empty at first.
    const std::string& Message() const { return message; }
    /// True when the message says a key was refused.
    bool MessageIsError() const { return messageIsError; }
    /// Screen rectangle (left, top, right, bottom) of the action's "Change" button in the last
    /// Draw; zero before.
    ImVec4 ChangeButtonRect(ControlAction action) const {
        return changeRects[static_cast<std::size_t>(action)];
    }

private:
    /// Hands the bindings to apply and says what changed.
    void Commit(const std::string& what);

    KeyBindings bindings;
    Apply apply;
    std::optional<ControlAction> waiting;
    std::string message;
    bool messageIsError = false;
    std::array<ImVec4, KeyBindings::kActionCount> changeRects{};
};
