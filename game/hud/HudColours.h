#pragma once
// The colours of the game's own overlays: the side colours of the status lines, the network line,
// and the suggested shot (its HUD line and its path on the board alike).
#include "platform/gfx/D3DTypes.h"

constexpr D3DCOLOR kHudRed = 0xFFFF0000;
constexpr D3DCOLOR kHudBlue = 0xFF0000FF;
constexpr D3DCOLOR kHudYellow = 0xFFFFFF00;
/// The suggested shot: its line on the HUD and its path on the board.
constexpr D3DCOLOR kHudHint = 0xFF40FF60;
