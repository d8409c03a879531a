/*
 * Implements a device that draws nothing and keeps a log instead. Each device call is appended to
 * calls as "Name(args)" with its arguments spelled out. The call then returns the failure set for
 * that name with FailCall, or else the result of checks that mirror the parameter and scene rules.
 * State calls go on to StateTrackingDevice, so gets return what was set. Resources are
 * memory-backed objects registered in objects as kind#id, and they leave it when they report their
 * destruction. muted suppresses records while the device calls itself. Device loss is simulated
 * through the Lost states, which TestCooperativeLevel and Reset walk through.
 */
#include "platform/gfx/RecordingDevice.h"

#include "platform/gfx/GlCapabilities.h"
#include "platform/gfx/MemoryIndexBuffer.h"
#include "platform/gfx/MemorySurface.h"
#include "platform/gfx/MemoryTexture.h"
#include "platform/gfx/MemoryVertexBuffer.h"
#include "platform/gfx/PixelFormat.h"
#include "platform/gfx/StateBlock.h"
#include "platform/gfx/StateNames.h"

#include <cstdio>
#include <initializer_list>

namespace {

// %g keeps records short: 1.0f prints as "1" and 0.5 as "0.5", with at most six significant
// digits.
std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Upper-case hex with a 0x prefix, so 255 gives "0xFF". The longest 32-bit value, "0xFFFFFFFF",
// fits in 16 chars with its terminator.
std::string Hex(DWORD v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

/// "(a, b, c)" from the numbers given.
std::string Tuple(std::initializer_list<float> values) {
    std::string text(1, '(');
    for (float v : values) {
        // A size above 1 means a number already follows the '(', so separators go only between
        // values: {1, 0.5} gives "(1, 0.5)", and an empty list gives "()".
        if (text.size() > 1) {
            text.append(", ");
        }
        text.append(Num(v));
    }
    text.push_back(')');
    return text;
}

std::string Colour(const D3DCOLORVALUE& c) {
    return Tuple({c.r, c.g, c.b, c.a});
}

std::string Vector(const D3DXVECTOR3& v) {
    return Tuple({v.x, v.y, v.z});
}

std::string Matrix(const D3DMATRIX* m) {
    if (m == nullptr) {
        return "null";
    }
    std::string text(1, '[');
    // The 16 entries go row by row (i / 4 is the row, i % 4 the column), separated by spaces, so
    // the identity begins "[1 0 0 0 0 1".
    for (int i = 0; i < 16; ++i) {
        if (i > 0) {
            text.push_back(' ');
        }
        text.append(Num(m->m[i / 4][i % 4]));
    }
    text.push_back(']');
    return text;
}

std::string FormatName(D3DFORMAT format) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
        return "D3DFMT_A8R8G8B8";
    case D3DFMT_X8R8G8B8:
        return "D3DFMT_X8R8G8B8";
    case D3DFMT_R5G6B5:
        return "D3DFMT_R5G6B5";
    case D3DFMT_A1R5G5B5:
        return "D3DFMT_A1R5G5B5";
    case D3DFMT_A4R4G4B4:
        return "D3DFMT_A4R4G4B4";
    case D3DFMT_L8:
        return "D3DFMT_L8";
    case D3DFMT_INDEX16:
        return "D3DFMT_INDEX16";
    case D3DFMT_INDEX32:
        return "D3DFMT_INDEX32";
    // A format without a case prints as its number, so it still appears in the record.
    default:
        return std::to_string(DWORD(format));
    }
}

} // namespace

RecordingDevice::RecordingDevice(const D3DPRESENT_PARAMETERS& params) : presentParams(params) {
    // A zero side defaults to 640 or 480, the same rule Reset applies later. Caps are filled once
    // from GlCapabilities as a HAL device.
    if (presentParams.BackBufferWidth == 0) {
        presentParams.BackBufferWidth = 640;
    }
    if (presentParams.BackBufferHeight == 0) {
        presentParams.BackBufferHeight = 480;
    }
    FillDeviceCaps(GlCapabilities(), D3DDEVTYPE_HAL, 0, &deviceCaps);
    ResetState(presentParams.BackBufferWidth, presentParams.BackBufferHeight,
               presentParams.EnableAutoDepthStencil != FALSE);
}

