/*
 * Converts between the key names of input files and virtual-key codes, in both directions. Digits
 * and letters use their character codes, with letters upper-cased. Numpad keys are VK_NUMPAD0 plus
 * the digit, and the remaining names come from a seven-entry table searched linearly.
 */
#include "replay/InputKeyNames.h"

#include "platform/window/Messages.h"

#include <array>
#include <utility>

namespace {

/// Keys whose names are words; digits and letters are handled by their characters.
constexpr std::array<std::pair<std::string_view, int>, 7> kWordKeys{{
    {"space", VK_SPACE},
    {"pagedown", VK_NEXT},
    {"home", VK_HOME},
    {"esc", VK_ESCAPE},
    {"f2", VK_F2},
    {"enter", VK_RETURN},
    {"alt", VK_MENU},
}};

constexpr std::string_view kNumpad = "numpad";

} // namespace

// "7" gives '7' and "q" gives 'Q'; an upper-case letter or any other single character gives 0.
// "numpad4" gives VK_NUMPAD0 + 4, while "numpadx" gives 0.
int InputKeyNames::FromName(std::string_view name) {
    if (name.size() == 1) {
        const char c = name[0];
        if (c >= '0' && c <= '9') {
            return c;
        }
        if (c >= 'a' && c <= 'z') {
            return c - 'a' + 'A';
        }
        return 0;
    }
    if (name.size() == kNumpad.size() + 1 && name.substr(0, kNumpad.size()) == kNumpad) {
        const char digit = name.back();
        return digit >= '0' && digit <= '9' ? VK_NUMPAD0 + (digit - '0') : 0;
    }
    for (const auto& [word, key] : kWordKeys) {
        if (word == name) {
            return key;
        }
    }
    return 0;
}

// Inverse of FromName; letter codes come back lower case, so 'Q' gives "q".
std::string InputKeyNames::ToName(int virtualKey) {
    if ((virtualKey >= '0' && virtualKey <= '9')) {
        return std::string(1, static_cast<char>(virtualKey));
    }
    if (virtualKey >= 'A' && virtualKey <= 'Z') {
        return std::string(1, static_cast<char>(virtualKey - 'A' + 'a'));
    }
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) {
        return std::string(kNumpad) + static_cast<char>('0' + virtualKey - VK_NUMPAD0);
    }
    for (const auto& [word, key] : kWordKeys) {
        if (key == virtualKey) {
            return std::string(word);
        }
    }
    return {};
}

// Built once, on the first call, by asking ToName about every code from 0 to 255, so the list is
// ascending.
const std::vector<int>& InputKeyNames::AllKeys() {
    static const std::vector<int> keys = [] {
        std::vector<int> all;
        for (int key = 0; key < 256; ++key) {
            if (!ToName(key).empty()) {
                all.push_back(key);
            }
        }
        return all;
    }();
    return keys;
}

const char* InputKeyNames::Listing() {
    // Written by hand, not built from kWordKeys.
    return "0-9, a-z, space, pagedown, home, esc, f2, enter, alt, numpad0-numpad9";
}
