/*
 * Implements the fixed-function state store behind the device interface. Each setter validates its
 * arguments, writes into Target(), then records the key through Note. Target() is the block being
 * recorded while BeginStateBlock is open and the device's own state otherwise. Getters always read
 * the device's own state, so values set during recording are not visible through them. Bound
 * textures and buffers are held through AssignRef with one reference per slot, and ReleaseBindings
 * drops those references.
 */
#include "platform/gfx/StateTrackingDevice.h"

#include "platform/gfx/StateBlock.h"

namespace {

/// Light slots a device accepts (any may be set; GL enables at most 8 at once).
constexpr DWORD kMaxLightIndex = 4096;

} // namespace

// The state starts from defaults with a zero-size back buffer until ResetState supplies the real
// size.
StateTrackingDevice::StateTrackingDevice() {
    state.SetDefaults(0, 0, false);
}

StateTrackingDevice::~StateTrackingDevice() {
    ReleaseBindings();
}

DeviceState& StateTrackingDevice::Target() {
    return recording != nullptr ? recording->Values() : state;
}

// Outside recording, setters only store the value and no key is kept.
void StateTrackingDevice::Note(StateKind kind, DWORD a, DWORD b) {
    if (recording != nullptr) {
        recording->Add({kind, a, b});
    }
}

// Bindings are released first, while the old pointers are still in place to be released.
void StateTrackingDevice::ResetState(UINT backBufferWidth, UINT backBufferHeight, bool depthBuffer) {
    ReleaseBindings();
    state.SetDefaults(backBufferWidth, backBufferHeight, depthBuffer);
}

// The recording pointer is cleared before the block's Release, so the device never points at a
// block that the release may delete.
void StateTrackingDevice::ReleaseBindings() {
    if (recording != nullptr) {
        StateBlock* block = recording;
        recording = nullptr;
        block->Release();
    }
    state.ReleaseBoundObjects();
}

// The casts give AssignRef's second argument the slot's pointer type; a bare nullptr could not be
// used to deduce T.
void StateTrackingDevice::UnbindStreams() {
    AssignRef(state.streamSource, static_cast<Direct3DVertexBuffer*>(nullptr));
    AssignRef(state.indices, static_cast<Direct3DIndexBuffer*>(nullptr));
    state.streamOffset = 0;
    state.streamStride = 0;
}

