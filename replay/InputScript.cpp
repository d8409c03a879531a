/*
 * Reads, checks and writes input files. Load checks the path's type and size, reads the whole file
 * with readAll and hands the text to Parse, which cuts it into lines and fields, turns each line
 * into an InputEvent with parseAction and appends it through Append. Append holds the ranges every
 * stored event keeps, so scripts built by Parse or by other code stay within what Text writes and
 * Parse reads back. Error messages name the line and show the offending text through quoted.
 */
#include "replay/InputScript.h"

#include "replay/InputKeyNames.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

/// Mouse positions travel as signed 16-bit halves of a message parameter.
constexpr int kCoordinateMin = -32768;
constexpr int kCoordinateMax = 32767;
/// Wheel notches times 120 travel as a signed 16-bit half of a message parameter.
constexpr int kNotchesMax = 273;

/// Longest part of the text a message quotes, in bytes.
constexpr std::size_t kExcerptBytes = 40;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Both directions use this one table, actionName for writing and parseAction for reading, so a
// name here is read and written alike; the array size has to match the number of entries.
constexpr std::array<std::pair<std::string_view, InputAction>, 11> kActionNames{{
    {"down", InputAction::KeyDown},
    {"up", InputAction::KeyUp},
    {"move", InputAction::Move},
    {"ldown", InputAction::LeftDown},
    {"lup", InputAction::LeftUp},
    {"rdown", InputAction::RightDown},
    {"rup", InputAction::RightUp},
    {"mdown", InputAction::MiddleDown},
    {"mup", InputAction::MiddleUp},
    {"wheel", InputAction::Wheel},
    {"close", InputAction::Close},
}};

std::string_view actionName(InputAction action) {
    for (const auto& [name, value] : kActionNames) {
        if (value == action) {
            return name;
        }
    }
    return {};
}

bool isKeyAction(InputAction action) {
    return action == InputAction::KeyDown || action == InputAction::KeyUp;
}

// Defined by exclusion: every action other than the two key actions, Wheel and Close carries x and
// y.
bool isPointAction(InputAction action) {
    return !isKeyAction(action) && action != InputAction::Wheel && action != InputAction::Close;
}

/// The text in single quotes for a message: at most kExcerptBytes bytes ("..." follows a cut),
/// bytes outside printable ASCII as \xNN.
std::string quoted(std::string_view text) {
    // For the three bytes a, tab, b it gives 'a\x09b'; for 50 printable bytes it gives the first
    // 40 in quotes followed by three dots.
    std::string out = "'";
    for (const char c : text.substr(0, kExcerptBytes)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            char escaped[5];
            // Four characters plus the terminating NUL fill the 5-byte buffer exactly.
            std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            out += escaped;
        }
    }
    out += '\'';
    if (text.size() > kExcerptBytes) {
        out += "...";
    }
    return out;
}

// Splits on spaces, tabs and CRs and never yields an empty field: "  12 down\ta " gives 12, down
// and a.
std::vector<std::string_view> splitFields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r')) {
            ++at;
        }
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r') {
            ++end;
        }
        if (end > at) {
            fields.push_back(line.substr(at, end - at));
        }
        at = end;
    }
    return fields;
}

template <typename Number>
bool parseNumber(std::string_view field, Number* out) {
    const char* last = field.data() + field.size();
    // The whole field must be consumed and in range: "12x" and "+5" fail, "-1" fails for the
    // unsigned frame, and a value past the type's range gives result_out_of_range.
    const auto [end, status] = std::from_chars(field.data(), last, *out);
    return status == std::errc() && end == last;
}

bool inRange(int value, int low, int high) {
    return value >= low && value <= high;
}

