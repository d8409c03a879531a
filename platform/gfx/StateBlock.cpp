/*
 * Builds, captures and replays a state block for a StateTrackingDevice. The block keeps an
 * ordered, duplicate-free list of StateKeys and a whole DeviceState, of which only the keyed
 * entries are ever read or written after construction. Capture copies those entries from the
 * device's current state and takes references on bound objects. Apply pushes them back through the
 * device's setters, between two StateBlockCall notices, so the device can tell block-driven calls
 * from others. The block holds a device reference from construction until destruction.
 */
#include "platform/gfx/StateBlock.h"

#include "platform/gfx/StateTrackingDevice.h"

#include <algorithm>
#include <iterator>

namespace {

// Render states that only affect how pixels are written, and those that affect vertex processing,
// for CreateStateBlock(D3DSBT_PIXELSTATE / D3DSBT_VERTEXSTATE).
constexpr D3DRENDERSTATETYPE kPixelRenderStates[] = {
    D3DRS_ZENABLE,
    D3DRS_FILLMODE,
    D3DRS_SHADEMODE,
    D3DRS_ZWRITEENABLE,
    D3DRS_ALPHATESTENABLE,
    D3DRS_LASTPIXEL,
    D3DRS_SRCBLEND,
    D3DRS_DESTBLEND,
    D3DRS_ZFUNC,
    D3DRS_ALPHAREF,
    D3DRS_ALPHAFUNC,
    D3DRS_DITHERENABLE,
    D3DRS_ALPHABLENDENABLE,
    D3DRS_FOGSTART,
    D3DRS_FOGEND,
    D3DRS_FOGDENSITY,
    D3DRS_STENCILENABLE,
    D3DRS_STENCILFAIL,
    D3DRS_STENCILZFAIL,
    D3DRS_STENCILPASS,
    D3DRS_STENCILFUNC,
    D3DRS_STENCILREF,
    D3DRS_STENCILMASK,
    D3DRS_STENCILWRITEMASK,
    D3DRS_TEXTUREFACTOR,
    D3DRS_COLORWRITEENABLE,
    D3DRS_BLENDOP,
    D3DRS_SCISSORTESTENABLE,
    D3DRS_SLOPESCALEDEPTHBIAS,
    D3DRS_ANTIALIASEDLINEENABLE,
    D3DRS_DEPTHBIAS,
    D3DRS_SEPARATEALPHABLENDENABLE,
    D3DRS_SRCBLENDALPHA,
    D3DRS_DESTBLENDALPHA,
    D3DRS_BLENDOPALPHA,
};
// The three fog range states appear in both lists; for D3DSBT_ALL the second Add of each is
// dropped, giving 35 + 27 - 3 = 59 render-state keys.
constexpr D3DRENDERSTATETYPE kVertexRenderStates[] = {
    D3DRS_CULLMODE,
    D3DRS_FOGENABLE,
    D3DRS_FOGCOLOR,
    D3DRS_FOGTABLEMODE,
    D3DRS_FOGSTART,
    D3DRS_FOGEND,
    D3DRS_FOGDENSITY,
    D3DRS_RANGEFOGENABLE,
    D3DRS_AMBIENT,
    D3DRS_COLORVERTEX,
    D3DRS_FOGVERTEXMODE,
    D3DRS_CLIPPING,
    D3DRS_LIGHTING,
    D3DRS_NORMALIZENORMALS,
    D3DRS_LOCALVIEWER,
    D3DRS_EMISSIVEMATERIALSOURCE,
    D3DRS_AMBIENTMATERIALSOURCE,
    D3DRS_DIFFUSEMATERIALSOURCE,
    D3DRS_SPECULARMATERIALSOURCE,
    D3DRS_VERTEXBLEND,
    D3DRS_CLIPPLANEENABLE,
    D3DRS_POINTSIZE,
    D3DRS_MULTISAMPLEANTIALIAS,
    D3DRS_MULTISAMPLEMASK,
    D3DRS_INDEXEDVERTEXBLENDENABLE,
    D3DRS_TWEENFACTOR,
    D3DRS_SPECULARENABLE,
};
// AddAll gives pixel blocks all of these except D3DTSS_TEXCOORDINDEX and
// D3DTSS_TEXTURETRANSFORMFLAGS (16 per stage), and gives vertex blocks just those two.
constexpr D3DTEXTURESTAGESTATETYPE kStageStates[] = {
    D3DTSS_COLOROP,        D3DTSS_COLORARG1,
    D3DTSS_COLORARG2,      D3DTSS_ALPHAOP,
    D3DTSS_ALPHAARG1,      D3DTSS_ALPHAARG2,
    D3DTSS_BUMPENVMAT00,   D3DTSS_BUMPENVMAT01,
    D3DTSS_BUMPENVMAT10,   D3DTSS_BUMPENVMAT11,
    D3DTSS_TEXCOORDINDEX,  D3DTSS_BUMPENVLSCALE,
    D3DTSS_BUMPENVLOFFSET, D3DTSS_TEXTURETRANSFORMFLAGS,
    D3DTSS_COLORARG0,      D3DTSS_ALPHAARG0,
    D3DTSS_RESULTARG,      D3DTSS_CONSTANT,
};

} // namespace

