#pragma once
// Every fixed-function state of a device, with the documented defaults of a freshly created or
// reset Direct3D 9 device.
#include "platform/gfx/D3DTypes.h"

#include <vector>

class Direct3DTexture;
class Direct3DVertexBuffer;
class Direct3DIndexBuffer;

/// Transform slots: view, projection, eight texture matrices and 256 world matrices.
constexpr DWORD kWorldMatrixCount = 256;

struct LightSlot {
    D3DLIGHT9 light;      ///< as last set, or the default light
    bool enabled = false; ///< turned on with LightEnable
    bool defined = false; ///< set with SetLight or given the default light by LightEnable
};

struct DeviceState {
    DWORD renderStates[D3DRS_COUNT] = {};
    DWORD stageStates[D3DMAX_TEXTURE_STAGES][D3DTSS_COUNT] = {};
    DWORD samplerStates[D3DMAX_TEXTURE_STAGES][D3DSAMP_COUNT] = {};
    D3DMATRIX view;
    D3DMATRIX projection;
    D3DMATRIX textureMatrices[D3DMAX_TEXTURE_STAGES];
    D3DMATRIX world[kWorldMatrixCount]; ///< world[n] is D3DTS_WORLDMATRIX(n)
    D3DMATERIAL9 material;
    std::vector<LightSlot> lights; ///< grows to the highest index set or enabled
    D3DVIEWPORT9 viewport;
    DWORD fvf = 0;
    // Bound objects; the owner of the state holds one reference on each non-null pointer.
    Direct3DTexture* textures[D3DMAX_TEXTURE_STAGES] = {};
    Direct3DVertexBuffer* streamSource = nullptr;
    UINT streamOffset = 0; ///< bytes
    UINT streamStride = 0; ///< bytes
    Direct3DIndexBuffer* indices = nullptr;

    /// Default values; the viewport covers a back buffer of the given size; Z is enabled when the
    /// device has a depth buffer. Bound objects are not touched.
    void SetDefaults(UINT backBufferWidth, UINT backBufferHeight, bool depthBuffer);
    /// Drops the references on the bound objects and unbinds them.
    void ReleaseBoundObjects();
    /// The matrix of a transform slot, or null for a slot that does not exist.
    D3DMATRIX* Transform(D3DTRANSFORMSTATETYPE slot);
    const D3DMATRIX* Transform(D3DTRANSFORMSTATETYPE slot) const {
        return const_cast<DeviceState*>(this)->Transform(slot);
    }
    /// The light a slot gets when enabled before ever being set: white, directional, along +z.
    static D3DLIGHT9 DefaultLight();
};
