/*
 * Builds the catalogue of adapters, device types and format combinations that Direct3D offers,
 * filtered by the catalogue's minimum-bit, windowed/fullscreen and depth settings. Populate
 * collects each adapter's accepted display modes in the allowed adapter formats. ScanDeviceTypes
 * then tries each device type. ScanFormatCombos tries each adapter format in use with each
 * back-buffer format and screen mode, and the List helpers fill in that combination's depth
 * formats, multisample types, conflicts, vertex-processing kinds and present intervals. An empty
 * entry is discarded at each level, so every kept adapter has a device and every kept device has a
 * combination.
 */
#include "shell/DeviceCatalog.h"

#include <algorithm>
#include <new>

namespace {

// Adapter formats whose display modes are enumerated; only those with at least one accepted mode
// go on to the combination scan.
constexpr D3DFORMAT AllowedAdapterFormats[] = {D3DFMT_X8R8G8B8, D3DFMT_X1R5G5B5, D3DFMT_R5G6B5,
                                               D3DFMT_A2R10G10B10};
// Back-buffer candidates, tried in this order for each adapter format in use; this also fixes the
// order of combinations within a device.
constexpr D3DFORMAT BackBufferFormats[] = {D3DFMT_A8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A2R10G10B10,
                                           D3DFMT_R5G6B5,   D3DFMT_A1R5G5B5, D3DFMT_X1R5G5B5};
// Depth/stencil candidates, kept in this order when they pass the bit minimums and the device
// checks.
constexpr D3DFORMAT DepthFormats[] = {D3DFMT_D16,   D3DFMT_D15S1,   D3DFMT_D24X8,
                                      D3DFMT_D24S8, D3DFMT_D24X4S4, D3DFMT_D32};
// Device types tried per adapter; a type whose caps query fails or that yields no combination is
// left out.
constexpr D3DDEVTYPE DeviceTypes[] = {D3DDEVTYPE_HAL, D3DDEVTYPE_SW, D3DDEVTYPE_REF};
// Candidate present intervals; ListPresentIntervals keeps the ones that the device caps and the
// screen mode allow.
constexpr UINT PresentIntervals[] = {D3DPRESENT_INTERVAL_IMMEDIATE, D3DPRESENT_INTERVAL_DEFAULT,
                                     D3DPRESENT_INTERVAL_ONE,       D3DPRESENT_INTERVAL_TWO,
                                     D3DPRESENT_INTERVAL_THREE,     D3DPRESENT_INTERVAL_FOUR};

// Bits per colour channel compared with colorBitsMin; R5G6B5 counts as 5, and unlisted formats
// give 0. For example, with colorBitsMin 8 an R5G6B5 mode gives 5 and is skipped.
UINT ColorBitsOf(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_R8G8B8:
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
        return 8;
    case D3DFMT_R5G6B5:
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
        return 5;
    case D3DFMT_A4R4G4B4:
    case D3DFMT_X4R4G4B4:
        return 4;
    case D3DFMT_R3G3B2:
    case D3DFMT_A8R3G3B2:
        return 2;
    case D3DFMT_A2B10G10R10:
    case D3DFMT_A2R10G10B10:
        return 10;
    default:
        return 0;
    }
}

// Alpha bits compared with alphaBitsMin. Among the back-buffer candidates, a minimum of 1 keeps
// A8R8G8B8, A2R10G10B10 and A1R5G5B5, a minimum of 2 drops A1R5G5B5, and 3 to 8 keep only
// A8R8G8B8.
UINT AlphaBitsOf(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
    case D3DFMT_A8R3G3B2:
        return 8;
    case D3DFMT_A1R5G5B5:
        return 1;
    case D3DFMT_A4R4G4B4:
        return 4;
    case D3DFMT_A2B10G10R10:
    case D3DFMT_A2R10G10B10:
        return 2;
    default:
        return 0;
    }
}

// Depth bits compared with depthBitsMin; D15S1 counts 15 and every 24-bit variant counts 24.
UINT DepthBitsOf(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_D16:
        return 16;
    case D3DFMT_D15S1:
        return 15;
    case D3DFMT_D24X8:
    case D3DFMT_D24S8:
    case D3DFMT_D24X4S4:
        return 24;
    case D3DFMT_D32:
        return 32;
    default:
        return 0;
    }
}

// Stencil bits compared with stencilBitsMin; formats without stencil give 0, so for example a
// minimum of 4 keeps only D24S8 and D24X4S4.
UINT StencilBitsOf(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_D15S1:
        return 1;
    case D3DFMT_D24S8:
        return 8;
    case D3DFMT_D24X4S4:
        return 4;
    default:
        return 0;
    }
}

/// Ascending by width, then height, then format, then refresh rate.
bool CompareDisplayModes(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
    if (a.Width != b.Width)
        return a.Width < b.Width;
    if (a.Height != b.Height)
        return a.Height < b.Height;
    if (a.Format != b.Format)
        return a.Format < b.Format;
    return a.RefreshRate < b.RefreshRate;
}

} // namespace

