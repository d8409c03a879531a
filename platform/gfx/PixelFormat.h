#pragma once
// Sizes of the pixel formats the device stores in memory.
#include "platform/gfx/D3DTypes.h"

/// Bytes per pixel of a format textures and surfaces can have, or 0 for a format they cannot.
UINT BytesPerPixel(D3DFORMAT format);
