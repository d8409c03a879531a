/*
 * Keeps a software copy of Direct3D 9 fixed-function device state: render, texture-stage and
 * sampler state arrays, transform matrices, material, lights, viewport, stream setup, and pointers
 * to the bound textures, vertex buffer and index buffer. SetDefaults resets all of that state to
 * fixed starting values sized to the back buffer. Transform maps a transform-state slot to the
 * matching stored matrix. ReleaseBoundObjects clears the object pointers through AssignRef.
 */
#include "platform/gfx/DeviceState.h"

#include "platform/gfx/Direct3DIndexBuffer.h"
#include "platform/gfx/Direct3DTexture.h"
#include "platform/gfx/Direct3DVertexBuffer.h"

#include <bit>

namespace {

// Float render states such as fog end and point size share the DWORD array with integer states, so
// the float's raw bits are stored rather than a converted value.
DWORD FloatBits(float f) {
    return std::bit_cast<DWORD>(f);
}

} // namespace

void DeviceState::SetDefaults(UINT backBufferWidth, UINT backBufferHeight, bool depthBuffer) {
    // Any render state not assigned below keeps this zero.
    for (DWORD& value : renderStates) {
        value = 0;
    }
    DWORD* rs = renderStates;
    rs[D3DRS_ZENABLE] = depthBuffer ? D3DZB_TRUE : D3DZB_FALSE;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = TRUE;
    rs[D3DRS_LASTPIXEL] = TRUE;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_FOGEND] = FloatBits(1.0f);
    rs[D3DRS_FOGDENSITY] = FloatBits(1.0f);
    rs[D3DRS_STENCILFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILZFAIL] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILPASS] = D3DSTENCILOP_KEEP;
    rs[D3DRS_STENCILFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_STENCILMASK] = 0xFFFFFFFF;
    rs[D3DRS_STENCILWRITEMASK] = 0xFFFFFFFF;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_CLIPPING] = TRUE;
    rs[D3DRS_LIGHTING] = TRUE;
    rs[D3DRS_COLORVERTEX] = TRUE;
    rs[D3DRS_LOCALVIEWER] = TRUE;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_POINTSIZE] = FloatBits(1.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = TRUE;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;
    rs[D3DRS_SRCBLENDALPHA] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLENDALPHA] = D3DBLEND_ZERO;
    rs[D3DRS_BLENDOPALPHA] = D3DBLENDOP_ADD;

    // Only stage 0 modulates colour and selects texture alpha; every later stage starts with its
    // colour and alpha ops disabled.
    for (DWORD stage = 0; stage < D3DMAX_TEXTURE_STAGES; ++stage) {
        DWORD* ts = stageStates[stage];
        for (DWORD i = 0; i < D3DTSS_COUNT; ++i) {
            ts[i] = 0;
        }
        ts[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        ts[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        ts[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        ts[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Stage n reads texture coordinate set n, so stage 2 uses set 2.
        ts[D3DTSS_TEXCOORDINDEX] = stage;
        ts[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        ts[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        ts[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        ts[D3DTSS_RESULTARG] = D3DTA_CURRENT;

        DWORD* ss = samplerStates[stage];
        for (DWORD i = 0; i < D3DSAMP_COUNT; ++i) {
            ss[i] = 0;
        }
        ss[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        ss[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        ss[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        ss[D3DSAMP_MAXANISOTROPY] = 1;
    }

    // D3DMATRIX() value-initializes the struct, so every element of these matrices is zero.
    view = D3DMATRIX();
    projection = D3DMATRIX();
    for (D3DMATRIX& m : textureMatrices) {
        m = D3DMATRIX();
    }
    for (D3DMATRIX& m : world) {
        m = D3DMATRIX();
    }
    material = D3DMATERIAL9();
    lights.clear();
    // The viewport covers the whole back buffer from the origin, with depth range 0 to 1.
    viewport = D3DVIEWPORT9{0, 0, backBufferWidth, backBufferHeight, 0.0f, 1.0f};
    fvf = 0;
    streamOffset = 0;
    streamStride = 0;
}

// Returns a pointer into this object's own storage, so callers can read or overwrite the matrix in
// place. Slots outside the view, projection, texture and world ranges give nullptr. For example,
// D3DTS_TEXTURE0 + 3 maps to textureMatrices[3].
D3DMATRIX* DeviceState::Transform(D3DTRANSFORMSTATETYPE slot) {
    const DWORD n = slot;
    if (n == D3DTS_VIEW) {
        return &view;
    }
    if (n == D3DTS_PROJECTION) {
        return &projection;
    }
    if (n >= D3DTS_TEXTURE0 && n < D3DTS_TEXTURE0 + D3DMAX_TEXTURE_STAGES) {
        return &textureMatrices[n - D3DTS_TEXTURE0];
    }
    // World slots count up from D3DTS_WORLD, so index 1 lands in world[1] only while
    // kWorldMatrixCount exceeds 1.
    if (n >= D3DTS_WORLD && n < D3DTS_WORLD + kWorldMatrixCount) {
        return &world[n - D3DTS_WORLD];
    }
    return nullptr;
}

// Builds a white directional light aimed along +z, with zero diffuse alpha.
D3DLIGHT9 DeviceState::DefaultLight() {
    D3DLIGHT9 light;
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 0.0f};
    light.Direction = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    return light;
}

// Sets each texture slot, the stream source and the index buffer to null through AssignRef.
void DeviceState::ReleaseBoundObjects() {
    for (Direct3DTexture*& texture : textures) {
        AssignRef(texture, static_cast<Direct3DTexture*>(nullptr));
    }
    AssignRef(streamSource, static_cast<Direct3DVertexBuffer*>(nullptr));
    AssignRef(indices, static_cast<Direct3DIndexBuffer*>(nullptr));
}
