#pragma once
// Input files: plain text, one event per line, "#" starts a comment, blank lines allowed, frames
// never decreasing, a leading UTF-8 byte-order mark ignored.
//   <frame> down <key> | <frame> up <key>
//   <frame> move <x> <y> | <frame> ldown|lup|rdown|rup|mdown|mup <x> <y>
//   <frame> wheel <notches>
//   <frame> close
#include "replay/InputEvent.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

/// A validated list of input events in frame order.
class InputScript {
public:
    /// Longest input file Load reads, in bytes (64 MiB).
    static constexpr std::size_t kMaxFileBytes = std::size_t(64) << 20;
    /// Longest line of an input file, in bytes, without its line end.
    static constexpr std::size_t kMaxLineBytes = 4096;

    /// Reads the text of an input file. False, with *error naming the line ("line 7: ..."), for
    /// a malformed or too long line; *out is left unchanged then. Messages quote at most 40 bytes
    /// of the text, with bytes outside printable ASCII written as \xNN.
    static bool Parse(std::string_view text, InputScript* out, std::string* error);
    /// Reads an input file: a regular file of at most kMaxFileBytes. False, with *error naming
    /// the file (and the line), when it is missing, no regular file (a folder, FIFO or device is
    /// refused without waiting for data), too large, unreadable or malformed.
    static bool Load(const std::string& path, InputScript* out, std::string* error);

    /// Appends an event. False when its frame comes before the last event's or a field is out of
    /// the file format's range; the script is unchanged then.
    bool Append(const InputEvent& event);
    /// The events in file order.
    const std::vector<InputEvent>& Events() const { return events; }
    /// The script as input-file text, which Parse reads back to the same events.
    std::string Text() const;
    /// Writes Text() to a file. False, with *error saying why, when it cannot be written.
    bool Save(const std::string& path, std::string* error) const;

private:
    std::vector<InputEvent> events;
};
