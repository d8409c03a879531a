#pragma once
// Textures from image files: BMP, TGA (with alpha), PNG and JPEG.
#include "platform/gfx/D3DTypes.h"

#include <string>

class Direct3DDevice;
class Direct3DTexture;

/// Loads an image file into a new one-level A8R8G8B8 texture of the image's own size in the
/// managed pool. On failure *texture is null, the result is E_FILE_NOT_FOUND (no such file),
/// D3DERR_INVALIDCALL (null arguments) or E_FAIL (unreadable image), and a line naming the file
/// and the reason goes to standard error.
HRESULT D3DXCreateTextureFromFileA(Direct3DDevice* device, const char* path, Direct3DTexture** texture);

/// As D3DXCreateTextureFromFileA; the failure text, if any, goes to *message instead of standard
/// error ("cannot open ./int/frame.bmp: no such file").
HRESULT CreateTextureFromFile(Direct3DDevice* device, const char* path, Direct3DTexture** texture,
                              std::string* message);