/// Reads the fields after the frame into *event; false with *why for a bad line.
bool parseAction(const std::vector<std::string_view>& fields, InputEvent* event, std::string* why) {
    // Parse calls this only with at least two fields, so fields[1] exists; fields[0] is the frame.
    const std::string_view name = fields[1];
    bool known = false;
    // There is no break, but the names are distinct, so at most one matches.
    for (const auto& [actionText, action] : kActionNames) {
        if (actionText == name) {
            event->action = action;
            known = true;
        }
    }
    if (!known) {
        *why = "unknown message " + quoted(name) +
               " (expected down, up, move, ldown, lup, rdown, rup, mdown, mup, wheel or close)";
        return false;
    }
    const std::string label(name);
    if (event->action == InputAction::Close) {
        if (fields.size() != 2) {
            *why = "'" + label + "' takes nothing after it";
            return false;
        }
        return true;
    }
    if (isKeyAction(event->action)) {
        if (fields.size() != 3) {
            *why = "'" + label + "' takes one key name";
            return false;
        }
        // FromName gives 0 for a name it does not know, which is taken as an unknown key.
        event->key = InputKeyNames::FromName(fields[2]);
        if (event->key == 0) {
            *why = "unknown key " + quoted(fields[2]) + " (expected " + InputKeyNames::Listing() + ")";
            return false;
        }
        return true;
    }
    if (event->action == InputAction::Wheel) {
        if (fields.size() != 3) {
            *why = "'wheel' takes one number of notches";
            return false;
        }
        // 273 is the largest count whose 273 × 120 = 32760 fits a signed 16-bit half; 274 × 120 =
        // 32880 does not.
        if (!parseNumber(fields[2], &event->notches) || event->notches == 0 ||
            !inRange(event->notches, -kNotchesMax, kNotchesMax)) {
            *why = "bad number of wheel notches " + quoted(fields[2]) + " (expected a whole number from " +
                   std::to_string(-kNotchesMax) + " to " + std::to_string(kNotchesMax) + ", not 0)";
            return false;
        }
        return true;
    }
    // Only point actions reach here, and each needs exactly x and y.
    if (fields.size() != 4) {
        *why = "'" + label + "' takes two client coordinates x and y";
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        int* coordinate = i == 0 ? &event->x : &event->y;
        // A coordinate is parsed as an int first, so 40000 passes parseNumber but fails the 16-bit
        // range, while a number beyond int already fails in from_chars.
        if (!parseNumber(fields[2 + i], coordinate) ||
            !inRange(*coordinate, kCoordinateMin, kCoordinateMax)) {
            *why = "bad coordinate " + quoted(fields[2 + i]) + " (expected a whole number from " +
                   std::to_string(kCoordinateMin) + " to " + std::to_string(kCoordinateMax) + ")";
            return false;
        }
    }
    return true;
}

/// Why a file is no input file; empty when it is one: a regular file of at most kMaxFileBytes.
std::string notInputFile(const struct stat& info) {
    // A directory gets the system's text for EISDIR; any other non-regular type after that is a
    // FIFO, device or socket.
    if (S_ISDIR(info.st_mode)) {
        return std::strerror(EISDIR);
    }
    if (!S_ISREG(info.st_mode)) {
        return "not a regular file (a FIFO, device or socket); input files are text files";
    }
    // The message shows the limit in MiB: kMaxFileBytes is 64 << 20 bytes, and shifting it right
    // by 20 gives 64.
    if (static_cast<std::uintmax_t>(info.st_size) > InputScript::kMaxFileBytes) {
        return "it holds " + std::to_string(info.st_size) + " bytes, more than the " +
               std::to_string(InputScript::kMaxFileBytes >> 20) + " MiB an input file may hold";
    }
    return {};
}

/// Reads the open file to its end into *text; why it failed otherwise. A file that grows past
/// kMaxFileBytes while it is read fails.
std::string readAll(int descriptor, std::string* text) {
    // Each pass grows the string by one 64 KiB chunk and reads into its tail, so there is always
    // room for the read; the final resize trims it to the bytes actually read.
    constexpr std::size_t kChunk = 64 * 1024;
    std::size_t size = 0;
    for (;;) {
        text->resize(size + kChunk);
        const ssize_t got = ::read(descriptor, text->data() + size, kChunk);
        // A read interrupted by a signal is retried rather than reported.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::strerror(errno);
        }
        size += static_cast<std::size_t>(got);
        // Checked after every read, so a file that grows while it is read stops the loop once past
        // 64 MiB instead of filling memory.
        if (size > InputScript::kMaxFileBytes) {
            return "it grew past the " + std::to_string(InputScript::kMaxFileBytes >> 20) +
                   " MiB an input file may hold";
        }
        // A read of 0 bytes is the end of the file.
        if (got == 0) {
            text->resize(size);
            return {};
        }
    }
}

} // namespace

