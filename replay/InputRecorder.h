#pragma once
// Writes down the key and mouse messages a game handles as an input script that replays them.
#include "platform/window/Messages.h"
#include "replay/InputScript.h"

#include <cstdint>
#include <string>

/// Collects the input messages handed to the game into an input script that, played, gives the
/// game the same messages at the same frames, up to the end of the run.
class InputRecorder {
public:
    /// Records a message handled before the update of the frame (0: before the first update).
    /// Key, mouse and wheel messages are recorded as they are. An accelerator command (WM_COMMAND
    /// from the accelerator table) is recorded as the key that gives it when the script is played
    /// with Alt as recorded so far: the exit as Esc, or as X while Alt is held; the settings as
    /// F2 and the screen-mode switch as Enter, with Alt released or pressed first when the
    /// command needs it so. WM_CLOSE is recorded as a close event. The exit command or WM_CLOSE
    /// ends the run: nothing after the first of them is recorded. Key messages of keys input
    /// files cannot name, character messages and other messages are left out. Frames must never
    /// decrease.
    void Record(std::uint32_t frame, const Message& message);
    /// What has been recorded so far.
    const InputScript& Script() const { return script; }
    /// Writes the recording as an input file. False, with *error saying why, when it cannot.
    bool Save(const std::string& path, std::string* error) const { return script.Save(path, error); }

private:
    /// Appends the event (Append refuses what the file format cannot say) and follows Alt.
    void Add(const InputEvent& event);
    /// Records the key-down that gives an accelerator command; false for other commands.
    bool AddAcceleratorKey(std::uint32_t frame, int command);

    InputScript script;
    bool altHeld = false; ///< the recorded keys hold Alt down
    bool ended = false;   ///< the exit command or WM_CLOSE has been recorded
};
