#pragma once
// The key names of input files and their virtual keys.
#include <string>
#include <string_view>
#include <vector>

/// Key names of input files: "0"-"9", "a"-"z", "space", "pagedown", "home", "esc", "f2",
/// "enter", "alt", "numpad0"-"numpad9".
class InputKeyNames {
public:
    /// Virtual key of a key name (exact, lower case); 0 for a name that is not a key.
    static int FromName(std::string_view name);
    /// Key name of a virtual key; empty for a key that input files cannot name.
    static std::string ToName(int virtualKey);
    /// Every virtual key that has a name.
    static const std::vector<int>& AllKeys();
    /// The list of names for messages: "0-9, a-z, space, ...".
    static const char* Listing();
};
