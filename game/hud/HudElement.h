#pragma once
// One element of the HUD: its texture(s), its rectangle and its quad.
#include "game/hud/HudQuad.h"

#include <array>
#include <cstddef>
#include <cstdint>

class Direct3DTexture;

/// Rectangle of a HUD element in back-buffer pixels.
struct HudRect {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

/// A HUD element with Count textures, of which the one at `index` is drawn. The textures are
/// owned: created by GameApp::LoadInterface, released by GameApp::DeleteDeviceResources.
template <std::size_t Count>
struct HudElement {
    std::array<Direct3DTexture*, Count> textures{}; ///< null until loaded
    HudRect rect;                                   ///< where the element is drawn
    HudQuad quad;                                   ///< built from rect when loaded
    std::int32_t index = 0;                         ///< texture drawn
    bool visible = false;                           ///< for elements shown only on request
};
