#include "replay/InputScript.h"

#include "replay/InputKeyNames.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

namespace {

/// Mouse positions travel as signed 16-bit halves of a message parameter.
constexpr int kCoordinateMin = -32768;
constexpr int kCoordinateMax = 32767;
/// Wheel notches times 120 travel as a signed 16-bit half of a message parameter.
constexpr int kNotchesMax = 273;

constexpr std::array<std::pair<std::string_view, InputAction>, 10> kActionNames{{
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

bool isPointAction(InputAction action) {
    return !isKeyAction(action) && action != InputAction::Wheel;
}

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
    const auto [end, status] = std::from_chars(field.data(), last, *out);
    return status == std::errc() && end == last;
}

bool inRange(int value, int low, int high) {
    return value >= low && value <= high;
}

/// Reads the fields after the frame into *event; false with *why for a bad line.
bool parseAction(const std::vector<std::string_view>& fields, InputEvent* event, std::string* why) {
    const std::string_view name = fields[1];
    bool known = false;
    for (const auto& [actionText, action] : kActionNames) {
        if (actionText == name) {
            event->action = action;
            known = true;
        }
    }
    if (!known) {
        *why = "unknown message '" + std::string(name) +
               "' (expected down, up, move, ldown, lup, rdown, rup, mdown, mup or wheel)";
        return false;
    }
    const std::string label(name);
    if (isKeyAction(event->action)) {
        if (fields.size() != 3) {
            *why = "'" + label + "' takes one key name";
            return false;
        }
        event->key = InputKeyNames::FromName(fields[2]);
        if (event->key == 0) {
            *why = "unknown key '" + std::string(fields[2]) + "' (expected " + InputKeyNames::Listing() + ")";
            return false;
        }
        return true;
    }
    if (event->action == InputAction::Wheel) {
        if (fields.size() != 3) {
            *why = "'wheel' takes one number of notches";
            return false;
        }
        if (!parseNumber(fields[2], &event->notches) || event->notches == 0 ||
            !inRange(event->notches, -kNotchesMax, kNotchesMax)) {
            *why = "bad number of wheel notches '" + std::string(fields[2]) +
                   "' (expected a whole number from " + std::to_string(-kNotchesMax) + " to " +
                   std::to_string(kNotchesMax) + ", not 0)";
            return false;
        }
        return true;
    }
    if (fields.size() != 4) {
        *why = "'" + label + "' takes two client coordinates x and y";
        return false;
    }
    for (int i = 0; i < 2; ++i) {
        int* coordinate = i == 0 ? &event->x : &event->y;
        if (!parseNumber(fields[2 + i], coordinate) ||
            !inRange(*coordinate, kCoordinateMin, kCoordinateMax)) {
            *why = "bad coordinate '" + std::string(fields[2 + i]) + "' (expected a whole number from " +
                   std::to_string(kCoordinateMin) + " to " + std::to_string(kCoordinateMax) + ")";
            return false;
        }
    }
    return true;
}

} // namespace

bool InputScript::Parse(std::string_view text, InputScript* out, std::string* error) {
    InputScript script;
    std::size_t lineNumber = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        line = line.substr(0, line.find('#'));
        const std::vector<std::string_view> fields = splitFields(line);
        if (fields.empty()) {
            continue;
        }
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        InputEvent event;
        if (!parseNumber(fields[0], &event.frame)) {
            *error = where + "bad frame number '" + std::string(fields[0]) +
                     "' (expected a whole number from 0 to 4294967295)";
            return false;
        }
        if (fields.size() < 2) {
            *error = where + "frame " + std::string(fields[0]) + " names no message";
            return false;
        }
        std::string why;
        if (!parseAction(fields, &event, &why)) {
            *error = where + why;
            return false;
        }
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
    std::error_code ignored;
    if (std::filesystem::is_directory(path, ignored)) {
        *error = "cannot read " + path + ": Is a directory";
        return false;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad()) {
        *error = "cannot read " + path;
        return false;
    }
    std::string why;
    if (!Parse(text.str(), out, &why)) {
        *error = path + ": " + why;
        return false;
    }
    return true;
}

bool InputScript::Append(const InputEvent& event) {
    if (!events.empty() && event.frame < events.back().frame) {
        return false;
    }
    if (isKeyAction(event.action) && InputKeyNames::ToName(event.key).empty()) {
        return false;
    }
    if (isPointAction(event.action) && (!inRange(event.x, kCoordinateMin, kCoordinateMax) ||
                                        !inRange(event.y, kCoordinateMin, kCoordinateMax))) {
        return false;
    }
    if (event.action == InputAction::Wheel &&
        (event.notches == 0 || !inRange(event.notches, -kNotchesMax, kNotchesMax))) {
        return false;
    }
    events.push_back(event);
    return true;
}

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
        } else {
            text += ' ' + std::to_string(event.x) + ' ' + std::to_string(event.y);
        }
        text += '\n';
    }
    return text;
}

bool InputScript::Save(const std::string& path, std::string* error) const {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    file << Text();
    file.close();
    if (!file) {
        *error = "cannot write " + path + ": the disk refused the data (full or removed?)";
        return false;
    }
    return true;
}
