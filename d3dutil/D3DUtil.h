#pragma once
// Small helpers several parts of the program share: filling a material and a light, turning a
// window cursor into the device cursor, and naming a surface format.
#include "platform/gfx/D3DTypes.h"
#include "platform/window/WinTypes.h"

class Direct3DDevice;

/// Clears m and sets its diffuse and ambient colours to (r, g, b, a); specular, emissive and
/// power stay 0.
void MakeMaterial(D3DMATERIAL9& m, float r, float g, float b, float a);

/// Clears light and fills it as a light of the given type with white diffuse colour (alpha 0),
/// range 1000, position (x, y, z) and direction (x, y, z) normalised ((0, 0, 0) stays zero).
void MakeLight(D3DLIGHT9& light, D3DLIGHTTYPE type, float x, float y, float z);

/// Makes a Windows cursor (monochrome or colour) the device's cursor, transparent where its mask
/// is set; with watermark, a grey pattern marks its top-left 12 by 5 pixels. Returns S_OK, E_FAIL
/// (no cursor, unreadable bitmaps) or the device's failure; on failure the device cursor is
/// unchanged.
HRESULT ApplyCursor(Direct3DDevice* device, HCURSOR cursor, bool watermark);

/// The name of a surface format ("D3DFMT_A8R8G8B8", or "A8R8G8B8" without the prefix), or
/// "Unknown format" for a value without a name. The text is a constant; never free it.
const char* FormatLabel(D3DFORMAT format, bool withPrefix);
