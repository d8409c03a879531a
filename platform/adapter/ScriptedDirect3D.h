#pragma once
// A Direct3D object that answers from a script instead of the machine, so that tests can
// reproduce any machine: its adapters and desktop modes, display modes, device types with their
// capabilities, format pairings, depth and multisample support, and the outcome of CreateDevice.
#include "platform/adapter/Direct3D.h"

#include <functional>
#include <string>
#include <vector>

/// An adapter format and a back-buffer format a device type can present with.
struct ScriptedFormatPair {
    D3DFORMAT adapterFormat;
    D3DFORMAT backBufferFormat;
};

/// A multisample type a device type supports, with its number of quality levels.
struct ScriptedMultisample {
    D3DMULTISAMPLE_TYPE type;
    DWORD qualityLevels;
};

/// One device type of a scripted adapter.
struct ScriptedDeviceType {
    D3DDEVTYPE type = D3DDEVTYPE_HAL;
    D3DCAPS9 caps{}; ///< DeviceType and AdapterOrdinal are filled in
    std::vector<ScriptedFormatPair> fullscreenPairs;
    std::vector<ScriptedFormatPair> windowedPairs; ///< usable only while the adapter format is the desktop's
    std::vector<D3DFORMAT> depthFormats;           ///< matching every back-buffer format
    std::vector<ScriptedMultisample> multisamples; ///< beyond D3DMULTISAMPLE_NONE, always supported
    std::vector<D3DFORMAT> depthFormatsWithoutMultisample; ///< depth formats that only work unsampled
    HRESULT createResult = S_OK;                           ///< result of CreateDevice for this type
};

/// One scripted adapter (display).
struct ScriptedAdapter {
    std::string description = "Scripted adapter";
    D3DDISPLAYMODE desktop{1024, 768, 60, D3DFMT_X8R8G8B8};
    std::vector<D3DDISPLAYMODE> modes; ///< in enumeration order, all formats
    std::vector<ScriptedDeviceType> deviceTypes;
};

/// A CreateDevice call as the scripted object received it.
struct ScriptedCreateCall {
    UINT adapter;
    D3DDEVTYPE type;
    HWND focusWindow;
    DWORD behaviorFlags;
    D3DPRESENT_PARAMETERS presentParams;
};

/// Makes the device a successful CreateDevice hands out; *device receives one reference.
using ScriptedDeviceFactory =
    std::function<HRESULT(const ScriptedCreateCall& call, const D3DCAPS9& caps, Direct3DDevice** device)>;

/// The scripted Direct3D object.
class ScriptedDirect3D : public Direct3D {
public:
    /// Takes the machine to answer for; devices come from factory (a RecordingDevice when empty).
    explicit ScriptedDirect3D(std::vector<ScriptedAdapter> adapters, ScriptedDeviceFactory factory = {});

    /// A HAL device type with hardware transform and lighting that presents X8R8G8B8 and
    /// A8R8G8B8 back buffers on an X8R8G8B8 display, windowed and fullscreen, with D16 and D24S8
    /// depth formats, the present intervals DEFAULT, ONE and IMMEDIATE, and no multisampling.
    static ScriptedDeviceType TypicalHal();
    /// The same device type as a reference (software) rasterizer without hardware transform.
    static ScriptedDeviceType TypicalReference();

    /// Every CreateDevice call so far, in order.
    const std::vector<ScriptedCreateCall>& CreateCalls() const { return createCalls; }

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

    /// The machine; tests may change it between calls (a desktop mode that changes, ...).
    std::vector<ScriptedAdapter> adapters;

private:
    const ScriptedDeviceType* FindType(UINT adapter, D3DDEVTYPE type) const;

    ScriptedDeviceFactory factory;
    std::vector<ScriptedCreateCall> createCalls;
};
