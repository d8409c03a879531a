/*
 * Implements the Direct3D adapter queries over SDL's displays and the OpenGL capabilities read
 * once in Create. Display counts, modes and the desktop mode are read from SDL on every call, so
 * display changes show up between calls; ModesOf rebuilds the mode list each time it is asked.
 * Format, depth and multisample checks compare against the stored gl capabilities, and IsHal
 * admits only D3DDEVTYPE_HAL on an existing display. Direct3DCreate9 is the entry point: it checks
 * the SDK version, builds the object through Create and logs failures to stderr.
 */
#include "platform/adapter/SdlDirect3D.h"

#include "platform/gfx/GlDevice.h"
#include "platform/gfx/PixelFormat.h"
#include "platform/window/VideoInit.h"
#include "platform/window/Window.h"

#include <SDL2/SDL.h>
#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

/// The Direct3D display format of an SDL pixel format; D3DFMT_UNKNOWN for formats no display
/// mode of ours uses.
D3DFORMAT DisplayFormatOf(Uint32 sdlFormat) {
    if (sdlFormat == SDL_PIXELFORMAT_UNKNOWN)
        return D3DFMT_UNKNOWN;
    // Tested before the bit count because this 32-bit format would otherwise map to X8R8G8B8.
    if (sdlFormat == SDL_PIXELFORMAT_ARGB2101010)
        return D3DFMT_A2R10G10B10;
    switch (SDL_BITSPERPIXEL(sdlFormat)) {
    // 24- and 32-bit SDL formats both become X8R8G8B8, so two SDL modes can yield the same
    // Direct3D mode.
    case 24:
    case 32:
        return D3DFMT_X8R8G8B8;
    case 16:
        return D3DFMT_R5G6B5;
    case 15:
        return D3DFMT_X1R5G5B5;
    default:
        return D3DFMT_UNKNOWN;
    }
}

D3DDISPLAYMODE ToDisplayMode(const SDL_DisplayMode& mode) {
    // A negative SDL refresh rate becomes 0, the unknown rate.
    return {static_cast<UINT>(mode.w), static_cast<UINT>(mode.h),
            static_cast<UINT>(std::max(mode.refresh_rate, 0)), DisplayFormatOf(mode.format)};
}

bool SameMode(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
    return a.Width == b.Width && a.Height == b.Height && a.RefreshRate == b.RefreshRate &&
           a.Format == b.Format;
}

int DepthBitsOf(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_D16:
        return 16;
    case D3DFMT_D24X8:
    case D3DFMT_D24S8:
        return 24;
    case D3DFMT_D32:
        return 32;
    default:
        // Non-depth formats also give -1, which SupportsDepthFormat rejects through depth > 0.
        return -1; // formats OpenGL cannot give exactly (D15S1, D24X4S4) are not offered
    }
}

int StencilBitsOf(D3DFORMAT format) {
    // Only D24S8 needs stencil bits; every other depth format needs none.
    return format == D3DFMT_D24S8 ? 8 : 0;
}

} // namespace

Direct3D* Direct3DCreate9(UINT sdkVersion) {
    if (sdkVersion != D3D_SDK_VERSION) {
        std::fprintf(stderr, "Direct3DCreate9: SDK version %u is not %u\n", sdkVersion, D3D_SDK_VERSION);
        return nullptr;
    }
    std::string message;
    Direct3D* direct3d = SdlDirect3D::Create(&message);
    if (!direct3d)
        std::fprintf(stderr, "Direct3DCreate9: %s\n", message.c_str());
    return direct3d;
}

SdlDirect3D* SdlDirect3D::Create(std::string* message) {
    const VideoStatus video = InitVideo();
    if (FAILED(video.result)) {
        *message = video.message;
        return nullptr;
    }
    // At least one display is needed, since adapter 0 is a display.
    if (SDL_GetNumVideoDisplays() < 1) {
        *message = std::string("no display found: ") + SDL_GetError();
        return nullptr;
    }
    auto* direct3d = new SdlDirect3D();
    // When the capabilities cannot be read, the object is released, null is returned, and message
    // holds QueryGlCapabilities' reason.
    if (FAILED(QueryGlCapabilities(&direct3d->gl, message))) {
        direct3d->Release();
        return nullptr;
    }
    return direct3d;
}