RecordingDevice::~RecordingDevice() {
    // Bound resources report their destruction into objects, which must still exist then.
    ReleaseBindings();
}

std::vector<std::string> RecordingDevice::CallNames() const {
    std::vector<std::string> names;
    names.reserve(calls.size());
    for (const std::string& call : calls) {
        // Each record is cut at its first '(', so "SetFVF(0x102)" gives "SetFVF". RecordCall
        // always writes a '(' after the name.
        names.push_back(call.substr(0, call.find('(')));
    }
    return names;
}

void RecordingDevice::FailCall(const std::string& method, HRESULT code) {
    // S_OK removes the entry rather than storing it, so failures holds only failing codes. Any
    // other code is returned by every later recorded call of that name.
    if (code == S_OK) {
        failures.erase(method);
    } else {
        failures[method] = code;
    }
}

HRESULT RecordingDevice::RecordCall(const std::string& name, const std::string& args) {
    // While muted, nothing is recorded and no set failure applies, so calls the device makes on
    // itself neither appear nor fail. Otherwise the call is recorded even when it then fails.
    if (muted > 0) {
        return S_OK;
    }
    calls.push_back(name + "(" + args + ")");
    const auto failure = failures.find(name);
    return failure != failures.end() ? failure->second : S_OK;
}

void RecordingDevice::ResourceDestroyed(const void* resource) {
    objects.erase(resource);
}

void RecordingDevice::StateBlockCall(const char* operation, const StateBlock* block, bool starting) {
    // The start records the operation under the block's name and mutes the log, and the end
    // unmutes it, so the state changes a block makes are not logged one by one. Starts and ends
    // must come in pairs, or muted stays raised or goes negative.
    if (starting) {
        RecordCall(operation, NameOf(block));
        ++muted;
    } else {
        --muted;
    }
}

void RecordingDevice::StateBlockDestroyed(const StateBlock* block) {
    objects.erase(block);
}

std::string RecordingDevice::AddObject(const void* object, const char* kind, D3DPOOL pool) {
    // Ids come from one counter shared by all kinds, so texture#3 may be followed by
    // vertexbuffer#4. The pool decides whether the object blocks Reset.
    std::string name = std::string(kind) + "#" + std::to_string(nextObjectId++);
    objects[object] = ObjectInfo{name, pool};
    return name;
}

std::string RecordingDevice::NameOf(const void* object) const {
    if (object == nullptr) {
        return "null";
    }
    const auto found = objects.find(object);
    // An object this device did not register, or one that has already reported its destruction, is
    // named "unknown".
    return found != objects.end() ? found->second.name : "unknown";
}

void RecordingDevice::BackBufferSize(UINT* width, UINT* height) const {
    *width = presentParams.BackBufferWidth;
    *height = presentParams.BackBufferHeight;
}

// --- Device life ------------------------------------------------------------------------------

HRESULT RecordingDevice::TestCooperativeLevel() {
    const HRESULT hr = RecordCall("TestCooperativeLevel", {});
    if (FAILED(hr)) {
        return hr;
    }
    // After SimulateDeviceLost, the first call reports DEVICELOST and moves the device to
    // NotReset. Later calls report DEVICENOTRESET until a Reset succeeds.
    if (lost == Lost::Lost) {
        lost = Lost::NotReset;
        return D3DERR_DEVICELOST;
    }
    return lost == Lost::NotReset ? D3DERR_DEVICENOTRESET : S_OK;
}

HRESULT RecordingDevice::GetDeviceCaps(D3DCAPS9* caps) {
    return RecordedCopy(RecordCall("GetDeviceCaps", {}), deviceCaps, caps);
}

