#pragma once
// Writes down the key and mouse messages a game handles as an input script that replays them.
#include "platform/window/Messages.h"
#include "replay/InputScript.h"

#include <cstdint>
#include <string>

/// Collects the input messages handed to the game into an input script.
class InputRecorder {
public:
    /// Records an input message handled before the update of the frame (0: before the first
    /// update). An accelerator command (WM_COMMAND from the accelerator table) is recorded as the
    /// key-down that gives it: Esc, F2, or Enter (Alt is recorded down already). Key messages of
    /// keys input files cannot name, character messages and other messages are left out. Frames
    /// must never decrease.
    void Record(std::uint32_t frame, const Message& message);
    /// What has been recorded so far.
    const InputScript& Script() const { return script; }
    /// Writes the recording as an input file. False, with *error saying why, when it cannot.
    bool Save(const std::string& path, std::string* error) const { return script.Save(path, error); }

private:
    InputScript script;
};