// Starts from a copy of the device's whole state, so entries that are never keyed still hold
// defined values.
StateBlock::StateBlock(StateTrackingDevice* device_) : device(device_) {
    device->AddRef();
    values = device->State();
    // The copy took the device's object pointers without taking references; nulling them means
    // every pointer in values got there through AssignRef, so the destructor's ReleaseBoundObjects
    // drops only references the block owns.
    for (Direct3DTexture*& texture : values.textures) {
        texture = nullptr;
    }
    values.streamSource = nullptr;
    values.indices = nullptr;
}

// The device is told first, while the block is still whole, and its reference is dropped last, so
// it stays referenced while the two earlier calls use it.
StateBlock::~StateBlock() {
    device->StateBlockDestroyed(this);
    values.ReleaseBoundObjects();
    device->Release();
}

// A linear search keeps keys unique; keys stay in first-added order, which is the order Apply sets
// them in.
void StateBlock::Add(StateKey key) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
        keys.push_back(key);
    }
}

// D3DSBT_ALL takes both the pixel and the vertex lists plus transforms, material, viewport,
// textures and buffers; a type other than the three handled adds nothing.
void StateBlock::AddAll(D3DSTATEBLOCKTYPE type, const DeviceState& current) {
    const bool pixel = type == D3DSBT_ALL || type == D3DSBT_PIXELSTATE;
    const bool vertex = type == D3DSBT_ALL || type == D3DSBT_VERTEXSTATE;
    if (pixel) {
        for (D3DRENDERSTATETYPE rs : kPixelRenderStates) {
            Add({StateKind::RenderState, rs});
        }
        for (DWORD stage = 0; stage < D3DMAX_TEXTURE_STAGES; ++stage) {
            for (D3DTEXTURESTAGESTATETYPE ts : kStageStates) {
                if (ts != D3DTSS_TEXCOORDINDEX && ts != D3DTSS_TEXTURETRANSFORMFLAGS) {
                    Add({StateKind::StageState, stage, ts});
                }
            }
            // Each stage also gets every sampler state from D3DSAMP_ADDRESSU up to, but not
            // including, D3DSAMP_COUNT.
            for (DWORD ss = D3DSAMP_ADDRESSU; ss < D3DSAMP_COUNT; ++ss) {
                Add({StateKind::SamplerState, stage, ss});
            }
        }
    }
    if (vertex) {
        for (D3DRENDERSTATETYPE rs : kVertexRenderStates) {
            Add({StateKind::RenderState, rs});
        }
        for (DWORD stage = 0; stage < D3DMAX_TEXTURE_STAGES; ++stage) {
            Add({StateKind::StageState, stage, D3DTSS_TEXCOORDINDEX});
            Add({StateKind::StageState, stage, D3DTSS_TEXTURETRANSFORMFLAGS});
        }
        // Only light slots the device already has are included, so a light first set after the
        // block is created is not part of it.
        for (DWORD i = 0; i < current.lights.size(); ++i) {
            // For each index, Light is added before LightEnable, so Apply defines the light before
            // it sets the enable flag.
            Add({StateKind::Light, i});
            Add({StateKind::LightEnable, i});
        }
        Add({StateKind::Fvf});
    }
    if (type == D3DSBT_ALL) {
        Add({StateKind::Transform, D3DTS_VIEW});
        Add({StateKind::Transform, D3DTS_PROJECTION});
        for (DWORD i = 0; i < D3DMAX_TEXTURE_STAGES; ++i) {
            Add({StateKind::Transform, D3DTS_TEXTURE0 + i});
        }
        // World matrices are D3DTS_WORLD + i for i below kWorldMatrixCount; the view, projection
        // and texture slots are added above.
        for (DWORD i = 0; i < kWorldMatrixCount; ++i) {
            Add({StateKind::Transform, D3DTS_WORLD + i});
        }
        Add({StateKind::Material});
        Add({StateKind::Viewport});
        for (DWORD stage = 0; stage < D3DMAX_TEXTURE_STAGES; ++stage) {
            Add({StateKind::Texture, stage});
        }
        Add({StateKind::StreamSource});
        Add({StateKind::Indices});
    }
}

