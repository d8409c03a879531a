/*
 * Answers the Direct3D adapter queries from the public adapters vector instead of the machine.
 * Each device-level check looks up the scripted device type through FindType and tests the formats
 * listed there; an unknown adapter or type gives D3DERR_NOTAVAILABLE. CreateDevice records every
 * call in createCalls before checking anything, then returns the scripted createResult or hands
 * the recorded call and its caps to the factory. Every method reads adapters afresh, so a test can
 * change the machine between calls.
 */
#include "platform/adapter/ScriptedDirect3D.h"

#include "platform/gfx/RecordingDevice.h"

#include <algorithm>
#include <cstring>

namespace {

template <typename T>
bool Contains(const std::vector<T>& items, const T& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

bool HasPair(const std::vector<ScriptedFormatPair>& pairs, D3DFORMAT adapterFormat,
             D3DFORMAT backBufferFormat) {
    // Both formats must match the same entry; the order of the list does not matter.
    return std::any_of(pairs.begin(), pairs.end(), [&](const ScriptedFormatPair& pair) {
        return pair.adapterFormat == adapterFormat && pair.backBufferFormat == backBufferFormat;
    });
}

// Only these six formats count as depth here, so depthFormatsWithoutMultisample has no effect on
// lockable or floating-point depth formats.
bool IsDepthFormat(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D15S1:
    case D3DFMT_D24X8:
    case D3DFMT_D24S8:
    case D3DFMT_D24X4S4:
    case D3DFMT_D32:
        return true;
    default:
        return false;
    }
}

// Default factory: a RecordingDevice built from the recorded present parameters and given the caps
// CreateDevice looked up.
HRESULT MakeRecordingDevice(const ScriptedCreateCall& call, const D3DCAPS9& caps, Direct3DDevice** device) {
    auto* recording = new RecordingDevice(call.presentParams);
    recording->SetCaps(caps);
    *device = recording;
    return S_OK;
}

} // namespace

// An empty factory is replaced here, so CreateDevice always has a callable factory.
ScriptedDirect3D::ScriptedDirect3D(std::vector<ScriptedAdapter> machine, ScriptedDeviceFactory deviceFactory)
    : adapters(std::move(machine)), factory(deviceFactory ? std::move(deviceFactory) : MakeRecordingDevice) {}

ScriptedDeviceType ScriptedDirect3D::TypicalHal() {
    ScriptedDeviceType hal;
    hal.type = D3DDEVTYPE_HAL;
    hal.caps.DevCaps = D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION;
    hal.caps.PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
    hal.fullscreenPairs = {{D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8}, {D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8}};
    // A copy of the vector, so a test may later edit one list without changing the other.
    hal.windowedPairs = hal.fullscreenPairs;
    hal.depthFormats = {D3DFMT_D16, D3DFMT_D24S8};
    return hal;
}

ScriptedDeviceType ScriptedDirect3D::TypicalReference() {
    // Starts from TypicalHal, so formats, depth formats and present intervals match it; clearing
    // DevCaps removes both hardware bits.
    ScriptedDeviceType reference = TypicalHal();
    reference.type = D3DDEVTYPE_REF;
    reference.caps.DevCaps = 0;
    return reference;
}

// The first entry of the given type wins if an adapter lists a type twice. The pointer points into
// adapters and stays valid only while the test leaves those vectors unchanged.
const ScriptedDeviceType* ScriptedDirect3D::FindType(UINT adapter, D3DDEVTYPE type) const {
    if (adapter >= adapters.size())
        return nullptr;
    for (const ScriptedDeviceType& deviceType : adapters[adapter].deviceTypes) {
        if (deviceType.type == type)
            return &deviceType;
    }
    return nullptr;
}

UINT ScriptedDirect3D::GetAdapterCount() {
    return static_cast<UINT>(adapters.size());
}

HRESULT ScriptedDirect3D::GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* identifier) {
    if (adapter >= adapters.size() || !identifier)
        return D3DERR_INVALIDCALL;
    *identifier = D3DADAPTER_IDENTIFIER9{};
    // The structure was zeroed and at most size - 1 bytes are copied, so a long description is cut
    // and still ends in a zero.
    std::strncpy(identifier->Description, adapters[adapter].description.c_str(),
                 sizeof identifier->Description - 1);
    std::strncpy(identifier->Driver, "scripted", sizeof identifier->Driver - 1);
    return S_OK;
}

UINT ScriptedDirect3D::GetAdapterModeCount(UINT adapter, D3DFORMAT format) {
    if (adapter >= adapters.size())
        return 0;
    const auto& modes = adapters[adapter].modes;
    // Counts only the modes of the asked format, which is the range EnumAdapterModes indexes.
    return static_cast<UINT>(std::count_if(
        modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& mode) { return mode.Format == format; }));
}