HRESULT RecordingDevice::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                       Direct3DSurface** backBuffer) {
    const HRESULT hr = RecordCall("GetBackBuffer", std::to_string(swapChain) + ", " + std::to_string(index) +
                                                       ", " + std::to_string(DWORD(type)));
    if (FAILED(hr)) {
        return hr;
    }
    if (backBuffer == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *backBuffer = nullptr;
    if (swapChain != 0 || index != 0) {
        return D3DERR_INVALIDCALL;
    }
    // With no back buffer format given, X8R8G8B8 is described.
    const D3DFORMAT format =
        presentParams.BackBufferFormat == D3DFMT_UNKNOWN ? D3DFMT_X8R8G8B8 : presentParams.BackBufferFormat;
    // Each call makes a new surface that is not lockable: a description with no pixels. It is
    // registered as SYSTEMMEM even though its description says DEFAULT, so a back buffer still
    // held does not make Reset fail.
    auto* surface = new MemorySurface(presentParams.BackBufferWidth, presentParams.BackBufferHeight, format,
                                      D3DPOOL_DEFAULT, D3DUSAGE_RENDERTARGET, false, this);
    const std::string name = AddObject(surface, "backbuffer", D3DPOOL_SYSTEMMEM);
    *backBuffer = surface;
    return S_OK;
}

HRESULT RecordingDevice::Reset(D3DPRESENT_PARAMETERS* params) {
    const HRESULT hr =
        RecordCall("Reset", params == nullptr ? "null"
                                              : std::to_string(params->BackBufferWidth) + ", " +
                                                    std::to_string(params->BackBufferHeight));
    if (FAILED(hr)) {
        return hr;
    }
    if (params == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The device's own bindings do not keep DEFAULT-pool resources alive across a reset.
    ReleaseBindings();
    // The check runs after ReleaseBindings, so an object held only by a binding does not count.
    // Any DEFAULT-pool object still registered makes Reset fail and leaves the device in NotReset.
    for (const auto& [object, info] : objects) {
        if (info.pool == D3DPOOL_DEFAULT) {
            lost = Lost::NotReset;
            return D3DERR_INVALIDCALL;
        }
    }
    presentParams = *params;
    if (presentParams.BackBufferWidth == 0) {
        presentParams.BackBufferWidth = 640;
    }
    if (presentParams.BackBufferHeight == 0) {
        presentParams.BackBufferHeight = 480;
    }
    // The defaulted sides are written back into the caller's parameters, so the caller sees the
    // size actually used.
    params->BackBufferWidth = presentParams.BackBufferWidth;
    params->BackBufferHeight = presentParams.BackBufferHeight;
    ResetState(presentParams.BackBufferWidth, presentParams.BackBufferHeight,
               presentParams.EnableAutoDepthStencil != FALSE);
    lost = Lost::No;
    // A successful Reset also closes any open scene, so the next frame can call BeginScene.
    inScene = false;
    return S_OK;
}

HRESULT RecordingDevice::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow,
                                 const void* dirtyRegion) {
    const HRESULT hr = RecordCall("Present", {});
    if (FAILED(hr)) {
        return hr;
    }
    // A lost device fails before any argument is checked.
    if (lost != Lost::No) {
        return D3DERR_DEVICELOST;
    }
    // A source or dest rect, another window, a dirty region, or a call inside a scene is refused.
    if (sourceRect != nullptr || destRect != nullptr || destWindow != nullptr || dirtyRegion != nullptr ||
        inScene) {
        return D3DERR_INVALIDCALL;
    }
    return S_OK;
}

HRESULT RecordingDevice::BeginScene() {
    const HRESULT hr = RecordCall("BeginScene", {});
    if (FAILED(hr)) {
        return hr;
    }
    // Scenes do not nest: a second BeginScene is refused, and the scene stays open.
    if (inScene) {
        return D3DERR_INVALIDCALL;
    }
    inScene = true;
    return S_OK;
}

HRESULT RecordingDevice::EndScene() {
    const HRESULT hr = RecordCall("EndScene", {});
    if (FAILED(hr)) {
        return hr;
    }
    if (!inScene) {
        return D3DERR_INVALIDCALL;
    }
    inScene = false;
    return S_OK;
}

HRESULT RecordingDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                               DWORD stencil) {
    const HRESULT hr = RecordCall(
        "Clear", std::to_string(count) + ", " + (rects == nullptr ? "null" : "rects") + ", " + Hex(flags) +
                     ", " + Hex(color) + ", " + Num(z) + ", " + std::to_string(stencil));
    if (FAILED(hr)) {
        return hr;
    }
    // A count with no rects is refused, as are zero flags. Count 0 with null rects is accepted.
    return (count > 0 && rects == nullptr) || flags == 0 ? D3DERR_INVALIDCALL : S_OK;
}