bool InputScript::Parse(std::string_view text, InputScript* out, std::string* error) {
    // Events go into a local script, so *out changes only after the whole text has passed.
    InputScript script;
    // The byte-order mark is skipped only at the very start of the text.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
        text.remove_prefix(kByteOrderMark.size());
    }
    std::size_t lineNumber = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        // A last line without a line end is still read; a text ending in a newline adds no empty
        // line, since at then equals the size.
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // Every line counts, blank and comment lines too, so the numbers in messages match the
        // file's lines.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1); // the CR of a CRLF line end is no content
        }
        // The length is checked before the comment is cut, so an over-long comment line fails too.
        if (line.size() > kMaxLineBytes) {
            *error = "line " + std::to_string(lineNumber) + ": longer than " + std::to_string(kMaxLineBytes) +
                     " bytes, starting " + quoted(line);
            return false;
        }
        // A # cuts the line wherever it stands, even inside a field: "12 down a#x" reads as "12
        // down a".
        line = line.substr(0, line.find('#'));
        const std::vector<std::string_view> fields = splitFields(line);
        if (fields.empty()) {
            continue;
        }
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        InputEvent event;
        // The frame is an unsigned 32-bit number, so the range in the message is that type's.
        if (!parseNumber(fields[0], &event.frame)) {
            *error = where + "bad frame number " + quoted(fields[0]) +
                     " (expected a whole number from 0 to 4294967295)";
            return false;
        }
        if (fields.size() < 2) {
            *error = where + "frame " + std::to_string(event.frame) + " names no message";
            return false;
        }
        std::string why;
        if (!parseAction(fields, &event, &why)) {
            *error = where + why;
            return false;
        }
        // Append refuses the event when its frame is below the previous event's.
        if (!script.Append(event)) {
            *error = where + "frame " + std::to_string(event.frame) + " comes after frame " +
                     std::to_string(script.events.back().frame) + " (frames never decrease)";
            return false;
        }
    }
    *out = std::move(script);
    return true;
}

bool InputScript::Load(const std::string& path, InputScript* out, std::string* error) {
    // The type is checked before opening, so that a device or FIFO is never opened; the open is
    // non-blocking and the opened file checked again, in case the path changed in between.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string why = notInputFile(info);
    if (!why.empty()) {
        *error = "cannot read " + path + ": " + why;
        return false;
    }
    // O_CLOEXEC keeps the descriptor from being inherited by a program started while it is open.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string text;
    // The opened file is checked again with fstat, so a path that changed after stat is caught
    // here by type or size.
    if (::fstat(descriptor, &info) != 0) {
        why = std::strerror(errno);
    } else {
        why = notInputFile(info);
    }
    if (why.empty()) {
        text.reserve(static_cast<std::size_t>(info.st_size));
        why = readAll(descriptor, &text);
    }
    ::close(descriptor);
    // The descriptor is closed before any error is reported; parsing then works on the text in
    // memory.
    if (!why.empty()) {
        *error = "cannot read " + path + ": " + why;
        return false;
    }
    if (!Parse(text, out, &why)) {
        *error = path + ": " + why;
        return false;
    }
    return true;
}

bool InputScript::Append(const InputEvent& event) {
    // The checks run in order and each failure returns before push_back, so a refused event leaves
    // the script unchanged; equal frames are allowed.
    if (!events.empty() && event.frame < events.back().frame) {
        return false;
    }
    // A key must have a name in input files, or Text could not write it.
    if (isKeyAction(event.action) && InputKeyNames::ToName(event.key).empty()) {
        return false;
    }
    if (isPointAction(event.action) && (!inRange(event.x, kCoordinateMin, kCoordinateMax) ||
                                        !inRange(event.y, kCoordinateMin, kCoordinateMax))) {
        return false;
    }
    // Zero notches is refused here as in parseAction, so Append and Parse agree on what a script
    // may hold.
    if (event.action == InputAction::Wheel &&
        (event.notches == 0 || !inRange(event.notches, -kNotchesMax, kNotchesMax))) {
        return false;
    }
    events.push_back(event);
    return true;
}

// Each event becomes one line: frame 12, LeftDown at x 5, y -3 gives "12 ldown 5 -3", and a Close
// at frame 7 gives "7 close"; Parse reads such lines back to equal events.
std::string InputScript::Text() const {
    std::string text;
    for (const InputEvent& event : events) {
        text += std::to_string(event.frame);
        text += ' ';
        text += actionName(event.action);
        if (isKeyAction(event.action)) {
            text += ' ' + InputKeyNames::ToName(event.key);
        } else if (event.action == InputAction::Wheel) {
            text += ' ' + std::to_string(event.notches);
        } else if (isPointAction(event.action)) {
            text += ' ' + std::to_string(event.x) + ' ' + std::to_string(event.y);
        }
        text += '\n';
    }
    return text;
}

bool InputScript::Save(const std::string& path, std::string* error) const {
    // Binary mode writes each line end unchanged on every platform; trunc drops any old content.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    file << Text();
    // Closing flushes the buffer, so a failing write may show only in the stream state checked
    // after close.
    file.close();
    if (!file) {
        *error = "cannot write " + path + ": the disk refused the data (full or removed?)";
        return false;
    }
    return true;
}
