#pragma once
// The current choice of device settings: a windowed half and a fullscreen half, of which
// isWindowed selects the current one. A plain record, copied whole between the shell and the
// settings dialog; the pointers refer into the DeviceCatalog, which owns the records.
#include "shell/DeviceCatalog.h"

/// Windowed and fullscreen device settings, with accessors for the current half.
struct DeviceChoice {
    bool isWindowed; ///< which half is current
    AdapterEntry* windowedAdapter;
    DeviceEntry* windowedDevice;
    FormatCombo* windowedCombo;
    D3DDISPLAYMODE windowedMode; ///< the adapter's desktop mode
    D3DFORMAT windowedDepthFormat;
    D3DMULTISAMPLE_TYPE windowedMultisample;
    DWORD windowedMultisampleQuality;
    VertexProcessing windowedVertexProcessing;
    UINT windowedPresentInterval; ///< D3DPRESENT_INTERVAL_*
    int windowedWidth;            ///< client width when the windowed half was picked
    int windowedHeight;           ///< client height when the windowed half was picked
    AdapterEntry* fullscreenAdapter;
    DeviceEntry* fullscreenDevice;
    FormatCombo* fullscreenCombo;
    D3DDISPLAYMODE fullscreenMode;
    D3DFORMAT fullscreenDepthFormat;
    D3DMULTISAMPLE_TYPE fullscreenMultisample;
    DWORD fullscreenMultisampleQuality;
    VertexProcessing fullscreenVertexProcessing;
    UINT fullscreenPresentInterval;

    AdapterEntry* CurrentAdapter() const { return isWindowed ? windowedAdapter : fullscreenAdapter; }
    DeviceEntry* CurrentDevice() const { return isWindowed ? windowedDevice : fullscreenDevice; }
    FormatCombo* CurrentCombo() const { return isWindowed ? windowedCombo : fullscreenCombo; }
    /// A copy of the current display mode.
    D3DDISPLAYMODE CurrentDisplayMode() const { return isWindowed ? windowedMode : fullscreenMode; }
    D3DFORMAT CurrentDepthFormat() const { return isWindowed ? windowedDepthFormat : fullscreenDepthFormat; }
    D3DMULTISAMPLE_TYPE CurrentMultisample() const {
        return isWindowed ? windowedMultisample : fullscreenMultisample;
    }
    DWORD CurrentMultisampleQuality() const {
        return isWindowed ? windowedMultisampleQuality : fullscreenMultisampleQuality;
    }
    VertexProcessing CurrentVertexProcessing() const {
        return isWindowed ? windowedVertexProcessing : fullscreenVertexProcessing;
    }
    UINT CurrentPresentInterval() const {
        return isWindowed ? windowedPresentInterval : fullscreenPresentInterval;
    }
    /// Adapter ordinal of the current combination (0 when there is none).
    UINT CurrentOrdinal() const { return CurrentCombo() ? CurrentCombo()->ordinal : 0; }
    /// Device type of the current combination (HAL when there is none).
    D3DDEVTYPE CurrentDeviceType() const {
        return CurrentCombo() ? CurrentCombo()->deviceType : D3DDEVTYPE_HAL;
    }
};