// --- States -----------------------------------------------------------------------------------

HRESULT RecordingDevice::SetTransform(D3DTRANSFORMSTATETYPE slot, const D3DMATRIX* matrix) {
    const HRESULT hr = RecordCall("SetTransform", TransformName(slot) + ", " + Matrix(matrix));
    // A forced failure returns before the tracked state is touched, so a Set that was made to fail
    // leaves the state as it was. The other state calls below follow the same pattern.
    return FAILED(hr) ? hr : StateTrackingDevice::SetTransform(slot, matrix);
}

HRESULT RecordingDevice::GetTransform(D3DTRANSFORMSTATETYPE slot, D3DMATRIX* matrix) {
    const HRESULT hr = RecordCall("GetTransform", TransformName(slot));
    return FAILED(hr) ? hr : StateTrackingDevice::GetTransform(slot, matrix);
}

HRESULT RecordingDevice::MultiplyTransform(D3DTRANSFORMSTATETYPE slot, const D3DMATRIX* matrix) {
    const HRESULT hr = RecordCall("MultiplyTransform", TransformName(slot) + ", " + Matrix(matrix));
    if (FAILED(hr)) {
        return hr;
    }
    // Muted so that any device call the base makes while multiplying leaves no record of its own;
    // only MultiplyTransform appears.
    ++muted;
    const HRESULT result = StateTrackingDevice::MultiplyTransform(slot, matrix);
    --muted;
    return result;
}

HRESULT RecordingDevice::SetViewport(const D3DVIEWPORT9* viewport) {
    const HRESULT hr = RecordCall(
        "SetViewport", viewport == nullptr
                           ? "null"
                           : std::to_string(viewport->X) + ", " + std::to_string(viewport->Y) + ", " +
                                 std::to_string(viewport->Width) + ", " + std::to_string(viewport->Height) +
                                 ", " + Num(viewport->MinZ) + ", " + Num(viewport->MaxZ));
    // A null viewport is logged as "null" and still passed to the base, whose result is returned.
    return FAILED(hr) ? hr : StateTrackingDevice::SetViewport(viewport);
}

HRESULT RecordingDevice::GetViewport(D3DVIEWPORT9* viewport) {
    const HRESULT hr = RecordCall("GetViewport", {});
    return FAILED(hr) ? hr : StateTrackingDevice::GetViewport(viewport);
}

HRESULT RecordingDevice::SetMaterial(const D3DMATERIAL9* material) {
    const HRESULT hr =
        RecordCall("SetMaterial", material == nullptr
                                      ? "null"
                                      : "diffuse " + Colour(material->Diffuse) + ", ambient " +
                                            Colour(material->Ambient) + ", specular " +
                                            Colour(material->Specular) + ", emissive " +
                                            Colour(material->Emissive) + ", power " + Num(material->Power));
    return FAILED(hr) ? hr : StateTrackingDevice::SetMaterial(material);
}

HRESULT RecordingDevice::GetMaterial(D3DMATERIAL9* material) {
    const HRESULT hr = RecordCall("GetMaterial", {});
    return FAILED(hr) ? hr : StateTrackingDevice::GetMaterial(material);
}

HRESULT RecordingDevice::SetLight(DWORD index, const D3DLIGHT9* light) {
    const HRESULT hr = RecordCall(
        "SetLight",
        std::to_string(index) + ", " +
            (light == nullptr
                 ? "null"
                 : "type " + std::to_string(DWORD(light->Type)) + ", diffuse " + Colour(light->Diffuse) +
                       ", specular " + Colour(light->Specular) + ", position " + Vector(light->Position) +
                       ", direction " + Vector(light->Direction) + ", range " + Num(light->Range)));
    return FAILED(hr) ? hr : StateTrackingDevice::SetLight(index, light);
}

