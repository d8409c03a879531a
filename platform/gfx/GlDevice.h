#pragma once
// The graphics device over OpenGL 2.1 (compatibility profile) on an SDL window. Drawing goes into
// the device's own framebuffer object (the back buffer), which Present copies to the window. The
// fixed-function state is kept by StateTrackingDevice and sent to GL when a draw needs it, through
// a cache that drops calls repeating the state GL already has.
#include "platform/gfx/D3DTypes.h"
#include "platform/gfx/FvfLayout.h"
#include "platform/gfx/GlCapabilities.h"
#include "platform/gfx/GlObject.h"
#include "platform/gfx/GlStateCache.h"
#include "platform/gfx/PresentPacer.h"
#include "platform/gfx/StateTrackingDevice.h"

#include <set>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Cursor;
class Direct3DDevice;

/// Creates an OpenGL device drawing into window (created with SDL_WINDOW_OPENGL). Zero back-buffer
/// sizes in params mean the window's drawable size. behaviorFlags are the D3DCREATE_* flags.
/// PresentationInterval IMMEDIATE presents unpaced; DEFAULT and ONE pace to the display's refresh
/// rate (60 Hz when unknown). Windowed FALSE makes the window fullscreen in the back-buffer mode.
/// On failure *device is null, the result is D3DERR_NOTAVAILABLE (no suitable context) or
/// D3DERR_INVALIDCALL (bad arguments), and *message (when given) says why.
HRESULT CreateGlDevice(SDL_Window* window, const D3DPRESENT_PARAMETERS& params, DWORD behaviorFlags,
                       Direct3DDevice** device, std::string* message = nullptr);

class GlDevice : public StateTrackingDevice {
public:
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
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT SetLight(DWORD index, const D3DLIGHT9* light) override;
    HRESULT LightEnable(DWORD index, BOOL enable) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT SetTexture(DWORD stage, Direct3DTexture* texture) override;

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

    HRESULT SetCursorProperties(UINT hotSpotX, UINT hotSpotY, Direct3DSurface* cursorImage) override;
    void SetCursorPosition(int x, int y, DWORD flags) override;
    BOOL ShowCursor(BOOL show) override;
    HRESULT ReadBackBuffer(std::vector<std::uint8_t>* rgba, UINT* width, UINT* height) override;
    void SimulateDeviceLost() override;

    // --- For the device's own resources ---------------------------------------------------------

    /// Makes the device's context current on this thread when it is not.
    void MakeCurrent();
    /// Registers a live GL object (orphaned if the device goes first); DEFAULT-pool objects are
    /// counted, as they must all be released before Reset.
    void Register(GlObject* object, D3DPOOL pool);
    void Unregister(GlObject* object, D3DPOOL pool);
    /// Binds a texture, or a buffer to GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER, to upload into
    /// it, keeping the state cache right.
    void BindTextureForUpload(unsigned int name);
    void BindBufferForUpload(unsigned int target, unsigned int name);
    /// A GL object is being deleted; the cache forgets where it was bound.
    void TextureDestroyed(unsigned int name);
    void BufferDestroyed(unsigned int name);

protected:
    void BackBufferSize(UINT* width, UINT* height) const override;

private:
    friend HRESULT CreateGlDevice(SDL_Window*, const D3DPRESENT_PARAMETERS&, DWORD, Direct3DDevice**,
                                  std::string*);

    /// Where the vertices of a draw come from.
    struct VertexSource {
        unsigned int buffer = 0;           ///< GL buffer, or 0 for memory
        const std::uint8_t* gpu = nullptr; ///< first vertex: offset into buffer, or memory address
        const std::uint8_t* cpu = nullptr; ///< first vertex in memory (for processor-side blending)
        UINT stride = 0;
    };
    /// Where the indices of a draw come from.
    struct IndexSource {
        unsigned int buffer = 0;           ///< GL buffer, or 0 for memory
        const std::uint8_t* gpu = nullptr; ///< first index: offset into buffer, or memory address
        const std::uint8_t* cpu = nullptr; ///< first index in memory
        bool wide = false;                 ///< 32-bit indices
        UINT minIndex = 0;
        UINT numVertices = 0;
    };

    GlDevice(SDL_Window* window, void* context, const D3DPRESENT_PARAMETERS& params, DWORD behaviorFlags);
    ~GlDevice() override;

    HRESULT CreateBackBuffer(std::string* message);
    void DestroyBackBuffer();
    HRESULT ApplyPresentParameters(D3DPRESENT_PARAMETERS& params, std::string* message);
    void InitialiseGlState();
    HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const VertexSource& vertices,
                 const IndexSource* indices);
    void FlushState(const FvfLayout& layout, bool blended);
    void ApplyViewport(bool pretransformed);
    void ApplyTransforms(bool pretransformed, bool blended, bool projectionChanged);
    void ApplyLights();
    void ApplyLighting(bool pretransformed, const FvfLayout& layout);
    void ApplyMaterial();
    void ApplyRaster();
    void ApplyStages();
    void ApplySampler(DWORD stage, unsigned int textureName);
    void SetVertexPointers(const FvfLayout& layout, const VertexSource& vertices,
                           const float* blendedPositions, const float* blendedNormals);
    /// Resolves a multisampled back buffer; returns the framebuffer that holds the final pixels.
    unsigned int ResolvedFramebuffer();

    SDL_Window* window;
    void* context;
    D3DPRESENT_PARAMETERS presentParams;
    DWORD behaviorFlags;
    GlCapabilities gl;
    D3DCAPS9 caps;
    GlStateCache cache;
    PresentPacer pacer;

    // The back buffer: a framebuffer object with colour and depth/stencil renderbuffers, and a
    // single-sample copy when it is multisampled.
    unsigned int framebuffer = 0;
    unsigned int colorBuffer = 0;
    unsigned int depthBuffer = 0;
    unsigned int resolveFramebuffer = 0;
    unsigned int resolveColorBuffer = 0;
    UINT width = 0;
    UINT height = 0;
    bool hasDepth = false;
    bool hasStencil = false;

    unsigned int whiteTexture = 0; ///< 1x1 white, read by stages that use a missing texture as argument 2
    std::uint32_t dirty = ~0u;     ///< groups of state to send to GL before the next draw
    bool lastPretransformed = false;
    bool lastBlended = false;
    int lastDiffuse = -2; ///< diffuse offset of the last draw's layout (-2: none yet)
    int lastNormal = -2;
    UINT activeStages = 0;     ///< texture stages in use after ApplyStages
    unsigned int glLights = 0; ///< GL lights enabled by the last ApplyLights
    std::vector<float> blendPositions;
    std::vector<float> blendNormals;

    bool inScene = false;
    enum class Lost { No, Lost, NotReset } lost = Lost::No;
    int defaultPoolObjects = 0;
    std::set<GlObject*> objects; ///< live GL objects of this device
    SDL_Cursor* cursor = nullptr;
    bool cursorShown = false;
};
