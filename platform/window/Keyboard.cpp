/*
 * Answers key polls from a mutex-guarded table of per-key overrides first, and from SDL's key
 * state otherwise; the override and clear functions only edit that table.
 */
#include "platform/window/Keyboard.h"

#include "platform/window/VirtualKeys.h"

#include <map>
#include <mutex>

namespace {

struct Overrides {
    std::mutex lock;
    std::map<int, bool> held;
};

Overrides& overrides() {
    static Overrides table;
    return table;
}

} // namespace

SHORT GetAsyncKeyState(int virtualKey) {
    {
        Overrides& table = overrides();
        std::lock_guard<std::mutex> guard(table.lock);
        const auto found = table.held.find(virtualKey);
        if (found != table.held.end()) {
            // An override wins even when it says up, so a key held on the keyboard can be forced
            // to read as up.
            return found->second ? KEY_HELD : SHORT{0};
        }
    }
    return VirtualKeys::isHeldBySdl(virtualKey) ? KEY_HELD : SHORT{0};
}

void OverrideAsyncKeyState(int virtualKey, bool held) {
    Overrides& table = overrides();
    std::lock_guard<std::mutex> guard(table.lock);
    table.held[virtualKey] = held;
}

void ClearAsyncKeyStateOverrides() {
    Overrides& table = overrides();
    std::lock_guard<std::mutex> guard(table.lock);
    table.held.clear();
}