// A slot the state cannot hold gives a null target and is rejected before anything is written or
// noted.
HRESULT StateTrackingDevice::SetTransform(D3DTRANSFORMSTATETYPE slot, const D3DMATRIX* matrix) {
    D3DMATRIX* target = Target().Transform(slot);
    if (target == nullptr || matrix == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *target = *matrix;
    Note(StateKind::Transform, slot);
    return S_OK;
}

HRESULT StateTrackingDevice::GetTransform(D3DTRANSFORMSTATETYPE slot, D3DMATRIX* matrix) {
    const D3DMATRIX* source = state.Transform(slot);
    if (source == nullptr || matrix == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *matrix = *source;
    return S_OK;
}

// The product is matrix times the current matrix (matrix on the left). The current matrix is read
// from the device's own state even while recording, and the product is stored through this class's
// SetTransform, not through any override.
HRESULT StateTrackingDevice::MultiplyTransform(D3DTRANSFORMSTATETYPE slot, const D3DMATRIX* matrix) {
    const D3DMATRIX* current = state.Transform(slot);
    if (current == nullptr || matrix == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    D3DMATRIX product;
    D3DXMatrixMultiply(&product, matrix, current);
    return StateTrackingDevice::SetTransform(slot, &product);
}

// For example, with an 800 by 600 back buffer, X = 100 with Width = 700 fits exactly, Width = 701
// is rejected, and a zero width or height is always rejected.
HRESULT StateTrackingDevice::SetViewport(const D3DVIEWPORT9* viewport) {
    if (viewport == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    UINT width = 0;
    UINT height = 0;
    BackBufferSize(&width, &height);
    if (viewport->Width == 0 || viewport->Height == 0 || viewport->X + viewport->Width > width ||
        viewport->Y + viewport->Height > height) {
        return D3DERR_INVALIDCALL;
    }
    Target().viewport = *viewport;
    Note(StateKind::Viewport);
    return S_OK;
}

HRESULT StateTrackingDevice::GetViewport(D3DVIEWPORT9* viewport) {
    if (viewport == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *viewport = state.viewport;
    return S_OK;
}

HRESULT StateTrackingDevice::SetMaterial(const D3DMATERIAL9* material) {
    if (material == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    Target().material = *material;
    Note(StateKind::Material);
    return S_OK;
}

HRESULT StateTrackingDevice::GetMaterial(D3DMATERIAL9* material) {
    if (material == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *material = state.material;
    return S_OK;
}

// Types outside D3DLIGHT_POINT to D3DLIGHT_DIRECTIONAL are rejected. Setting index 5 on a list of
// 2 slots grows it to 6, and slots 2 to 4 stay as resize value-initialized them.
HRESULT StateTrackingDevice::SetLight(DWORD index, const D3DLIGHT9* light) {
    if (light == nullptr || index >= kMaxLightIndex || light->Type < D3DLIGHT_POINT ||
        light->Type > D3DLIGHT_DIRECTIONAL) {
        return D3DERR_INVALIDCALL;
    }
    std::vector<LightSlot>& lights = Target().lights;
    if (lights.size() <= index) {
        lights.resize(index + 1);
    }
    lights[index].light = *light;
    lights[index].defined = true;
    Note(StateKind::Light, index);
    return S_OK;
}

HRESULT StateTrackingDevice::GetLight(DWORD index, D3DLIGHT9* light) {
    if (light == nullptr || index >= state.lights.size() || !state.lights[index].defined) {
        return D3DERR_INVALIDCALL;
    }
    *light = state.lights[index].light;
    return S_OK;
}

// Enabling or disabling a slot that was never set defines it with DeviceState::DefaultLight and
// notes a Light key ahead of the LightEnable key, so a recorded block replays the light before its
// enable.
HRESULT StateTrackingDevice::LightEnable(DWORD index, BOOL enable) {
    if (index >= kMaxLightIndex) {
        return D3DERR_INVALIDCALL;
    }
    std::vector<LightSlot>& lights = Target().lights;
    if (lights.size() <= index) {
        lights.resize(index + 1);
    }
    if (!lights[index].defined) {
        lights[index].light = DeviceState::DefaultLight();
        lights[index].defined = true;
        Note(StateKind::Light, index);
    }
    lights[index].enabled = enable != FALSE;
    Note(StateKind::LightEnable, index);
    return S_OK;
}

// An undefined slot is an error here rather than reading as FALSE.
HRESULT StateTrackingDevice::GetLightEnable(DWORD index, BOOL* enable) {
    if (enable == nullptr || index >= state.lights.size() || !state.lights[index].defined) {
        return D3DERR_INVALIDCALL;
    }
    *enable = state.lights[index].enabled ? TRUE : FALSE;
    return S_OK;
}

// rs indexes renderStates directly, so the D3DRS_COUNT bound is what keeps the write in range.
HRESULT StateTrackingDevice::SetRenderState(D3DRENDERSTATETYPE rs, DWORD value) {
    if (rs >= D3DRS_COUNT) {
        return D3DERR_INVALIDCALL;
    }
    Target().renderStates[rs] = value;
    Note(StateKind::RenderState, rs);
    return S_OK;
}

HRESULT StateTrackingDevice::GetRenderState(D3DRENDERSTATETYPE rs, DWORD* value) {
    if (rs >= D3DRS_COUNT || value == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *value = state.renderStates[rs];
    return S_OK;
}

HRESULT StateTrackingDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    if (stage >= D3DMAX_TEXTURE_STAGES || type >= D3DTSS_COUNT) {
        return D3DERR_INVALIDCALL;
    }
    Target().stageStates[stage][type] = value;
    Note(StateKind::StageState, stage, type);
    return S_OK;
}

HRESULT StateTrackingDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    if (stage >= D3DMAX_TEXTURE_STAGES || type >= D3DTSS_COUNT || value == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *value = state.stageStates[stage][type];
    return S_OK;
}

HRESULT StateTrackingDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    if (sampler >= D3DMAX_TEXTURE_STAGES || type >= D3DSAMP_COUNT) {
        return D3DERR_INVALIDCALL;
    }
    Target().samplerStates[sampler][type] = value;
    Note(StateKind::SamplerState, sampler, type);
    return S_OK;
}

HRESULT StateTrackingDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    if (sampler >= D3DMAX_TEXTURE_STAGES || type >= D3DSAMP_COUNT || value == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *value = state.samplerStates[sampler][type];
    return S_OK;
}

// The slot takes its own reference on the texture and drops the one on the texture it replaces;
// passing null unbinds the stage.
HRESULT StateTrackingDevice::SetTexture(DWORD stage, Direct3DTexture* texture) {
    if (stage >= D3DMAX_TEXTURE_STAGES) {
        return D3DERR_INVALIDCALL;
    }
    AssignRef(Target().textures[stage], texture);
    Note(StateKind::Texture, stage);
    return S_OK;
}

// The caller receives an added reference and has to release it.
HRESULT StateTrackingDevice::GetTexture(DWORD stage, Direct3DTexture** texture) {
    if (stage >= D3DMAX_TEXTURE_STAGES || texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = state.textures[stage];
    if (*texture != nullptr) {
        (*texture)->AddRef();
    }
    return S_OK;
}

// Any FVF value is stored without a check.
HRESULT StateTrackingDevice::SetFVF(DWORD fvf) {
    Target().fvf = fvf;
    Note(StateKind::Fvf);
    return S_OK;
}

HRESULT StateTrackingDevice::GetFVF(DWORD* fvf) {
    if (fvf == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *fvf = state.fvf;
    return S_OK;
}

// Only stream 0 is tracked, together with its offset and stride.
HRESULT StateTrackingDevice::SetStreamSource(UINT stream, Direct3DVertexBuffer* buffer, UINT offsetInBytes,
                                             UINT stride) {
    if (stream != 0) {
        return D3DERR_INVALIDCALL;
    }
    DeviceState& target = Target();
    AssignRef(target.streamSource, buffer);
    target.streamOffset = offsetInBytes;
    target.streamStride = stride;
    Note(StateKind::StreamSource);
    return S_OK;
}

HRESULT StateTrackingDevice::GetStreamSource(UINT stream, Direct3DVertexBuffer** buffer, UINT* offsetInBytes,
                                             UINT* stride) {
    if (stream != 0 || buffer == nullptr || offsetInBytes == nullptr || stride == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = state.streamSource;
    if (*buffer != nullptr) {
        (*buffer)->AddRef();
    }
    *offsetInBytes = state.streamOffset;
    *stride = state.streamStride;
    return S_OK;
}

HRESULT StateTrackingDevice::SetIndices(Direct3DIndexBuffer* indices) {
    AssignRef(Target().indices, indices);
    Note(StateKind::Indices);
    return S_OK;
}

HRESULT StateTrackingDevice::GetIndices(Direct3DIndexBuffer** indices) {
    if (indices == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *indices = state.indices;
    if (*indices != nullptr) {
        (*indices)->AddRef();
    }
    return S_OK;
}

// Only null, meaning no shader, is accepted; any real shader is rejected. The same holds for pixel
// shaders below.
HRESULT StateTrackingDevice::SetVertexShader(Direct3DVertexShader* shader) {
    return shader == nullptr ? S_OK : D3DERR_INVALIDCALL;
}

HRESULT StateTrackingDevice::SetPixelShader(Direct3DPixelShader* shader) {
    return shader == nullptr ? S_OK : D3DERR_INVALIDCALL;
}

// Only one recording can be open at a time. The new block starts with a count of 1, and recording
// owns that reference.
HRESULT StateTrackingDevice::BeginStateBlock() {
    if (recording != nullptr) {
        return D3DERR_INVALIDCALL;
    }
    recording = new StateBlock(this);
    return S_OK;
}

// The recording's reference passes to the caller without an AddRef, and the caller is then
// responsible for releasing it.
HRESULT StateTrackingDevice::EndStateBlock(Direct3DStateBlock** block) {
    if (block == nullptr || recording == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *block = recording;
    recording = nullptr;
    return S_OK;
}

// Refused while recording. AddAll takes the keys from the current state and Capture fills them at
// once, so StateBlockCall fires during creation. The caller receives the block's initial
// reference.
HRESULT StateTrackingDevice::CreateStateBlock(D3DSTATEBLOCKTYPE type, Direct3DStateBlock** block) {
    if (block == nullptr || type < D3DSBT_ALL || type > D3DSBT_VERTEXSTATE || recording != nullptr) {
        return D3DERR_INVALIDCALL;
    }
    StateBlock* created = new StateBlock(this);
    created->AddAll(type, state);
    created->Capture();
    *block = created;
    return S_OK;
}