HRESULT RecordingDevice::GetLight(DWORD index, D3DLIGHT9* light) {
    const HRESULT hr = RecordCall("GetLight", std::to_string(index));
    return FAILED(hr) ? hr : StateTrackingDevice::GetLight(index, light);
}

HRESULT RecordingDevice::LightEnable(DWORD index, BOOL enable) {
    const HRESULT hr = RecordCall("LightEnable", std::to_string(index) + ", " + std::to_string(enable));
    return FAILED(hr) ? hr : StateTrackingDevice::LightEnable(index, enable);
}

HRESULT RecordingDevice::GetLightEnable(DWORD index, BOOL* enable) {
    const HRESULT hr = RecordCall("GetLightEnable", std::to_string(index));
    return FAILED(hr) ? hr : StateTrackingDevice::GetLightEnable(index, enable);
}

HRESULT RecordingDevice::SetRenderState(D3DRENDERSTATETYPE rs, DWORD value) {
    const HRESULT hr = RecordCall("SetRenderState", RenderStateName(rs) + ", " + std::to_string(value));
    return FAILED(hr) ? hr : StateTrackingDevice::SetRenderState(rs, value);
}

HRESULT RecordingDevice::GetRenderState(D3DRENDERSTATETYPE rs, DWORD* value) {
    const HRESULT hr = RecordCall("GetRenderState", RenderStateName(rs));
    return FAILED(hr) ? hr : StateTrackingDevice::GetRenderState(rs, value);
}

HRESULT RecordingDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    const HRESULT hr =
        RecordCall("SetTextureStageState",
                   std::to_string(stage) + ", " + StageStateName(type) + ", " + std::to_string(value));
    return FAILED(hr) ? hr : StateTrackingDevice::SetTextureStageState(stage, type, value);
}

HRESULT RecordingDevice::GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) {
    const HRESULT hr =
        RecordCall("GetTextureStageState", std::to_string(stage) + ", " + StageStateName(type));
    return FAILED(hr) ? hr : StateTrackingDevice::GetTextureStageState(stage, type, value);
}

HRESULT RecordingDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    const HRESULT hr = RecordCall("SetSamplerState", std::to_string(sampler) + ", " + SamplerStateName(type) +
                                                         ", " + std::to_string(value));
    return FAILED(hr) ? hr : StateTrackingDevice::SetSamplerState(sampler, type, value);
}

HRESULT RecordingDevice::GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) {
    const HRESULT hr = RecordCall("GetSamplerState", std::to_string(sampler) + ", " + SamplerStateName(type));
    return FAILED(hr) ? hr : StateTrackingDevice::GetSamplerState(sampler, type, value);
}

HRESULT RecordingDevice::SetTexture(DWORD stage, Direct3DTexture* texture) {
    // Resources are logged by their registered name, e.g. "SetTexture(0, texture#2)"; a null
    // texture is logged as "null".
    const HRESULT hr = RecordCall("SetTexture", std::to_string(stage) + ", " + NameOf(texture));
    return FAILED(hr) ? hr : StateTrackingDevice::SetTexture(stage, texture);
}

HRESULT RecordingDevice::GetTexture(DWORD stage, Direct3DTexture** texture) {
    const HRESULT hr = RecordCall("GetTexture", std::to_string(stage));
    return FAILED(hr) ? hr : StateTrackingDevice::GetTexture(stage, texture);
}

HRESULT RecordingDevice::SetFVF(DWORD fvf) {
    const HRESULT hr = RecordCall("SetFVF", Hex(fvf));
    return FAILED(hr) ? hr : StateTrackingDevice::SetFVF(fvf);
}

HRESULT RecordingDevice::GetFVF(DWORD* fvf) {
    const HRESULT hr = RecordCall("GetFVF", {});
    return FAILED(hr) ? hr : StateTrackingDevice::GetFVF(fvf);
}

HRESULT RecordingDevice::SetStreamSource(UINT stream, Direct3DVertexBuffer* buffer, UINT offsetInBytes,
                                         UINT stride) {
    const HRESULT hr =
        RecordCall("SetStreamSource", std::to_string(stream) + ", " + NameOf(buffer) + ", " +
                                          std::to_string(offsetInBytes) + ", " + std::to_string(stride));
    return FAILED(hr) ? hr : StateTrackingDevice::SetStreamSource(stream, buffer, offsetInBytes, stride);
}