HRESULT ScriptedDirect3D::EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT index, D3DDISPLAYMODE* mode) {
    if (adapter >= adapters.size() || !mode)
        return D3DERR_INVALIDCALL;
    UINT seen = 0;
    for (const D3DDISPLAYMODE& candidate : adapters[adapter].modes) {
        if (candidate.Format != format)
            continue;
        // The index counts matching modes only: with modes X8R8G8B8 A, R5G6B5 B, X8R8G8B8 C, index
        // 1 for X8R8G8B8 gives C.
        if (seen++ == index) {
            *mode = candidate;
            return S_OK;
        }
    }
    // The index is at or past the count of matching modes.
    return D3DERR_INVALIDCALL;
}

HRESULT ScriptedDirect3D::GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) {
    if (adapter >= adapters.size() || !mode)
        return D3DERR_INVALIDCALL;
    *mode = adapters[adapter].desktop;
    return S_OK;
}

HRESULT ScriptedDirect3D::CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                          D3DFORMAT backBufferFormat, BOOL windowed) {
    const ScriptedDeviceType* deviceType = FindType(adapter, type);
    if (!deviceType)
        return D3DERR_NOTAVAILABLE;
    // A windowed check also fails when the adapter format is not the current desktop format, even
    // if the pair is listed.
    if (windowed) {
        if (adapterFormat != adapters[adapter].desktop.Format ||
            !HasPair(deviceType->windowedPairs, adapterFormat, backBufferFormat))
            return D3DERR_NOTAVAILABLE;
        return S_OK;
    }
    return HasPair(deviceType->fullscreenPairs, adapterFormat, backBufferFormat) ? S_OK : D3DERR_NOTAVAILABLE;
}

HRESULT ScriptedDirect3D::CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT, DWORD usage,
                                            D3DRESOURCETYPE, D3DFORMAT checkFormat) {
    const ScriptedDeviceType* deviceType = FindType(adapter, type);
    if (!deviceType)
        return D3DERR_NOTAVAILABLE;
    // Any usage without the depth-stencil bit is accepted for any format; the adapter format and
    // resource type are ignored.
    if (usage & D3DUSAGE_DEPTHSTENCIL)
        return Contains(deviceType->depthFormats, checkFormat) ? S_OK : D3DERR_NOTAVAILABLE;
    return S_OK;
}

HRESULT ScriptedDirect3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT,
                                                 D3DFORMAT depthStencilFormat) {
    const ScriptedDeviceType* deviceType = FindType(adapter, type);
    if (!deviceType)
        return D3DERR_NOTAVAILABLE;
    // The render target format is ignored: a listed depth format matches every back buffer.
    return Contains(deviceType->depthFormats, depthStencilFormat) ? S_OK : D3DERR_NOTAVAILABLE;
}

HRESULT ScriptedDirect3D::CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT surfaceFormat,
                                                     BOOL, D3DMULTISAMPLE_TYPE multisample,
                                                     DWORD* qualityLevels) {
    const ScriptedDeviceType* deviceType = FindType(adapter, type);
    if (!deviceType)
        return D3DERR_NOTAVAILABLE;
    DWORD levels = 0;
    // No multisampling is always supported, with one quality level, even when multisamples is
    // empty.
    if (multisample == D3DMULTISAMPLE_NONE) {
        levels = 1;
    } else {
        if (IsDepthFormat(surfaceFormat) &&
            Contains(deviceType->depthFormatsWithoutMultisample, surfaceFormat))
            return D3DERR_NOTAVAILABLE;
        const auto found =
            std::find_if(deviceType->multisamples.begin(), deviceType->multisamples.end(),
                         [&](const ScriptedMultisample& supported) { return supported.type == multisample; });
        if (found == deviceType->multisamples.end())
            return D3DERR_NOTAVAILABLE;
        // The scripted count is handed out as it is, zero included.
        levels = found->qualityLevels;
    }
    if (qualityLevels)
        *qualityLevels = levels;
    return S_OK;
}

HRESULT ScriptedDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) {
    const ScriptedDeviceType* deviceType = FindType(adapter, type);
    if (!deviceType || !caps)
        return D3DERR_NOTAVAILABLE;
    *caps = deviceType->caps;
    // These two fields are overwritten, so the caller sees the adapter and type it asked for
    // whatever the script holds.
    caps->DeviceType = type;
    caps->AdapterOrdinal = adapter;
    return S_OK;
}

HRESULT ScriptedDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviorFlags,
                                       D3DPRESENT_PARAMETERS* presentParams, Direct3DDevice** device) {
    if (!device || !presentParams)
        return D3DERR_INVALIDCALL;
    *device = nullptr;
    // Recorded before any check, so rejected calls also appear in CreateCalls.
    createCalls.push_back({adapter, type, focusWindow, behaviorFlags, *presentParams});
    D3DCAPS9 caps{};
    if (FAILED(GetDeviceCaps(adapter, type, &caps)))
        return D3DERR_NOTAVAILABLE;
    // FindType cannot be null here, because GetDeviceCaps just found the same adapter and type.
    const HRESULT scripted = FindType(adapter, type)->createResult;
    if (FAILED(scripted))
        return scripted;
    // The factory receives the stored copy of the present parameters, not the caller's structure.
    return factory(createCalls.back(), caps, device);
}
