#pragma once
// Writing read-back frames as image files.
#include "platform/gfx/D3DTypes.h"

#include <cstdint>
#include <string>
#include <vector>

/// Writes RGBA8 rows (top row first, width × height × 4 bytes) as a PNG file. On failure the
/// text says why.
HRESULT WritePngFile(const char* path, const std::vector<std::uint8_t>& rgba, UINT width, UINT height,
                     std::string* message);