std::vector<D3DDISPLAYMODE> SdlDirect3D::ModesOf(UINT adapter) const {
    std::vector<D3DDISPLAYMODE> modes;
    // A negative count, SDL's error result, leaves the loop empty.
    const int count = SDL_GetNumDisplayModes(static_cast<int>(adapter));
    for (int index = 0; index < count; ++index) {
        SDL_DisplayMode sdlMode{};
        // A mode SDL fails to read is skipped rather than failing the whole list.
        if (SDL_GetDisplayMode(static_cast<int>(adapter), index, &sdlMode) != 0)
            continue;
        const D3DDISPLAYMODE mode = ToDisplayMode(sdlMode);
        // Zero sizes and unmapped formats are dropped, so every listed mode has a known format.
        if (mode.Width > 0 && mode.Height > 0 && mode.Format != D3DFMT_UNKNOWN)
            modes.push_back(mode);
    }
    // Some drivers (the offscreen one) list no usable mode; the desktop mode is always one.
    SDL_DisplayMode sdlDesktop{};
    if (SDL_GetDesktopDisplayMode(static_cast<int>(adapter), &sdlDesktop) == 0) {
        const D3DDISPLAYMODE desktop = ToDisplayMode(sdlDesktop);
        const bool listed = std::any_of(modes.begin(), modes.end(),
                                        [&](const D3DDISPLAYMODE& mode) { return SameMode(mode, desktop); });
        // The desktop mode is appended last only when no listed mode equals it. Refresh rate takes
        // part in the comparison, so a 59 Hz desktop beside a listed 60 Hz mode adds a further
        // entry.
        if (!listed && desktop.Format != D3DFMT_UNKNOWN)
            modes.push_back(desktop);
    }
    return modes;
}

bool SdlDirect3D::IsHal(UINT adapter, D3DDEVTYPE type) {
    // No reference or software type exists, so any other type fails every check.
    return type == D3DDEVTYPE_HAL && adapter < GetAdapterCount();
}

bool SdlDirect3D::SupportsBackBuffer(D3DFORMAT format) const {
    // Both back buffer formats need at least 8 bits in each colour channel; a 5-6-5 driver
    // supports neither.
    const bool eightBitColour = gl.redBits >= 8 && gl.greenBits >= 8 && gl.blueBits >= 8;
    if (format == D3DFMT_X8R8G8B8)
        return eightBitColour;
    if (format == D3DFMT_A8R8G8B8)
        return eightBitColour && gl.alphaBits >= 8;
    // Every other format, including R5G6B5, is refused as a back buffer.
    return false;
}

bool SdlDirect3D::SupportsDepthFormat(D3DFORMAT format) const {
    const int depth = DepthBitsOf(format);
    // With 24 depth and 8 stencil bits, D16 and D24S8 pass and D32 fails; with 24 and 0, D24X8
    // passes and D24S8 fails.
    return depth > 0 && depth <= gl.depthBits && StencilBitsOf(format) <= gl.stencilBits;
}

UINT SdlDirect3D::GetAdapterCount() {
    // SDL reports errors as negative counts; these become zero adapters.
    return static_cast<UINT>(std::max(SDL_GetNumVideoDisplays(), 0));
}

HRESULT SdlDirect3D::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier) {
    if (!identifier || adapter >= GetAdapterCount())
        return D3DERR_INVALIDCALL;
    *identifier = D3DADAPTER_IDENTIFIER9{};
    const std::string driver = gl.vendor + " OpenGL " + gl.version;
    std::strncpy(identifier->Driver, driver.c_str(), sizeof identifier->Driver - 1);
    std::strncpy(identifier->Description, gl.renderer.c_str(), sizeof identifier->Description - 1);
    const char* display = SDL_GetDisplayName(static_cast<int>(adapter));
    // DeviceName stays empty when SDL gives no display name.
    std::strncpy(identifier->DeviceName, display ? display : "", sizeof identifier->DeviceName - 1);
    return S_OK;
}

UINT SdlDirect3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format) {
    if (adapter >= GetAdapterCount())
        return 0;
    const std::vector<D3DDISPLAYMODE> modes = ModesOf(adapter);
    return static_cast<UINT>(std::count_if(
        modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& mode) { return mode.Format == format; }));
}

HRESULT SdlDirect3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* mode) {
    if (!mode || adapter >= GetAdapterCount())
        return D3DERR_INVALIDCALL;
    UINT seen = 0;
    // Uses the same format filter as GetAdapterModeCount. The list is rebuilt on each call, so a
    // mode change between calls can shift indices.
    for (const D3DDISPLAYMODE& candidate : ModesOf(adapter)) {
        if (candidate.Format != format)
            continue;
        if (seen++ == index) {
            *mode = candidate;
            return S_OK;
        }
    }
    return D3DERR_INVALIDCALL;
}

