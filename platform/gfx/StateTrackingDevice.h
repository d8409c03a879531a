#pragma once
// The part of a device that keeps its fixed-function state: setters validate and store values,
// getters read them, and state blocks record and replay them. Concrete devices read the stored
// state when they draw.
#include "platform/gfx/DeviceState.h"
#include "platform/gfx/Direct3DDevice.h"
#include "platform/gfx/StateKey.h"

class StateBlock;

class StateTrackingDevice : public Direct3DDevice {
public:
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
    HRESULT BeginStateBlock() override;
    HRESULT EndStateBlock(Direct3DStateBlock** block) override;
    HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, Direct3DStateBlock** block) override;

protected:
    StateTrackingDevice();
    ~StateTrackingDevice() override;

    /// The current state (what draws use).
    const DeviceState& State() const { return state; }
    /// Back to the defaults with the given back-buffer size; releases bound objects and any
    /// block being recorded.
    void ResetState(UINT backBufferWidth, UINT backBufferHeight, bool depthBuffer);
    /// Drops the device's own references: the bound textures, stream source and index buffer,
    /// and the block being recorded. Reset calls it before counting the resources the caller
    /// still holds; derived devices call it first in their destructor, while the bookkeeping
    /// that destroyed resources report to still exists.
    void ReleaseBindings();
    /// Unbinds the stream source and the index buffer, as user-pointer draws do.
    void UnbindStreams();
    /// Back-buffer size that viewports must fit in.
    virtual void BackBufferSize(UINT* width, UINT* height) const = 0;
    /// Told when one of this device's state blocks starts (starting true) and ends an operation
    /// ("StateBlock::Capture", "StateBlock::Apply"); the states it sets in between come from it.
    virtual void StateBlockCall(const char* operation, const StateBlock* block, bool starting) {}
    /// Told when one of this device's state blocks is destroyed.
    virtual void StateBlockDestroyed(const StateBlock* block) {}

    friend class StateBlock;

private:
    /// The state that setters write: the block being recorded, else the device's own.
    DeviceState& Target();
    /// Adds a state to the block being recorded.
    void Note(StateKind kind, DWORD a = 0, DWORD b = 0);

    DeviceState state;
    StateBlock* recording = nullptr; ///< owned reference while BeginStateBlock is open
};