HRESULT StateBlock::Capture() {
    // Capture always returns S_OK. It copies only the keyed values, and entries the block does not
    // name keep what they had.
    device->StateBlockCall("StateBlock::Capture", this, true);
    const DeviceState& current = device->State();
    for (const StateKey& key : keys) {
        switch (key.kind) {
        case StateKind::RenderState:
            values.renderStates[key.a] = current.renderStates[key.a];
            break;
        case StateKind::StageState:
            values.stageStates[key.a][key.b] = current.stageStates[key.a][key.b];
            break;
        case StateKind::SamplerState:
            values.samplerStates[key.a][key.b] = current.samplerStates[key.a][key.b];
            break;
        case StateKind::Transform:
            *values.Transform(D3DTRANSFORMSTATETYPE(key.a)) =
                *current.Transform(D3DTRANSFORMSTATETYPE(key.a));
            break;
        case StateKind::Material:
            values.material = current.material;
            break;
        case StateKind::Light:
        case StateKind::LightEnable:
            // Grows values.lights so the index exists. If the device has no slot at that index,
            // the stored entry is left as it was, value-initialized if it was just grown.
            if (values.lights.size() <= key.a) {
                values.lights.resize(key.a + 1);
            }
            if (key.a < current.lights.size()) {
                if (key.kind == StateKind::Light) {
                    values.lights[key.a].light = current.lights[key.a].light;
                    values.lights[key.a].defined = current.lights[key.a].defined;
                } else {
                    values.lights[key.a].enabled = current.lights[key.a].enabled;
                }
            }
            break;
        case StateKind::Viewport:
            values.viewport = current.viewport;
            break;
        case StateKind::Fvf:
            values.fvf = current.fvf;
            break;
        case StateKind::Texture:
            // AssignRef takes a reference on the device's texture and drops the one on the texture
            // stored before, so each stored pointer carries exactly one block reference.
            AssignRef(values.textures[key.a], current.textures[key.a]);
            break;
        case StateKind::StreamSource:
            AssignRef(values.streamSource, current.streamSource);
            values.streamOffset = current.streamOffset;
            values.streamStride = current.streamStride;
            break;
        case StateKind::Indices:
            AssignRef(values.indices, current.indices);
            break;
        }
    }
    device->StateBlockCall("StateBlock::Capture", this, false);
    return S_OK;
}

// Replays the keyed values through the device's setters in key order, so a derived device sees
// ordinary set calls between the StateBlockCall notices. If the device is recording another block,
// these setters write into that block instead of the device's state.
HRESULT StateBlock::Apply() {
    device->StateBlockCall("StateBlock::Apply", this, true);
    for (const StateKey& key : keys) {
        switch (key.kind) {
        case StateKind::RenderState:
            device->SetRenderState(D3DRENDERSTATETYPE(key.a), values.renderStates[key.a]);
            break;
        case StateKind::StageState:
            device->SetTextureStageState(key.a, D3DTEXTURESTAGESTATETYPE(key.b),
                                         values.stageStates[key.a][key.b]);
            break;
        case StateKind::SamplerState:
            device->SetSamplerState(key.a, D3DSAMPLERSTATETYPE(key.b), values.samplerStates[key.a][key.b]);
            break;
        case StateKind::Transform:
            device->SetTransform(D3DTRANSFORMSTATETYPE(key.a),
                                 values.Transform(D3DTRANSFORMSTATETYPE(key.a)));
            break;
        case StateKind::Material:
            device->SetMaterial(&values.material);
            break;
        case StateKind::Light:
            // A slot never defined is skipped, so Apply never sets a light from an undefined
            // entry.
            if (key.a < values.lights.size() && values.lights[key.a].defined) {
                device->SetLight(key.a, &values.lights[key.a].light);
            }
            break;
        case StateKind::LightEnable:
            // On a slot the device has not defined, LightEnable also defines it with the default
            // light.
            if (key.a < values.lights.size()) {
                device->LightEnable(key.a, values.lights[key.a].enabled ? TRUE : FALSE);
            }
            break;
        case StateKind::Viewport:
            device->SetViewport(&values.viewport);
            break;
        case StateKind::Fvf:
            device->SetFVF(values.fvf);
            break;
        case StateKind::Texture:
            device->SetTexture(key.a, values.textures[key.a]);
            break;
        case StateKind::StreamSource:
            // Only stream 0 is stored, in line with SetStreamSource, which rejects any other
            // stream.
            device->SetStreamSource(0, values.streamSource, values.streamOffset, values.streamStride);
            break;
        case StateKind::Indices:
            device->SetIndices(values.indices);
            break;
        }
    }
    device->StateBlockCall("StateBlock::Apply", this, false);
    return S_OK;
}
