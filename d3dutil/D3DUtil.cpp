/*
 * Shared helpers: material and light fillers, conversion of a Windows cursor into the device
 * cursor, and format names. ApplyCursor reads the cursor's mask and colour bitmaps as 32-bit
 * bottom-up rows. It then composes an A8R8G8B8 surface in which set mask bits become fully
 * transparent and all other pixels opaque, optionally overlays the watermark, and hands the
 * surface to the device. CursorResources frees the bitmaps and the surface on each return.
 * FormatLabel scans a table built by stringising each enumerator.
 */
#include "d3dutil/D3DUtil.h"

#include "platform/gfx/Direct3DDevice.h"
#include "platform/window/Cursor.h"

#include <cstring>
#include <vector>

namespace {

/// Grey watermark over the cursor's top-left corner: five rows of 16 bits, most significant bit
/// first, of which the top 12 are used.
constexpr std::uint16_t kWatermark[5] = {0xCCC0, 0xA2A0, 0xA4A0, 0xA2A0, 0xCCC0};
// Only bits 15 down to 4 of each row are tested, because the test below requires x < 12.
constexpr int kWatermarkWidth = 12;

struct FormatName {
    D3DFORMAT format;
    const char* name;
};

// #f stringises the enumerator, so each name is exactly the identifier, and a new format needs
// only one more table line.
#define FORMAT_NAME(f)                                                                                       \
    { f, #f }
constexpr FormatName kFormatNames[] = {
    FORMAT_NAME(D3DFMT_UNKNOWN),
    FORMAT_NAME(D3DFMT_R8G8B8),
    FORMAT_NAME(D3DFMT_A8R8G8B8),
    FORMAT_NAME(D3DFMT_X8R8G8B8),
    FORMAT_NAME(D3DFMT_R5G6B5),
    FORMAT_NAME(D3DFMT_X1R5G5B5),
    FORMAT_NAME(D3DFMT_A1R5G5B5),
    FORMAT_NAME(D3DFMT_A4R4G4B4),
    FORMAT_NAME(D3DFMT_R3G3B2),
    FORMAT_NAME(D3DFMT_A8),
    FORMAT_NAME(D3DFMT_A8R3G3B2),
    FORMAT_NAME(D3DFMT_X4R4G4B4),
    FORMAT_NAME(D3DFMT_A2B10G10R10),
    FORMAT_NAME(D3DFMT_A8B8G8R8),
    FORMAT_NAME(D3DFMT_X8B8G8R8),
    FORMAT_NAME(D3DFMT_G16R16),
    FORMAT_NAME(D3DFMT_A2R10G10B10),
    FORMAT_NAME(D3DFMT_A16B16G16R16),
    FORMAT_NAME(D3DFMT_A8P8),
    FORMAT_NAME(D3DFMT_P8),
    FORMAT_NAME(D3DFMT_L8),
    FORMAT_NAME(D3DFMT_A8L8),
    FORMAT_NAME(D3DFMT_A4L4),
    FORMAT_NAME(D3DFMT_V8U8),
    FORMAT_NAME(D3DFMT_L6V5U5),
    FORMAT_NAME(D3DFMT_X8L8V8U8),
    FORMAT_NAME(D3DFMT_Q8W8V8U8),
    FORMAT_NAME(D3DFMT_V16U16),
    FORMAT_NAME(D3DFMT_A2W10V10U10),
    FORMAT_NAME(D3DFMT_D16_LOCKABLE),
    FORMAT_NAME(D3DFMT_D32),
    FORMAT_NAME(D3DFMT_D15S1),
    FORMAT_NAME(D3DFMT_D24S8),
    FORMAT_NAME(D3DFMT_D24X8),
    FORMAT_NAME(D3DFMT_D24X4S4),
    FORMAT_NAME(D3DFMT_D16),
    FORMAT_NAME(D3DFMT_L16),
    FORMAT_NAME(D3DFMT_VERTEXDATA),
    FORMAT_NAME(D3DFMT_INDEX16),
    FORMAT_NAME(D3DFMT_INDEX32),
    FORMAT_NAME(D3DFMT_Q16W16V16U16),
    FORMAT_NAME(D3DFMT_R16F),
    FORMAT_NAME(D3DFMT_G16R16F),
    FORMAT_NAME(D3DFMT_A16B16G16R16F),
    FORMAT_NAME(D3DFMT_R32F),
    FORMAT_NAME(D3DFMT_G32R32F),
    FORMAT_NAME(D3DFMT_A32B32G32R32F),
    FORMAT_NAME(D3DFMT_CxV8U8),
    FORMAT_NAME(D3DFMT_MULTI2_ARGB8),
    FORMAT_NAME(D3DFMT_DXT1),
    FORMAT_NAME(D3DFMT_DXT2),
    FORMAT_NAME(D3DFMT_DXT3),
    FORMAT_NAME(D3DFMT_DXT4),
    FORMAT_NAME(D3DFMT_DXT5),
    FORMAT_NAME(D3DFMT_YUY2),
    FORMAT_NAME(D3DFMT_UYVY),
};
#undef FORMAT_NAME

constexpr const char* kUnknownFormat = "Unknown format";
constexpr const char* kPrefix = "D3DFMT_";

/// Bitmaps and surface that ApplyCursor must free on every path.
struct CursorResources {
    ICONINFO info;
    Direct3DSurface* surface = nullptr;

    // Runs on each return of ApplyCursor, including after SetCursorProperties has been given the
    // surface.
    ~CursorResources() {
        DeleteObject(info.hbmMask);
        DeleteObject(info.hbmColor);
        if (surface != nullptr) {
            surface->Release();
        }
    }
};

/// Reads all rows of a bitmap bottom-up as 32-bit pixels; false when the bitmap cannot be read.
bool ReadBits(HBITMAP bitmap, int width, int height, std::vector<std::uint32_t>& bits) {
    // The element count is computed in size_t so that width * height is not formed in int. The
    // read counts as successful only when every requested row is returned.
    bits.assign(std::size_t(width) * height, 0);
    return GetDIBits(bitmap, 0, static_cast<UINT>(height), bits.data()) == height;
}

} // namespace

void MakeMaterial(D3DMATERIAL9& m, float r, float g, float b, float a) {
    // Value-initialising first zeroes specular, emissive and power.
    m = D3DMATERIAL9();
    m.Diffuse = D3DCOLORVALUE{r, g, b, a};
    m.Ambient = m.Diffuse;
}

void MakeLight(D3DLIGHT9& light, D3DLIGHTTYPE type, float x, float y, float z) {
    light = D3DLIGHT9();
    light.Type = type;
    light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
    // A point light reads Position, a directional light reads Direction, and a spot light reads
    // both. Filling both lets one call serve any type.
    light.Position = D3DXVECTOR3(x, y, z);
    const D3DXVECTOR3 direction(x, y, z);
    D3DXVec3Normalize(&light.Direction, &direction);
    light.Range = 1000.0f;
}

HRESULT ApplyCursor(Direct3DDevice* device, HCURSOR cursor, bool watermark) {
    if (device == nullptr) {
        return E_FAIL;
    }
    CursorResources res;
    BITMAP mask;
    if (!GetIconInfo(cursor, &res.info) || GetObjectA(res.info.hbmMask, sizeof mask, &mask) == 0) {
        return E_FAIL;
    }
    const int width = mask.bmWidth;
    const int maskHeight = mask.bmHeight;
    const bool monochrome = res.info.hbmColor == nullptr;
    // A monochrome cursor's mask holds both images at double height: a 32 by 64 mask gives a
    // 32-pixel-high cursor.
    const int height = monochrome ? maskHeight / 2 : maskHeight;
    if (width <= 0 || height <= 0) {
        return E_FAIL;
    }

    // A8R8G8B8 makes each surface pixel one uint32, the same layout as the rows ReadBits returns.
    HRESULT hr = device->CreateOffscreenPlainSurface(static_cast<UINT>(width), static_cast<UINT>(height),
                                                     D3DFMT_A8R8G8B8, D3DPOOL_SCRATCH, &res.surface, nullptr);
    if (FAILED(hr)) {
        return hr;
    }
    std::vector<std::uint32_t> maskBits;
    std::vector<std::uint32_t> colourBits;
    if (!ReadBits(res.info.hbmMask, width, maskHeight, maskBits) ||
        (!monochrome && !ReadBits(res.info.hbmColor, width, height, colourBits))) {
        return E_FAIL;
    }
    const std::vector<std::uint32_t>& colourSource = monochrome ? maskBits : colourBits;

    D3DLOCKED_RECT locked;
    hr = res.surface->LockRect(&locked, nullptr, 0);
    if (FAILED(hr)) {
        return hr;
    }
    auto* rows = static_cast<std::uint8_t*>(locked.pBits);
    for (int y = 0; y < height; ++y) {
        // Rows are addressed through the byte pitch, which can exceed width * 4.
        auto* pixel = reinterpret_cast<std::uint32_t*>(rows + std::size_t(y) * locked.Pitch);
        for (int x = 0; x < width; ++x) {
            // Bitmap rows are stored bottom-up: the colour (or, for a monochrome cursor, the XOR
            // image in the lower half) and the AND mask (the upper half of a monochrome mask).
            const std::uint32_t colour = colourSource[std::size_t(height - y - 1) * width + x];
            const std::uint32_t maskBit =
                maskBits[std::size_t((monochrome ? maskHeight : height) - y - 1) * width + x];
            // Set mask bits give 0, which is fully transparent. Any other pixel keeps its colour
            // with alpha forced to 0xFF.
            pixel[x] = maskBit != 0 ? 0 : (colour | 0xFF000000u);
            // Bit 15 - x makes x = 0 test the most significant bit. ORing with 0xFF808080 makes
            // even a transparent pixel opaque.
            if (watermark && x < kWatermarkWidth && y < 5 && (kWatermark[y] & (1u << (15 - x))) != 0) {
                pixel[x] |= 0xFF808080u;
            }
        }
    }
    // The surface is unlocked before the device is given it.
    res.surface->UnlockRect();
    // The hotspot comes from the cursor itself, so the click point stays where it was.
    return device->SetCursorProperties(res.info.xHotspot, res.info.yHotspot, res.surface);
}

const char* FormatLabel(D3DFORMAT format, bool withPrefix) {
    for (const FormatName& entry : kFormatNames) {
        if (entry.format == format) {
            const std::size_t prefixLength = std::strlen(kPrefix);
            // Without the prefix, the result points into the same literal: D3DFMT_DXT1 gives
            // "DXT1".
            if (!withPrefix && std::strncmp(entry.name, kPrefix, prefixLength) == 0) {
                return entry.name + prefixLength;
            }
            return entry.name;
        }
    }
    // Returned for any value not in the table, whatever withPrefix is.
    return kUnknownFormat;
}