HRESULT DeviceCatalog::Populate() {
    // Without a Direct3D object nothing is cleared and E_FAIL is returned.
    if (!direct3d)
        return E_FAIL;
    // Both lists are rebuilt from scratch, so Populate can be called again.
    adapters.clear();
    adapterFormats.clear();
    try {
        adapterFormats.assign(std::begin(AllowedAdapterFormats), std::end(AllowedAdapterFormats));
        const UINT adapterCount = direct3d->GetAdapterCount();
        for (UINT ordinal = 0; ordinal < adapterCount; ++ordinal) {
            auto adapter = std::make_unique<AdapterEntry>();
            adapter->ordinal = ordinal;
            direct3d->GetAdapterIdentifier(ordinal, 0, &adapter->identifier);

            // Distinct formats of the accepted modes, in first-seen order; these, not all allowed
            // formats, drive the combination scan.
            std::vector<D3DFORMAT> formatsInUse;
            for (D3DFORMAT format : adapterFormats) {
                const UINT modeCount = direct3d->GetAdapterModeCount(ordinal, format);
                for (UINT index = 0; index < modeCount; ++index) {
                    D3DDISPLAYMODE mode{};
                    // A mode that cannot be read is skipped rather than ending the scan.
                    if (FAILED(direct3d->EnumAdapterModes(ordinal, format, index, &mode)))
                        continue;
                    // Modes below the fullscreen minimum size or colour depth are not listed, and
                    // they do not make their format count as in use.
                    if (mode.Width < fullscreenMinWidth || mode.Height < fullscreenMinHeight ||
                        ColorBitsOf(mode.Format) < colorBitsMin)
                        continue;
                    adapter->displayModes.push_back(mode);
                    if (std::find(formatsInUse.begin(), formatsInUse.end(), mode.Format) ==
                        formatsInUse.end())
                        formatsInUse.push_back(mode.Format);
                }
            }
            // After sorting with CompareDisplayModes, the narrowest modes come first and refresh
            // rates ascend within equal size and format.
            std::sort(adapter->displayModes.begin(), adapter->displayModes.end(), CompareDisplayModes);

            ScanDeviceTypes(*adapter, formatsInUse);
            // Adapters without a usable device are left out, so the ordinals stored in adapters
            // may skip numbers.
            if (!adapter->devices.empty())
                adapters.push_back(std::move(adapter));
        }
    } catch (const std::bad_alloc&) {
        // On allocation failure the partial adapter list is emptied, while adapterFormats keeps
        // the allowed list.
        adapters.clear();
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

void DeviceCatalog::ScanDeviceTypes(AdapterEntry& adapter, const std::vector<D3DFORMAT>& formatsInUse) {
    for (D3DDEVTYPE type : DeviceTypes) {
        auto device = std::make_unique<DeviceEntry>();
        device->ordinal = adapter.ordinal;
        device->deviceType = type;
        // These caps later decide the vertex-processing kinds and present intervals of every
        // combination of this type.
        if (FAILED(direct3d->GetDeviceCaps(adapter.ordinal, type, &device->caps)))
            continue;
        ScanFormatCombos(*device, formatsInUse);
        if (!device->combos.empty())
            adapter.devices.push_back(std::move(device));
    }
}

void DeviceCatalog::ScanFormatCombos(DeviceEntry& device, const std::vector<D3DFORMAT>& formatsInUse) {
    for (D3DFORMAT adapterFormat : formatsInUse) {
        for (D3DFORMAT backBufferFormat : BackBufferFormats) {
            // Checked once per back-buffer format, before any device query.
            if (AlphaBitsOf(backBufferFormat) < alphaBitsMin)
                continue;
            // Fullscreen is tried before windowed; windowedOnly drops the fullscreen pass and
            // fullscreenOnly drops the windowed one.
            for (bool windowed : {false, true}) {
                if ((!windowed && windowedOnly) || (windowed && fullscreenOnly))
                    continue;
                if (FAILED(direct3d->CheckDeviceType(device.ordinal, device.deviceType, adapterFormat,
                                                     backBufferFormat, windowed)))
                    continue;
                auto combo = std::make_unique<FormatCombo>();
                combo->ordinal = device.ordinal;
                combo->deviceType = device.deviceType;
                combo->adapterFormat = adapterFormat;
                combo->backBufferFormat = backBufferFormat;
                combo->isWindowedCombo = windowed;
                // When no depth buffer is wanted, depthFormats stays empty, and so does the
                // conflict list.
                if (wantsDepthBuffer) {
                    ListDepthFormats(*combo);
                    if (combo->depthFormats.empty())
                        continue;
                }
                ListMultisampleTypes(*combo);
                // A combination with no multisample type at all is discarded.
                if (combo->multisampleTypes.empty())
                    continue;
                // Runs only after both lists are complete, because it crosses every depth format
                // with every multisample type.
                ListDepthMultisampleConflicts(*combo);
                ListVertexProcessing(device, *combo);
                // If capsCheck vetoes every kind, the combination is dropped.
                if (combo->vertexProcessingKinds.empty())
                    continue;
                ListPresentIntervals(device, *combo);
                device.combos.push_back(std::move(combo));
            }
        }
    }
}

void DeviceCatalog::ListDepthFormats(FormatCombo& combo) {
    for (D3DFORMAT candidate : DepthFormats) {
        if (DepthBitsOf(candidate) < depthBitsMin || StencilBitsOf(candidate) < stencilBitsMin)
            continue;
        // The candidate must be usable as a depth-stencil surface with the adapter format and must
        // also match the back-buffer format.
        if (FAILED(direct3d->CheckDeviceFormat(combo.ordinal, combo.deviceType, combo.adapterFormat,
                                               D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, candidate)))
            continue;
        if (FAILED(direct3d->CheckDepthStencilMatch(combo.ordinal, combo.deviceType, combo.adapterFormat,
                                                    combo.backBufferFormat, candidate)))
            continue;
        combo.depthFormats.push_back(candidate);
    }
}

void DeviceCatalog::ListMultisampleTypes(FormatCombo& combo) {
    // Every enumerator from D3DMULTISAMPLE_NONE to D3DMULTISAMPLE_16_SAMPLES is queried;
    // multisampleTypes and multisampleQualities grow together, so equal indices describe the same
    // type.
    for (DWORD type = D3DMULTISAMPLE_NONE; type <= D3DMULTISAMPLE_16_SAMPLES; ++type) {
        const auto multisample = static_cast<D3DMULTISAMPLE_TYPE>(type);
        DWORD qualityLevels = 0;
        if (SUCCEEDED(direct3d->CheckDeviceMultiSampleType(combo.ordinal, combo.deviceType,
                                                           combo.backBufferFormat, combo.isWindowedCombo,
                                                           multisample, &qualityLevels))) {
            combo.multisampleTypes.push_back(multisample);
            combo.multisampleQualities.push_back(qualityLevels);
        }
    }
}

void DeviceCatalog::ListDepthMultisampleConflicts(FormatCombo& combo) {
    for (D3DFORMAT depthFormat : combo.depthFormats) {
        for (D3DMULTISAMPLE_TYPE multisample : combo.multisampleTypes) {
            // A pair is recorded when the depth format cannot use that multisample type; no
            // quality count is requested here.
            if (FAILED(direct3d->CheckDeviceMultiSampleType(combo.ordinal, combo.deviceType, depthFormat,
                                                            combo.isWindowedCombo, multisample, nullptr)))
                combo.conflicts.push_back({depthFormat, multisample});
        }
    }
}

void DeviceCatalog::ListVertexProcessing(const DeviceEntry& device, FormatCombo& combo) {
    const D3DCAPS9& caps = device.caps;
    // With no capsCheck every kind passes; otherwise the callback decides each kind with this
    // combination's back-buffer format.
    auto accepts = [&](VertexProcessing kind) {
        return !capsCheck || capsCheck(&caps, kind, combo.backBufferFormat);
    };
    // Kinds are listed as pure hardware, hardware, mixed, then software. The first three need
    // hardware transform and lighting; pure also needs the pure-device cap, and mixed needs
    // wantsMixedVP.
    if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) {
        if ((caps.DevCaps & D3DDEVCAPS_PUREDEVICE) && accepts(VertexProcessing::PureHardware))
            combo.vertexProcessingKinds.push_back(VertexProcessing::PureHardware);
        if (accepts(VertexProcessing::Hardware))
            combo.vertexProcessingKinds.push_back(VertexProcessing::Hardware);
        if (wantsMixedVP && accepts(VertexProcessing::Mixed))
            combo.vertexProcessingKinds.push_back(VertexProcessing::Mixed);
    }
    // Software vertex processing is offered regardless of the hardware caps, subject only to
    // capsCheck.
    if (accepts(VertexProcessing::Software))
        combo.vertexProcessingKinds.push_back(VertexProcessing::Software);
}

void DeviceCatalog::ListPresentIntervals(const DeviceEntry& device, FormatCombo& combo) {
    for (UINT interval : PresentIntervals) {
        const bool multiFrame = interval == D3DPRESENT_INTERVAL_TWO ||
                                interval == D3DPRESENT_INTERVAL_THREE || interval == D3DPRESENT_INTERVAL_FOUR;
        // Windowed combinations never get the two-, three- or four-frame intervals.
        if (combo.isWindowedCombo && multiFrame)
            continue;
        // DEFAULT is always kept; any other interval needs its bit in the device's
        // PresentationIntervals.
        if (interval == D3DPRESENT_INTERVAL_DEFAULT || (device.caps.PresentationIntervals & interval))
            combo.presentIntervals.push_back(interval);
    }
}