HRESULT RecordingDevice::GetStreamSource(UINT stream, Direct3DVertexBuffer** buffer, UINT* offsetInBytes,
                                         UINT* stride) {
    const HRESULT hr = RecordCall("GetStreamSource", std::to_string(stream));
    return FAILED(hr) ? hr : StateTrackingDevice::GetStreamSource(stream, buffer, offsetInBytes, stride);
}

HRESULT RecordingDevice::SetIndices(Direct3DIndexBuffer* indices) {
    const HRESULT hr = RecordCall("SetIndices", NameOf(indices));
    return FAILED(hr) ? hr : StateTrackingDevice::SetIndices(indices);
}

HRESULT RecordingDevice::GetIndices(Direct3DIndexBuffer** indices) {
    const HRESULT hr = RecordCall("GetIndices", {});
    return FAILED(hr) ? hr : StateTrackingDevice::GetIndices(indices);
}

HRESULT RecordingDevice::SetVertexShader(Direct3DVertexShader* shader) {
    // Shaders are not registered, so only whether one was given is logged.
    const HRESULT hr = RecordCall("SetVertexShader", shader == nullptr ? "null" : "shader");
    return FAILED(hr) ? hr : StateTrackingDevice::SetVertexShader(shader);
}

HRESULT RecordingDevice::SetPixelShader(Direct3DPixelShader* shader) {
    const HRESULT hr = RecordCall("SetPixelShader", shader == nullptr ? "null" : "shader");
    return FAILED(hr) ? hr : StateTrackingDevice::SetPixelShader(shader);
}

// --- Drawing ----------------------------------------------------------------------------------

HRESULT RecordingDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    const HRESULT hr =
        RecordCall("DrawPrimitive", PrimitiveTypeName(type) + ", " + std::to_string(startVertex) + ", " +
                                        std::to_string(primitiveCount));
    if (FAILED(hr)) {
        return hr;
    }
    // A draw needs an open scene and a stream source in the tracked state. The indexed draw below
    // also needs indices.
    return inScene && State().streamSource != nullptr ? S_OK : D3DERR_INVALIDCALL;
}

HRESULT RecordingDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                              UINT numVertices, UINT startIndex, UINT primitiveCount) {
    const HRESULT hr =
        RecordCall("DrawIndexedPrimitive",
                   PrimitiveTypeName(type) + ", " + std::to_string(baseVertexIndex) + ", " +
                       std::to_string(minVertexIndex) + ", " + std::to_string(numVertices) + ", " +
                       std::to_string(startIndex) + ", " + std::to_string(primitiveCount));
    if (FAILED(hr)) {
        return hr;
    }
    return inScene && State().streamSource != nullptr && State().indices != nullptr ? S_OK
                                                                                    : D3DERR_INVALIDCALL;
}

HRESULT RecordingDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                         UINT stride) {
    const HRESULT hr =
        RecordCall("DrawPrimitiveUP", PrimitiveTypeName(type) + ", " + std::to_string(primitiveCount) + ", " +
                                          std::to_string(stride));
    if (FAILED(hr)) {
        return hr;
    }
    // UnbindStreams runs before the checks, so it takes effect even when the draw is then refused.
    UnbindStreams();
    return inScene && vertexData != nullptr && stride > 0 ? S_OK : D3DERR_INVALIDCALL;
}

HRESULT RecordingDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                                UINT primitiveCount, const void* indexData,
                                                D3DFORMAT indexFormat, const void* vertexData, UINT stride) {
    const HRESULT hr = RecordCall("DrawIndexedPrimitiveUP",
                                  PrimitiveTypeName(type) + ", " + std::to_string(minVertexIndex) + ", " +
                                      std::to_string(numVertices) + ", " + std::to_string(primitiveCount) +
                                      ", " + FormatName(indexFormat) + ", " + std::to_string(stride));
    if (FAILED(hr)) {
        return hr;
    }
    UnbindStreams();
    // Only 16- and 32-bit index formats are accepted.
    const bool formatOk = indexFormat == D3DFMT_INDEX16 || indexFormat == D3DFMT_INDEX32;
    return inScene && indexData != nullptr && vertexData != nullptr && stride > 0 && formatOk
               ? S_OK
               : D3DERR_INVALIDCALL;
}

