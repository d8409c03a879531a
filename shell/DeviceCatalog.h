#pragma once
// What every display adapter can do, asked once at start-up: display modes, device types and,
// per device type, every usable pairing of adapter and back-buffer format with the depth
// formats, multisample types, vertex processing kinds and present intervals that work with it.
// The catalogue owns every record; DeviceChoice and the settings dialog keep pointers into it,
// valid until the catalogue is destroyed.
#include "platform/adapter/Direct3D.h"
#include "shell/VertexProcessing.h"

#include <memory>
#include <vector>

/// Asks whether a combination may use a kind of vertex processing (the application's veto).
using CapsCheckFunction = bool (*)(const D3DCAPS9* caps, VertexProcessing kind, D3DFORMAT backBufferFormat);

/// A depth/stencil format and a multisample type that cannot be used together.
struct DepthMultisampleConflict {
    D3DFORMAT depthFormat;
    D3DMULTISAMPLE_TYPE multisampleType;
};

/// One usable pairing of adapter format and back-buffer format, windowed or fullscreen.
struct FormatCombo {
    UINT ordinal = 0; ///< adapter ordinal
    D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
    D3DFORMAT adapterFormat = D3DFMT_UNKNOWN;
    D3DFORMAT backBufferFormat = D3DFMT_UNKNOWN;
    bool isWindowedCombo = false;
    std::vector<D3DFORMAT> depthFormats;                 ///< smallest acceptable first
    std::vector<D3DMULTISAMPLE_TYPE> multisampleTypes;   ///< in increasing type order
    std::vector<DWORD> multisampleQualities;             ///< quality levels of the type at the same index
    std::vector<DepthMultisampleConflict> conflicts;     ///< pairs that cannot be combined
    std::vector<VertexProcessing> vertexProcessingKinds; ///< best first
    std::vector<UINT> presentIntervals;                  ///< D3DPRESENT_INTERVAL_* in candidate order
};

/// One device type of an adapter with its capabilities and combinations.
struct DeviceEntry {
    UINT ordinal = 0; ///< adapter ordinal
    D3DDEVTYPE deviceType = D3DDEVTYPE_HAL;
    D3DCAPS9 caps{};
    std::vector<std::unique_ptr<FormatCombo>> combos;
};

/// One display adapter: identifier, kept display modes (sorted) and usable device types.
struct AdapterEntry {
    UINT ordinal = 0;
    D3DADAPTER_IDENTIFIER9 identifier{};      ///< Description is the adapter's display name
    std::vector<D3DDISPLAYMODE> displayModes; ///< ascending by width, height, format, refresh rate
    std::vector<std::unique_ptr<DeviceEntry>> devices;
};

/// The catalogue of adapters, device types and format combinations.
class DeviceCatalog {
public:
    Direct3D* direct3d = nullptr;                        ///< set before Populate; not owned
    std::vector<std::unique_ptr<AdapterEntry>> adapters; ///< adapters with at least one device type
    CapsCheckFunction capsCheck = nullptr;               ///< null accepts every kind
    UINT fullscreenMinWidth = 640;                       ///< smallest display-mode width kept
    UINT fullscreenMinHeight = 480;                      ///< smallest display-mode height kept
    UINT colorBitsMin = 5;                 ///< least bits per colour channel of a display mode's format
    UINT alphaBitsMin = 0;                 ///< least alpha bits of a back-buffer format
    UINT depthBitsMin = 15;                ///< least depth bits of a depth/stencil format
    UINT stencilBitsMin = 0;               ///< least stencil bits
    bool wantsDepthBuffer = false;         ///< combinations need a depth/stencil format
    bool wantsMixedVP = false;             ///< offer mixed vertex processing
    bool windowedOnly = false;             ///< drop fullscreen combinations
    bool fullscreenOnly = false;           ///< drop windowed combinations
    std::vector<D3DFORMAT> adapterFormats; ///< allowed display-mode formats, filled by Populate

    /// Fills the catalogue from direct3d (emptied first). E_FAIL without a Direct3D object,
    /// E_OUTOFMEMORY when a record cannot be allocated; failed queries only drop their item.
    HRESULT Populate();

private:
    void ScanDeviceTypes(AdapterEntry& adapter, const std::vector<D3DFORMAT>& formatsInUse);
    void ScanFormatCombos(DeviceEntry& device, const std::vector<D3DFORMAT>& formatsInUse);
    void ListDepthFormats(FormatCombo& combo);
    void ListMultisampleTypes(FormatCombo& combo);
    void ListDepthMultisampleConflicts(FormatCombo& combo);
    void ListVertexProcessing(const DeviceEntry& device, FormatCombo& combo);
    void ListPresentIntervals(const DeviceEntry& device, FormatCombo& combo);
};