HRESULT SdlDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
    SDL_DisplayMode sdlMode{};
    if (!mode || adapter >= GetAdapterCount() ||
        SDL_GetDesktopDisplayMode(static_cast<int>(adapter), &sdlMode) != 0)
        return D3DERR_INVALIDCALL;
    *mode = ToDisplayMode(sdlMode);
    return S_OK;
}

HRESULT SdlDirect3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                     D3DFORMAT backBufferFormat, BOOL windowed) {
    // The back buffer format is checked first, for windowed and fullscreen alike.
    if (!IsHal(adapter, type) || !SupportsBackBuffer(backBufferFormat))
        return D3DERR_NOTAVAILABLE;
    if (windowed) {
        D3DDISPLAYMODE desktop{};
        // Windowed needs the adapter format to be the current desktop format.
        if (FAILED(GetAdapterDisplayMode(adapter, &desktop)) || desktop.Format != adapterFormat)
            return D3DERR_NOTAVAILABLE;
        return S_OK;
    }
    // Fullscreen needs at least one display mode in the adapter format.
    return GetAdapterModeCount(adapter, adapterFormat) > 0 ? S_OK : D3DERR_NOTAVAILABLE;
}

HRESULT SdlDirect3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage, D3DRESOURCETYPE,
                                       D3DFORMAT checkFormat) {
    if (!IsHal(adapter, type))
        return D3DERR_NOTAVAILABLE;
    if (usage & D3DUSAGE_DEPTHSTENCIL)
        return SupportsDepthFormat(checkFormat) ? S_OK : D3DERR_NOTAVAILABLE;
    if (usage & D3DUSAGE_RENDERTARGET)
        return SupportsBackBuffer(checkFormat) ? S_OK : D3DERR_NOTAVAILABLE;
    // Other usages accept any format with a positive BytesPerPixel.
    return BytesPerPixel(checkFormat) > 0 ? S_OK : D3DERR_NOTAVAILABLE;
}

HRESULT SdlDirect3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT,
                                            D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) {
    // Any supported depth format matches any supported back buffer; the adapter format is ignored.
    if (!IsHal(adapter, type) || !SupportsBackBuffer(renderTargetFormat) ||
        !SupportsDepthFormat(depthStencilFormat))
        return D3DERR_NOTAVAILABLE;
    return S_OK;
}

HRESULT SdlDirect3D::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL,
                                                D3DMULTISAMPLE_TYPE multisample, DWORD* qualityLevels) {
    if (!IsHal(adapter, type) || !(SupportsBackBuffer(surfaceFormat) || SupportsDepthFormat(surfaceFormat)))
        return D3DERR_NOTAVAILABLE;
    // The type's number is compared with the driver's sample counts: D3DMULTISAMPLE_4_SAMPLES is
    // 4.
    const bool supported = multisample == D3DMULTISAMPLE_NONE ||
                           std::find(gl.sampleCounts.begin(), gl.sampleCounts.end(),
                                     static_cast<int>(multisample)) != gl.sampleCounts.end();
    if (!supported)
        return D3DERR_NOTAVAILABLE;
    // Supported types always report one quality level.
    if (qualityLevels)
        *qualityLevels = 1;
    return S_OK;
}

HRESULT SdlDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
    if (!caps || !IsHal(adapter, type))
        return D3DERR_NOTAVAILABLE;
    FillDeviceCaps(gl, type, adapter, caps);
    return S_OK;
}

HRESULT SdlDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                  D3DPRESENT_PARAMETERS* presentParams, Direct3DDevice** device) {
    // The output pointer is checked before it is cleared, and presentParams after, so *device is
    // null on every later failure.
    if (!device)
        return D3DERR_INVALIDCALL;
    *device = nullptr;
    if (!presentParams)
        return D3DERR_INVALIDCALL;
    if (!IsHal(adapter, type))
        return D3DERR_NOTAVAILABLE;
    // The device window from the present parameters takes precedence over the focus window.
    HWND target = presentParams->hDeviceWindow ? presentParams->hDeviceWindow : focusWindow;
    if (!IsWindow(target)) {
        std::fprintf(stderr, "CreateDevice: the device window is not a live window\n");
        return D3DERR_INVALIDCALL;
    }
    std::string message;
    // A failure is logged with CreateGlDevice's message and its result returned unchanged.
    const HRESULT hr = CreateGlDevice(target->sdlWindow(), *presentParams, behaviorFlags, device, &message);
    if (FAILED(hr))
        std::fprintf(stderr, "CreateDevice: %s\n", message.c_str());
    return hr;
}
