#pragma once
// A device that draws nothing and records every call, with its arguments, as text:
// "SetRenderState(D3DRS_ZENABLE, 1)", "SetTexture(0, texture#2)", "DrawPrimitiveUP(D3DPT_TRIANGLESTRIP,
// 2, 28)". Unit tests compare the list with the sequence a caller must produce. States are kept
// (getters and state blocks behave as on a real device); resources are plain memory.
#include "platform/gfx/CallRecorder.h"
#include "platform/gfx/NewObject.h"
#include "platform/gfx/StateTrackingDevice.h"

#include <map>
#include <string>
#include <vector>

class RecordingDevice : public StateTrackingDevice, private CallRecorder {
public:
    /// A device with these presentation parameters (zero sizes: 640 by 480) and the capabilities
    /// of FillDeviceCaps for a typical driver.
    explicit RecordingDevice(const D3DPRESENT_PARAMETERS& params = {});

    /// Every call so far, in order.
    const std::vector<std::string>& Calls() const { return calls; }
    /// The calls' names only ("SetRenderState"), in order.
    std::vector<std::string> CallNames() const;
    /// Forgets the calls recorded so far.
    void ClearCalls() { calls.clear(); }
    /// From now on, calls of the named method (e.g. "CreateTexture", "Present", "Texture::LockRect")
    /// fail with code; S_OK removes the failure.
    void FailCall(const std::string& method, HRESULT code);
    /// Replaces the capabilities GetDeviceCaps reports.
    void SetCaps(const D3DCAPS9& caps) { deviceCaps = caps; }
    /// Resources (textures, surfaces, buffers, state blocks) created by this device and not yet
    /// destroyed; lets tests find leaks.
    int LiveResources() const { return static_cast<int>(objects.size()); }
    /// The presentation parameters of creation or the last successful Reset.
    const D3DPRESENT_PARAMETERS& PresentParameters() const { return presentParams; }
    /// Whether the device cursor is shown.
    bool CursorShown() const { return cursorShown; }

    HRESULT TestCooperativeLevel() override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                          Direct3DSurface** backBuffer) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow,
                    const void* dirtyRegion) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT GetMaterial(D3DMATERIAL9* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT GetLight(DWORD index, D3DLIGHT9* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT GetLightEnable(DWORD index, BOOL* enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, Direct3DTexture* texture) override;
    HRESULT GetTexture(DWORD stage, Direct3DTexture** texture) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT SetStreamSource(UINT stream, Direct3DVertexBuffer* buffer, UINT offsetInBytes,
                            UINT stride) override;
    HRESULT GetStreamSource(UINT stream, Direct3DVertexBuffer** buffer, UINT* offsetInBytes,
                            UINT* stride) override;
    HRESULT SetIndices(Direct3DIndexBuffer* indices) override;
    HRESULT GetIndices(Direct3DIndexBuffer** indices) override;
    HRESULT SetVertexShader(Direct3DVertexShader* shader) override;
    HRESULT SetPixelShader(Direct3DPixelShader* shader) override;
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                 UINT numVertices, UINT startIndex, UINT primitiveCount) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                            UINT stride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                   UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                   const void* vertexData, UINT stride) override;
    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                          Direct3DTexture** texture, void* sharedHandle) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               Direct3DVertexBuffer** buffer, void* sharedHandle) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              Direct3DIndexBuffer** buffer, void* sharedHandle) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        Direct3DSurface** surface, void* sharedHandle) override;
    HRESULT BeginStateBlock() override;
    HRESULT EndStateBlock(Direct3DStateBlock** block) override;
    HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, Direct3DStateBlock** block) override;
    HRESULT SetCursorProperties(UINT hotSpotX, UINT hotSpotY, Direct3DSurface* cursorImage) override;
    void SetCursorPosition(int x, int y, DWORD flags) override;
    BOOL ShowCursor(BOOL show) override;
    HRESULT ReadBackBuffer(std::vector<std::uint8_t>* rgba, UINT* width, UINT* height) override;
    void SimulateDeviceLost() override;

protected:
    ~RecordingDevice() override;
    void BackBufferSize(UINT* width, UINT* height) const override;
    void StateBlockCall(const char* operation, const StateBlock* block, bool starting) override;
    void StateBlockDestroyed(const StateBlock* block) override;

private:
    struct ObjectInfo {
        std::string name; ///< "texture#3"
        D3DPOOL pool = D3DPOOL_DEFAULT;
    };

    HRESULT RecordCall(const std::string& name, const std::string& args) override;
    void ResourceDestroyed(const void* resource) override;
    /// Registers a new object and returns its name ("texture#3").
    std::string AddObject(const void* object, const char* kind, D3DPOOL pool);
    /// Makes a resource with make(its name) and registers it; E_OUTOFMEMORY when there is no
    /// memory for it.
    template <class T, class Make>
    HRESULT Adopt(T** out, const char* kind, D3DPOOL pool, Make make) {
        const std::string name = std::string(kind) + "#" + std::to_string(nextObjectId);
        const HRESULT hr = NewObject(out, [&] { return make(name); });
        if (SUCCEEDED(hr)) {
            AddObject(*out, kind, pool);
        }
        return hr;
    }
    /// "texture#3", or "null".
    std::string NameOf(const void* object) const;

    std::vector<std::string> calls;
    std::map<std::string, HRESULT> failures;
    D3DCAPS9 deviceCaps;
    D3DPRESENT_PARAMETERS presentParams;
    std::map<const void*, ObjectInfo> objects; ///< live resources and state blocks
    int nextObjectId = 1;
    int muted = 0; ///< > 0 while a state block applies its states: those calls are not recorded
    bool inScene = false;
    bool cursorShown = false;
    enum class Lost { No, Lost, NotReset } lost = Lost::No;
};
