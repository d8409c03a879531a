#pragma once
// What the hands at the board asked for in one tick: a plain value that every source of play makes
// (the keyboard and mouse through the key bindings, the gamepads, the computer; a played script
// through the keyboard and mouse it replays) and that the game carries out in one place
// (GameApp::Apply). The game never asks a source to act on it directly.
#include "physics/NxVec3.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

/// A control that acts once when pressed or released. A command keeps its acts in the order they
/// happened, since it matters: a release then a press of the shoot key within one tick fires one
/// side's stone and starts charging the other's.
enum class PlayerAct : std::uint8_t {
    Charge,        ///< the shoot control went down: the gauge rises from the next tick
    Fire,          ///< the shoot control was let go: the shot, unless the selected stone is down
    Restart,       ///< restart after a win
    StopOrbit,     ///< the orbit this source started ends: the camera follows the stone again
    ToggleHelp,    ///< show or hide the list of controls
    OpenMenu,      ///< what Esc does: the pause menu, or back a step in a menu
    TogglePreview, ///< switch the shot preview
    AskHint,       ///< ask for a suggested shot, or forget it
};

/// Where the camera looks from while the computer aims: from eye at the stone at stone.
struct CameraAim {
    NxVec3 eye;
    NxVec3 stone;
};

struct PlayerCommand {
    /// Acts one command holds at most; later ones in the same tick are dropped.
    static constexpr std::size_t kMaxActs = 8;

    std::int32_t selectStone = -1; ///< stone 0..4 chosen this tick; -1: none
    std::array<PlayerAct, kMaxActs> acts{};
    std::uint8_t actCount = 0;     ///< acts[0..actCount-1], in order
    std::optional<NxVec3> fireEye; ///< the eye a Fire aims from; none: the view's eye
    std::optional<CameraAim> aim;  ///< the camera looks along this aim (before the acts)
    bool orbit = false;            ///< the pad leans: the camera orbits (unless the mouse does)
    float orbitPixels = 0;         ///< the orbit's sideways drag this tick, pixels
    float zoomNotches = 0;         ///< wheel notches of zoom this tick (forward: closer)

    /// Appends act. A Charge right after a Charge adds nothing (a held key's auto-repeat): it would
    /// change nothing.
    void Add(PlayerAct act) {
        const bool repeatedCharge = act == PlayerAct::Charge && actCount > 0 && acts[actCount - 1u] == act;
        if (repeatedCharge || actCount == kMaxActs)
            return;
        acts[actCount++] = act;
    }
    /// True when the command holds act.
    bool Has(PlayerAct act) const {
        for (std::size_t i = 0; i < actCount; ++i)
            if (acts[i] == act)
                return true;
        return false;
    }
};