// --- Resources --------------------------------------------------------------------------------

HRESULT RecordingDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                       D3DPOOL pool, Direct3DTexture** texture, void* sharedHandle) {
    const HRESULT hr =
        RecordCall("CreateTexture", std::to_string(width) + ", " + std::to_string(height) + ", " +
                                        std::to_string(levels) + ", " + Hex(usage) + ", " +
                                        FormatName(format) + ", " + std::to_string(DWORD(pool)));
    // The output is nulled before the failure check, so the caller holds null even when a failure
    // was forced. The other Create calls do the same.
    if (texture != nullptr) {
        *texture = nullptr;
    }
    if (FAILED(hr)) {
        return hr;
    }
    if (texture == nullptr || sharedHandle != nullptr || width == 0 || height == 0 ||
        BytesPerPixel(format) == 0 || pool > D3DPOOL_SCRATCH) {
        return D3DERR_INVALIDCALL;
    }
    return Adopt(texture, "texture", pool, [&](const std::string& name) {
        // The name passed to the lambda becomes the texture's record name, and its levels record
        // under it with ".levelN" added.
        return new MemoryTexture(width, height, levels, usage, format, pool, this, name);
    });
}

HRESULT RecordingDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                            Direct3DVertexBuffer** buffer, void* sharedHandle) {
    const HRESULT hr = RecordCall("CreateVertexBuffer", std::to_string(length) + ", " + Hex(usage) + ", " +
                                                            Hex(fvf) + ", " + std::to_string(DWORD(pool)));
    if (buffer != nullptr) {
        *buffer = nullptr;
    }
    if (FAILED(hr)) {
        return hr;
    }
    // Unlike CreateTexture, the pool of a buffer is not range-checked here.
    if (buffer == nullptr || sharedHandle != nullptr || length == 0) {
        return D3DERR_INVALIDCALL;
    }
    return Adopt(buffer, "vertexbuffer", pool, [&](const std::string& name) {
        return new MemoryVertexBuffer(length, usage, fvf, pool, this, name);
    });
}

HRESULT RecordingDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                           Direct3DIndexBuffer** buffer, void* sharedHandle) {
    const HRESULT hr =
        RecordCall("CreateIndexBuffer", std::to_string(length) + ", " + Hex(usage) + ", " +
                                            FormatName(format) + ", " + std::to_string(DWORD(pool)));
    if (buffer != nullptr) {
        *buffer = nullptr;
    }
    if (FAILED(hr)) {
        return hr;
    }
    if (buffer == nullptr || sharedHandle != nullptr || length == 0 ||
        (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) {
        return D3DERR_INVALIDCALL;
    }
    return Adopt(buffer, "indexbuffer", pool, [&](const std::string& name) {
        return new MemoryIndexBuffer(length, usage, format, pool, this, name);
    });
}

HRESULT RecordingDevice::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                     Direct3DSurface** surface, void* sharedHandle) {
    const HRESULT hr = RecordCall("CreateOffscreenPlainSurface",
                                  std::to_string(width) + ", " + std::to_string(height) + ", " +
                                      FormatName(format) + ", " + std::to_string(DWORD(pool)));
    if (surface != nullptr) {
        *surface = nullptr;
    }
    if (FAILED(hr)) {
        return hr;
    }
    if (surface == nullptr || sharedHandle != nullptr || width == 0 || height == 0 ||
        BytesPerPixel(format) == 0) {
        return D3DERR_INVALIDCALL;
    }
    return Adopt(surface, "surface", pool, [&](const std::string& name) {
        // Offscreen plain surfaces are always lockable and carry usage 0.
        return new MemorySurface(width, height, format, pool, 0, true, this, name);
    });
}

// --- State blocks -----------------------------------------------------------------------------

