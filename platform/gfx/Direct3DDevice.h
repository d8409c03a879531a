#pragma once
// The graphics device: the fixed-function rendering interface the game draws through, with the
// calls and semantics of a Direct3D 9 device. GlDevice implements it over OpenGL; RecordingDevice
// records the calls for tests. Pointers to resources are passed without transferring ownership
// unless a call says it hands out a reference (Create*, Get* returning objects), which the caller
// releases.
#include "platform/gfx/D3DTypes.h"
#include "platform/gfx/Direct3DIndexBuffer.h"
#include "platform/gfx/Direct3DStateBlock.h"
#include "platform/gfx/Direct3DSurface.h"
#include "platform/gfx/Direct3DTexture.h"
#include "platform/gfx/Direct3DVertexBuffer.h"
#include "platform/gfx/RefCounted.h"

#include <cstdint>
#include <vector>

struct RECT;
/// Programmable shaders are not offered; these only let callers pass null.
class Direct3DVertexShader;
class Direct3DPixelShader;

class Direct3DDevice : public RefCounted {
public:
    // --- Device life: cooperative level, capabilities, presentation ---------------------------

    /// S_OK when the device can draw; D3DERR_DEVICELOST while lost and not yet resettable;
    /// D3DERR_DEVICENOTRESET when it is lost and Reset can restore it.
    virtual HRESULT TestCooperativeLevel() = 0;
    /// The device's capabilities.
    virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) = 0;
    /// Back buffer `index` (only 0) of swap chain 0, with a reference; GetDesc tells its size and
    /// format. It cannot be locked: ReadBackBuffer reads its pixels.
    virtual HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                  Direct3DSurface** backBuffer) = 0;
    /// Re-creates the back buffer with new parameters (zero sizes: the window's drawable size,
    /// written back into params). Every DEFAULT-pool resource must have been released by the
    /// caller first (the device's own bindings do not count: Reset unbinds everything),
    /// otherwise D3DERR_INVALIDCALL and the device stays in need of a reset. States return to
    /// their defaults.
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* params) = 0;
    /// Shows the back buffer (all arguments must be null) and paces to the present interval.
    /// D3DERR_DEVICELOST when the device has been lost.
    virtual HRESULT Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow,
                            const void* dirtyRegion) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    /// Clears the viewport (or the given rectangles inside it) to a colour, depth and stencil.
    virtual HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                          DWORD stencil) = 0;

    // --- Fixed-function state --------------------------------------------------------------------

    /// World (and indexed world D3DTS_WORLDMATRIX(n), n < 256), view, projection, texture matrices.
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
    /// Transform := matrix × current transform.
    virtual HRESULT MultiplyTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    /// The viewport must lie inside the back buffer.
    virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL9* material) = 0;
    /// Light parameters of slot index (index < caps.MaxActiveLights).
    virtual HRESULT SetLight(DWORD index, const D3DLIGHT9* light) = 0;
    virtual HRESULT GetLight(DWORD index, D3DLIGHT9* light) = 0;
    /// Turns a light slot on or off; enabling a slot never set gives it the default light.
    virtual HRESULT LightEnable(DWORD index, BOOL enable) = 0;
    virtual HRESULT GetLightEnable(DWORD index, BOOL* enable) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) = 0;
    /// Texture-stage operation and arguments (stage < D3DMAX_TEXTURE_STAGES).
    virtual HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) = 0;
    /// Sampler filters and addressing (sampler < D3DMAX_TEXTURE_STAGES).
    virtual HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) = 0;
    virtual HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) = 0;
    /// Binds a texture (or null) to a stage; the device holds a reference while it is bound.
    virtual HRESULT SetTexture(DWORD stage, Direct3DTexture* texture) = 0;
    /// The bound texture with a reference for the caller, or null.
    virtual HRESULT GetTexture(DWORD stage, Direct3DTexture** texture) = 0;
    /// Vertex format of the following draws.
    virtual HRESULT SetFVF(DWORD fvf) = 0;
    virtual HRESULT GetFVF(DWORD* fvf) = 0;
    /// Vertex buffer of stream 0 (the only stream), with the byte offset of the first vertex and
    /// the vertex stride in bytes.
    virtual HRESULT SetStreamSource(UINT stream, Direct3DVertexBuffer* buffer, UINT offsetInBytes,
                                    UINT stride) = 0;
    /// The vertex buffer of stream 0 (with a reference for the caller, or null), offset and stride.
    virtual HRESULT GetStreamSource(UINT stream, Direct3DVertexBuffer** buffer, UINT* offsetInBytes,
                                    UINT* stride) = 0;
    /// Index buffer of the following indexed draws.
    virtual HRESULT SetIndices(Direct3DIndexBuffer* indices) = 0;
    /// The index buffer with a reference for the caller, or null.
    virtual HRESULT GetIndices(Direct3DIndexBuffer** indices) = 0;
    /// Only null (fixed-function processing) is accepted.
    virtual HRESULT SetVertexShader(Direct3DVertexShader* shader) = 0;
    /// Only null (fixed-function processing) is accepted.
    virtual HRESULT SetPixelShader(Direct3DPixelShader* shader) = 0;

    // --- Drawing (between BeginScene and EndScene) ------------------------------------------------

    /// Draws primitiveCount primitives from stream 0, starting at vertex startVertex.
    virtual HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) = 0;
    /// Draws from stream 0 and the index buffer; each index is offset by baseVertexIndex, and
    /// the vertices used lie in [minVertexIndex, minVertexIndex + numVertices).
    virtual HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                         UINT numVertices, UINT startIndex, UINT primitiveCount) = 0;
    /// Draws vertices read from caller memory; afterwards stream 0 is unset.
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                    UINT stride) = 0;
    /// Draws indexed vertices from caller memory; afterwards stream 0 and the indices are unset.
    virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                           UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                           const void* vertexData, UINT stride) = 0;

    // --- Resources ---------------------------------------------------------------------------------

    /// A texture of levels mipmap levels (0: the full chain). sharedHandle must be null.
    virtual HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                  D3DPOOL pool, Direct3DTexture** texture, void* sharedHandle) = 0;
    /// A vertex buffer of length bytes.
    virtual HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                       Direct3DVertexBuffer** buffer, void* sharedHandle) = 0;
    /// An index buffer of length bytes in D3DFMT_INDEX16 or D3DFMT_INDEX32.
    virtual HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                      Direct3DIndexBuffer** buffer, void* sharedHandle) = 0;
    /// A lockable image in system memory (SYSTEMMEM or SCRATCH pool), e.g. for the cursor.
    virtual HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                                Direct3DSurface** surface, void* sharedHandle) = 0;

    // --- State blocks ----------------------------------------------------------------------------

    /// Starts recording: the following state calls go into the block only; the device's own
    /// state stays as it was.
    virtual HRESULT BeginStateBlock() = 0;
    /// Ends recording and hands out the block with the recorded states and values.
    virtual HRESULT EndStateBlock(Direct3DStateBlock** block) = 0;
    /// A block holding every state of the given kind with its current value.
    virtual HRESULT CreateStateBlock(D3DSTATEBLOCKTYPE type, Direct3DStateBlock** block) = 0;

    // --- Cursor ----------------------------------------------------------------------------------

    /// Makes the A8R8G8B8 surface the device's mouse cursor with the given hot spot.
    virtual HRESULT SetCursorProperties(UINT hotSpotX, UINT hotSpotY, Direct3DSurface* cursorImage) = 0;
    /// Moves the cursor to client coordinates (x, y).
    virtual void SetCursorPosition(int x, int y, DWORD flags) = 0;
    /// Shows or hides the device cursor; returns whether it was shown before.
    virtual BOOL ShowCursor(BOOL show) = 0;

    // --- Our own additions ----------------------------------------------------------------------

    /// Reads the back buffer as RGBA8 rows, top row first (call before Present). S_OK and the
    /// size on success.
    virtual HRESULT ReadBackBuffer(std::vector<std::uint8_t>* rgba, UINT* width, UINT* height) = 0;
    /// Test hook: makes the device lost, as when another program takes the display. Present then
    /// returns D3DERR_DEVICELOST; TestCooperativeLevel returns D3DERR_DEVICELOST once, then
    /// D3DERR_DEVICENOTRESET until Reset succeeds.
    virtual void SimulateDeviceLost() = 0;
};
