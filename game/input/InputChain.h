#pragma once
// The order in which the game's parts see a window message: a key being captured for rebinding,
// the device dialog, the menus, the list of controls, then the game itself (its camera, the match's
// keys and the shell). The first part that takes a message stops it there.
#include "platform/window/Messages.h"

#include <array>
#include <cstddef>
#include <functional>

/// The parts before the game, in the order they see input.
enum class InputLayer { KeyCapture, DeviceDialog, Menus, Help };

class InputChain {
public:
    /// A part: true when it took the message (nothing after it sees it).
    using Part = std::function<bool(const Message&)>;

    /// Puts part at layer (an empty part passes everything on).
    void Set(InputLayer layer, Part part) { parts[static_cast<std::size_t>(layer)] = std::move(part); }
    /// Offers message to the parts in order; true when one took it.
    bool Dispatch(const Message& message) const {
        for (const Part& part : parts)
            if (part && part(message))
                return true;
        return false;
    }

private:
    std::array<Part, 4> parts;
};