HRESULT RecordingDevice::BeginStateBlock() {
    const HRESULT hr = RecordCall("BeginStateBlock", {});
    if (FAILED(hr)) {
        return hr;
    }
    // Muted so that any device call the base makes while opening the block leaves no separate
    // record.
    ++muted;
    const HRESULT result = StateTrackingDevice::BeginStateBlock();
    --muted;
    return result;
}

HRESULT RecordingDevice::EndStateBlock(Direct3DStateBlock** block) {
    const HRESULT hr = RecordCall("EndStateBlock", {});
    if (FAILED(hr)) {
        return hr;
    }
    // Not muted: each call the base makes on this device is recorded.
    const HRESULT result = StateTrackingDevice::EndStateBlock(block);
    if (SUCCEEDED(result)) {
        // The block is registered only on success, as stateblock#id in SYSTEMMEM, so it never
        // blocks Reset; StateBlockDestroyed removes it.
        AddObject(*block, "stateblock", D3DPOOL_SYSTEMMEM);
    }
    return result;
}

HRESULT RecordingDevice::CreateStateBlock(D3DSTATEBLOCKTYPE type, Direct3DStateBlock** block) {
    const HRESULT hr = RecordCall("CreateStateBlock", std::to_string(DWORD(type)));
    if (FAILED(hr)) {
        return hr;
    }
    ++muted;
    // Muted so that any device call the base makes while capturing the current states leaves no
    // separate record.
    const HRESULT result = StateTrackingDevice::CreateStateBlock(type, block);
    --muted;
    if (SUCCEEDED(result)) {
        AddObject(*block, "stateblock", D3DPOOL_SYSTEMMEM);
    }
    return result;
}

// --- Cursor and our own -----------------------------------------------------------------------

HRESULT RecordingDevice::SetCursorProperties(UINT hotSpotX, UINT hotSpotY, Direct3DSurface* cursorImage) {
    const HRESULT hr =
        RecordCall("SetCursorProperties",
                   std::to_string(hotSpotX) + ", " + std::to_string(hotSpotY) + ", " + NameOf(cursorImage));
    if (FAILED(hr)) {
        return hr;
    }
    D3DSURFACE_DESC desc;
    // muted is raised around the image's GetDesc, so any record or forced failure it would meet
    // through this device is suppressed.
    ++muted;
    // The image must be A8R8G8B8 with the hot spot inside it. A 32×32 cursor accepts hot spots up
    // to (31, 31).
    const bool ok = cursorImage != nullptr && SUCCEEDED(cursorImage->GetDesc(&desc)) &&
                    desc.Format == D3DFMT_A8R8G8B8 && hotSpotX < desc.Width && hotSpotY < desc.Height;
    --muted;
    return ok ? S_OK : D3DERR_INVALIDCALL;
}

void RecordingDevice::SetCursorPosition(int x, int y, DWORD flags) {
    // Only logged; there is no result and nothing is checked.
    RecordCall("SetCursorPosition",
               std::to_string(x) + ", " + std::to_string(y) + ", " + std::to_string(flags));
}

BOOL RecordingDevice::ShowCursor(BOOL show) {
    RecordCall("ShowCursor", std::to_string(show));
    // The previous visibility is returned, and a forced failure cannot stop the change.
    const BOOL before = cursorShown ? TRUE : FALSE;
    cursorShown = show != FALSE;
    return before;
}

HRESULT RecordingDevice::ReadBackBuffer(std::vector<std::uint8_t>* rgba, UINT* width, UINT* height) {
    const HRESULT hr = RecordCall("ReadBackBuffer", {});
    if (FAILED(hr)) {
        return hr;
    }
    if (rgba == nullptr || width == nullptr || height == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *width = presentParams.BackBufferWidth;
    *height = presentParams.BackBufferHeight;
    // Nothing is rendered, so the pixels are all zero: width × height × 4 bytes, so 640×480 gives
    // 1,228,800.
    rgba->assign(std::size_t(*width) * *height * 4, 0);
    return S_OK;
}

void RecordingDevice::SimulateDeviceLost() {
    // Its recorded result is ignored, so a failure set for this name does not stop the loss.
    RecordCall("SimulateDeviceLost", {});
    lost = Lost::Lost;
}
