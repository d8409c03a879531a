#pragma once
// The Direct3D object: what the display adapters can do (display modes, formats, device types
// and capabilities) and the creation of devices on a window. Reference counted like the other
// device objects: the creator holds one reference and gives it back with Release.
#include "platform/gfx/D3DTypes.h"

class Direct3DDevice;

/// The version Direct3DCreate9 expects.
constexpr UINT D3D_SDK_VERSION = 31;

/// Adapters, display modes and device creation (the IDirect3D9 of our platform).
class Direct3D {
public:
    Direct3D(const Direct3D&) = delete;
    Direct3D& operator=(const Direct3D&) = delete;

    /// Adds a reference; returns the new count.
    ULONG AddRef();
    /// Drops a reference and deletes the object at zero; returns the new count.
    ULONG Release();

    /// Number of display adapters (displays).
    virtual UINT GetAdapterCount() = 0;
    /// Driver name and description of an adapter; D3DERR_INVALIDCALL for a bad ordinal or null.
    virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) = 0;
    /// Number of display modes of the adapter in a format (0 for an unknown adapter or format).
    virtual UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) = 0;
    /// The index-th display mode in a format; D3DERR_INVALIDCALL when out of range.
    virtual HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* mode) = 0;
    /// The adapter's current (desktop) display mode.
    virtual HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) = 0;
    /// Whether a device type can present a back-buffer format on a display format, windowed or not;
    /// D3DERR_NOTAVAILABLE when it cannot.
    virtual HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                    D3DFORMAT backBufferFormat, BOOL windowed) = 0;
    /// Whether a resource of a format and usage can be created; D3DERR_NOTAVAILABLE when not.
    virtual HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                                      D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) = 0;
    /// Whether a depth/stencil format works with a render-target format; D3DERR_NOTAVAILABLE when not.
    virtual HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                           D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) = 0;
    /// Whether a surface format supports a multisample type; qualityLevels (may be null) receives
    /// the number of quality levels. D3DERR_NOTAVAILABLE when not supported.
    virtual HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat,
                                               BOOL windowed, D3DMULTISAMPLE_TYPE multisample,
                                               DWORD* qualityLevels) = 0;
    /// Capabilities of a device type on an adapter; D3DERR_NOTAVAILABLE for a type not offered.
    virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) = 0;
    /// Creates a device presenting into the window of presentParams (focusWindow when that is null).
    /// On success *device holds one reference for the caller; on failure it is null.
    virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                 D3DPRESENT_PARAMETERS* presentParams, Direct3DDevice** device) = 0;

protected:
    Direct3D() = default;
    virtual ~Direct3D() = default;

private:
    ULONG references = 1;
};

/// Creates the Direct3D object over SDL's displays and the OpenGL driver (one reference for the
/// caller), or returns null when the SDK version is not D3D_SDK_VERSION or no display can be
/// opened (the reason goes to standard error).
Direct3D* Direct3DCreate9(UINT sdkVersion);
