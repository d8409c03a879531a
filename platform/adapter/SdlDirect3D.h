#pragma once
// The Direct3D object over this machine: SDL's displays are the adapters and their display
// modes the adapter modes; the OpenGL driver in use is the HAL device, whose formats, depth and
// stencil sizes and sample counts come from the driver's capabilities. No reference or software
// device can be selected beside the driver, so only HAL is offered.
#include "platform/adapter/Direct3D.h"
#include "platform/gfx/GlCapabilities.h"

#include <string>
#include <vector>

class SdlDirect3D : public Direct3D {
public:
    /// Reads the displays and the driver's capabilities (SDL video must be initialised). On
    /// failure the object is unusable and *message says why.
    static SdlDirect3D* Create(std::string* message);

    UINT GetAdapterCount() override;
    HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags, D3DADAPTER_IDENTIFIER9* identifier) override;
    UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override;
    HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* mode) override;
    HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override;
    HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                            D3DFORMAT backBufferFormat, BOOL windowed) override;
    HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat, DWORD usage,
                              D3DRESOURCETYPE resourceType, D3DFORMAT checkFormat) override;
    HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                   D3DFORMAT renderTargetFormat, D3DFORMAT depthStencilFormat) override;
    HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat, BOOL windowed,
                                       D3DMULTISAMPLE_TYPE multisample, DWORD* qualityLevels) override;
    HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override;
    HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                         D3DPRESENT_PARAMETERS* presentParams, Direct3DDevice** device) override;

private:
    SdlDirect3D() = default;
    /// The display modes of an adapter in the order SDL lists them, the desktop mode included.
    std::vector<D3DDISPLAYMODE> ModesOf(UINT adapter) const;
    bool IsHal(UINT adapter, D3DDEVTYPE type);
    bool SupportsBackBuffer(D3DFORMAT format) const;
    bool SupportsDepthFormat(D3DFORMAT format) const;

    GlCapabilities gl;
};
