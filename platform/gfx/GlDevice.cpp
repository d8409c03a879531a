/*
 * Implements the graphics device over an OpenGL 2.1 compatibility context. State setters call the
 * StateTrackingDevice base, then set dirty bits for the groups of GL state the change touches.
 * Each draw method that passes its checks builds a vertex (and index) source and calls Draw, which
 * runs FlushState to send only the dirty groups before glDrawArrays or glDrawRangeElements.
 * Drawing goes into the device's own framebuffer object, resolved into a single-sample one when
 * multisampled, which Present blits to the window and ReadBackBuffer reads. GL-backed resources
 * register with the device, so Reset can refuse while DEFAULT-pool objects remain and the
 * destructor can orphan them.
 */
#include "platform/gfx/GlDevice.h"

#include "platform/gfx/GlBuffer.h"
#include "platform/gfx/GlTexture.h"
#include "platform/gfx/MemorySurface.h"
#include "platform/gfx/NewObject.h"
#include "platform/gfx/PixelFormat.h"
#include "platform/gfx/VertexBlender.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace {

// Groups of state sent to GL together when one of their values changed.
constexpr std::uint32_t kDirtyViewport = 1u << 0;
// The modelview matrix; it is also reloaded after ApplyLights, which leaves the view matrix in it.
constexpr std::uint32_t kDirtyTransforms = 1u << 1;
constexpr std::uint32_t kDirtyLights = 1u << 2;
// GL_LIGHTING on or off, the light model and vertex-colour tracking of the material.
constexpr std::uint32_t kDirtyLighting = 1u << 3;
constexpr std::uint32_t kDirtyMaterial = 1u << 4;
// Depth, blending, alpha test, culling, fill mode, shading, stencil, colour mask and point size,
// all sent by ApplyRaster.
constexpr std::uint32_t kDirtyRaster = 1u << 5;
// Texture bindings, combiners, factor colour, sampler parameters and texture matrices of the
// stages.
constexpr std::uint32_t kDirtyStages = 1u << 6;
// Kept apart from the modelview so the projection is reloaded only when it changed or a
// pretransformed draw replaced it.
constexpr std::uint32_t kDirtyProjection = 1u << 7;
constexpr std::uint32_t kDirtyAll = 0xFF;

// Matches the MaxActiveLights reported in the caps; enabled lights beyond this count are left out.
constexpr DWORD kMaxGlLights = 8;
// Used for pacing when neither the parameters nor the display report a refresh rate.
constexpr UINT kDefaultRefreshRate = 60;

/// Maps the [0, 1] depth of a D3D projection to GL's [-1, 1]: z' = 2z - w (row-vector form).
const D3DMATRIX kDepthToGl(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1);

// D3DBLEND_ONE and any unknown value give GL_ONE. The BOTH modes only yield their source factor
// here; ApplyRaster sets their destination factor.
GLenum BlendFactor(DWORD blend) {
    switch (blend) {
    case D3DBLEND_ZERO:
        return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
        return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
        return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
    case D3DBLEND_BOTHSRCALPHA:
        return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
    case D3DBLEND_BOTHINVSRCALPHA:
        return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
        return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
        return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
        return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
        return GL_ONE_MINUS_DST_COLOR;
    case D3DBLEND_SRCALPHASAT:
        return GL_SRC_ALPHA_SATURATE;
    case D3DBLEND_BLENDFACTOR:
        return GL_CONSTANT_COLOR;
    case D3DBLEND_INVBLENDFACTOR:
        return GL_ONE_MINUS_CONSTANT_COLOR;
    default:
        return GL_ONE;
    }
}

// D3DCMP_ALWAYS and any unknown value give GL_ALWAYS.
GLenum CompareFunc(DWORD func) {
    switch (func) {
    case D3DCMP_NEVER:
        return GL_NEVER;
    case D3DCMP_LESS:
        return GL_LESS;
    case D3DCMP_EQUAL:
        return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
        return GL_LEQUAL;
    case D3DCMP_GREATER:
        return GL_GREATER;
    case D3DCMP_NOTEQUAL:
        return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
        return GL_GEQUAL;
    default:
        return GL_ALWAYS;
    }
}

GLenum BlendEquation(DWORD op) {
    switch (op) {
    case D3DBLENDOP_SUBTRACT:
        return GL_FUNC_SUBTRACT;
    case D3DBLENDOP_REVSUBTRACT:
        return GL_FUNC_REVERSE_SUBTRACT;
    case D3DBLENDOP_MIN:
        return GL_MIN;
    case D3DBLENDOP_MAX:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// The saturating INCRSAT and DECRSAT map to GL's clamping GL_INCR and GL_DECR, the wrapping INCR
// and DECR to the _WRAP forms; KEEP and unknown values keep.
GLenum StencilOperation(DWORD op) {
    switch (op) {
    case D3DSTENCILOP_ZERO:
        return GL_ZERO;
    case D3DSTENCILOP_REPLACE:
        return GL_REPLACE;
    case D3DSTENCILOP_INCRSAT:
        return GL_INCR;
    case D3DSTENCILOP_DECRSAT:
        return GL_DECR;
    case D3DSTENCILOP_INVERT:
        return GL_INVERT;
    case D3DSTENCILOP_INCR:
        return GL_INCR_WRAP;
    case D3DSTENCILOP_DECR:
        return GL_DECR_WRAP;
    default:
        return GL_KEEP;
    }
}

// WRAP, and any mode without a case here such as MIRRORONCE, falls back to GL_REPEAT.
GLint AddressMode(DWORD mode) {
    switch (mode) {
    case D3DTADDRESS_MIRROR:
        return GL_MIRRORED_REPEAT;
    case D3DTADDRESS_CLAMP:
        return GL_CLAMP_TO_EDGE;
    case D3DTADDRESS_BORDER:
        return GL_CLAMP_TO_BORDER;
    default:
        return GL_REPEAT;
    }
}

// Any minification filter from LINEAR upwards counts as linear; a mip filter without a case (NONE)
// gives a filter without mipmaps, e.g. LINEAR with NONE gives GL_LINEAR.
GLint MinFilter(DWORD minFilter, DWORD mipFilter) {
    const bool linear = minFilter >= D3DTEXF_LINEAR;
    switch (mipFilter) {
    case D3DTEXF_POINT:
        return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    case D3DTEXF_LINEAR:
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    default:
        return linear ? GL_LINEAR : GL_NEAREST;
    }
}

// D3DCOLOR is 0xAARRGGBB: 0x80FF0000 becomes (1, 0, 0, 0.502).
void ColourFromArgb(D3DCOLOR argb, GLfloat out[4]) {
    out[0] = ((argb >> 16) & 0xFF) / 255.0f;
    out[1] = ((argb >> 8) & 0xFF) / 255.0f;
    out[2] = (argb & 0xFF) / 255.0f;
    out[3] = (argb >> 24) / 255.0f;
}

void ColourValue(const D3DCOLORVALUE& c, GLfloat out[4]) {
    out[0] = c.r;
    out[1] = c.g;
    out[2] = c.b;
    out[3] = c.a;
}

/// GL primitive mode and vertex (or index) count of primitiveCount D3D primitives.
bool PrimitiveOf(D3DPRIMITIVETYPE type, UINT primitiveCount, GLenum* mode, UINT* count) {
    // Vertex counts follow from primitive counts: 4 triangles need 12 vertices as a list but 6 as
    // a strip or fan, 3 lines need 6 as a list and 4 as a strip. Unknown types return false, which
    // callers turn into D3DERR_INVALIDCALL.
    switch (type) {
    case D3DPT_POINTLIST:
        *mode = GL_POINTS;
        *count = primitiveCount;
        return true;
    case D3DPT_LINELIST:
        *mode = GL_LINES;
        *count = primitiveCount * 2;
        return true;
    case D3DPT_LINESTRIP:
        *mode = GL_LINE_STRIP;
        *count = primitiveCount + 1;
        return true;
    case D3DPT_TRIANGLELIST:
        *mode = GL_TRIANGLES;
        *count = primitiveCount * 3;
        return true;
    case D3DPT_TRIANGLESTRIP:
        *mode = GL_TRIANGLE_STRIP;
        *count = primitiveCount + 2;
        return true;
    case D3DPT_TRIANGLEFAN:
        *mode = GL_TRIANGLE_FAN;
        *count = primitiveCount + 2;
        return true;
    default:
        return false;
    }
}

/// GL combiner source and operand of a texture-stage argument.
void CombinerArgument(DWORD arg, bool alpha, GLint* source, GLint* operand) {
    // Diffuse and specular both read the interpolated primary colour; TFACTOR and CONSTANT read
    // the unit's environment colour, which ApplyStages sets to D3DRS_TEXTUREFACTOR; CURRENT, TEMP
    // and everything else read the previous stage's result.
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE:
    case D3DTA_SPECULAR:
        *source = GL_PRIMARY_COLOR;
        break;
    case D3DTA_TEXTURE:
        *source = GL_TEXTURE;
        break;
    case D3DTA_TFACTOR:
    case D3DTA_CONSTANT:
        *source = GL_CONSTANT;
        break;
    default: // D3DTA_CURRENT, D3DTA_TEMP
        *source = GL_PREVIOUS;
        break;
    }
    const bool complement = (arg & D3DTA_COMPLEMENT) != 0;
    // The alpha combiner always reads alpha; a colour argument with ALPHAREPLICATE reads its alpha
    // into all three channels.
    if (alpha || (arg & D3DTA_ALPHAREPLICATE) != 0) {
        *operand = complement ? GL_ONE_MINUS_SRC_ALPHA : GL_SRC_ALPHA;
    } else {
        *operand = complement ? GL_ONE_MINUS_SRC_COLOR : GL_SRC_COLOR;
    }
}

/// Sets the colour (or alpha) combiner of a texture unit to a D3D texture operation.
void SetCombiner(GlStateCache& cache, GLuint unit, bool alpha, DWORD op, DWORD arg0, DWORD arg1, DWORD arg2) {
    // D3DTOP_MODULATE keeps these defaults: GL_MODULATE of arg1 and arg2 at scale 1.
    GLint mode = GL_MODULATE;
    GLint scale = 1;
    // GL numbers combiner sources from 0 while D3D's main arguments are arg1 and arg2, so those
    // take slots 0 and 1; slot 2 is used only by the three-source modes below.
    DWORD args[3] = {arg1, arg2, D3DTA_CURRENT};
    int count = 2;
    switch (op) {
    case D3DTOP_SELECTARG1:
        mode = GL_REPLACE;
        count = 1;
        break;
    case D3DTOP_SELECTARG2:
        mode = GL_REPLACE;
        args[0] = arg2;
        count = 1;
        break;
    case D3DTOP_MODULATE2X:
        scale = 2;
        break;
    case D3DTOP_MODULATE4X:
        scale = 4;
        break;
    case D3DTOP_ADD:
        mode = GL_ADD;
        break;
    case D3DTOP_ADDSIGNED:
        mode = GL_ADD_SIGNED;
        break;
    case D3DTOP_ADDSIGNED2X:
        mode = GL_ADD_SIGNED;
        scale = 2;
        break;
    case D3DTOP_SUBTRACT:
        mode = GL_SUBTRACT;
        break;
    case D3DTOP_BLENDDIFFUSEALPHA:
    case D3DTOP_BLENDTEXTUREALPHA:
    case D3DTOP_BLENDFACTORALPHA:
    case D3DTOP_BLENDCURRENTALPHA: {
        static constexpr DWORD kWeights[] = {D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTA_TFACTOR, D3DTA_CURRENT};
        // GL_INTERPOLATE yields source0 × source2 + source1 × (1 − source2): arg1 and arg2 keep
        // their slots and the weighting alpha goes into the third.
        mode = GL_INTERPOLATE;
        args[2] = kWeights[op - D3DTOP_BLENDDIFFUSEALPHA] | D3DTA_ALPHAREPLICATE;
        count = 3;
        break;
    }
    case D3DTOP_LERP:
        mode = GL_INTERPOLATE;
        // LERP weights with arg0, so arg0 becomes the third source, giving arg1 × arg0 + arg2 × (1
        // − arg0).
        args[2] = arg0;
        count = 3;
        break;
    case D3DTOP_DOTPRODUCT3:
        // GL's dot-product mode exists only for colour; the alpha side modulates instead.
        mode = alpha ? GL_MODULATE : GL_DOT3_RGB;
        break;
    default: // D3DTOP_MODULATE and the operations GL_COMBINE cannot express
        break;
    }
    cache.TexEnv(unit, alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB, mode);
    cache.TexEnv(unit, alpha ? GL_ALPHA_SCALE : GL_RGB_SCALE, scale);
    for (int i = 0; i < count; ++i) {
        GLint source = 0;
        GLint operand = 0;
        CombinerArgument(args[i], alpha, &source, &operand);
        // Adding i relies on GL's SOURCE0..2 and OPERAND0..2 enums being consecutive.
        cache.TexEnv(unit, (alpha ? GL_SOURCE0_ALPHA : GL_SOURCE0_RGB) + i, source);
        cache.TexEnv(unit, (alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB) + i, operand);
    }
}

/// A vertex or index buffer: in memory for the SYSTEMMEM and SCRATCH pools, otherwise with a GL
/// copy. format is the FVF code or the index format; formatOk tells whether it is acceptable.
template <class Memory, class Gl, class Interface, class Format>
HRESULT CreateBuffer(GlDevice* device, UINT length, DWORD usage, Format format, D3DPOOL pool,
                     Interface** buffer, void* sharedHandle, bool formatOk) {
    if (buffer == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *buffer = nullptr;
    // Pools above SCRATCH, a zero length, a shared handle and an unacceptable format are refused
    // before anything is allocated.
    if (sharedHandle != nullptr || length == 0 || pool > D3DPOOL_SCRATCH || !formatOk) {
        return D3DERR_INVALIDCALL;
    }
    // SYSTEMMEM and SCRATCH buffers live in memory only; DEFAULT and MANAGED ones also get a GL
    // buffer object, and their constructor registers them with the device.
    if (pool == D3DPOOL_SYSTEMMEM || pool == D3DPOOL_SCRATCH) {
        return NewObject(buffer, [&] { return new Memory(length, usage, format, pool); });
    }
    // The GL buffer object is made in the constructor, which needs this device's context current.
    device->MakeCurrent();
    return NewObject(buffer, [&] { return new Gl(device, length, usage, format, pool); });
}

/// Whether each of count indices (16- or 32-bit) is below limit.
bool AllBelow(const std::uint8_t* indices, bool wide, UINT count, UINT limit) {
    // Indices are copied out with memcpy, so the data need not be aligned. Example: count 3, limit
    // 30 and indices {0, 5, 30} returns false at the third.
    for (UINT i = 0; i < count; ++i) {
        std::uint32_t index = 0;
        if (wide) {
            std::memcpy(&index, indices + 4 * std::size_t(i), 4);
        } else {
            std::uint16_t narrow = 0;
            std::memcpy(&narrow, indices + 2 * std::size_t(i), 2);
            index = narrow;
        }
        if (index >= limit) {
            return false;
        }
    }
    return true;
}

/// Renderbuffer formats of a depth/stencil format.
GLenum DepthStorage(D3DFORMAT format, bool* stencil) {
    // D15S1 gets depth only, while every format not listed (D24S8 and the rest) gets a packed
    // 24-bit depth and 8-bit stencil buffer, which is then attached at both points.
    switch (format) {
    case D3DFMT_D16:
    case D3DFMT_D16_LOCKABLE:
    case D3DFMT_D15S1:
        *stencil = false;
        return GL_DEPTH_COMPONENT16;
    case D3DFMT_D24X8:
    case D3DFMT_D32:
        *stencil = false;
        return GL_DEPTH_COMPONENT24;
    default:
        *stencil = true;
        return GL_DEPTH24_STENCIL8;
    }
}

} // namespace

// --- Creation and destruction -------------------------------------------------------------------

HRESULT CreateGlDevice(SDL_Window* window, const D3DPRESENT_PARAMETERS& params, DWORD behaviorFlags,
                       Direct3DDevice** device, std::string* message) {
    // Checked before anything is touched, so on this failure *device is left as it was.
    if (device == nullptr || window == nullptr) {
        if (message != nullptr) {
            *message = "cannot create the OpenGL device: no window or no place for the device given";
        }
        return D3DERR_INVALIDCALL;
    }
    *device = nullptr;
    // SDL applies these attributes when it creates a context, so they must be set before the
    // fallback context below.
    RequestGlContextAttributes();
    // The capability probe's context has the same attributes; the driver's set-up is paid once.
    auto context = static_cast<SDL_GLContext>(TakeProbeGlContext());
    // A probe context that cannot be made current on this window is deleted and replaced by a new
    // one.
    if (context != nullptr && SDL_GL_MakeCurrent(window, context) != 0) {
        SDL_GL_DeleteContext(context);
        context = nullptr;
    }
    if (context == nullptr) {
        context = SDL_GL_CreateContext(window);
    }
    if (context == nullptr) {
        if (message != nullptr) {
            *message = std::string("cannot create an OpenGL 2.1 context on the window: ") + SDL_GetError() +
                       " (the window must be created with SDL_WINDOW_OPENGL; install a Mesa driver, or set "
                       "SDL_VIDEODRIVER=offscreen for headless use)";
        }
        return D3DERR_NOTAVAILABLE;
    }
    // epoxy reports the version times ten, e.g. 21 for 2.1, which the message splits back into
    // major and minor.
    const int version = epoxy_gl_version();
    // Framebuffer objects carry the device's own back buffer, and BGRA vertex arrays let D3DCOLOR
    // bytes serve as colour arrays unchanged.
    const bool framebuffers = version >= 30 || epoxy_has_gl_extension("GL_ARB_framebuffer_object");
    const bool bgra = version >= 32 || epoxy_has_gl_extension("GL_ARB_vertex_array_bgra") ||
                      epoxy_has_gl_extension("GL_EXT_vertex_array_bgra");
    if (version < 21 || !framebuffers || !bgra) {
        if (message != nullptr) {
            *message =
                "the OpenGL driver offers version " + std::to_string(version / 10) + "." +
                std::to_string(version % 10) +
                "; the device needs 2.1 with framebuffer objects and BGRA vertex colours (update the driver)";
        }
        SDL_GL_DeleteContext(context);
        return D3DERR_NOTAVAILABLE;
    }
    // From here the context belongs to the device, whose destructor deletes it.
    auto* created = new GlDevice(window, context, params, behaviorFlags);
    // The parameters are applied to a copy: zero sizes and an unknown format filled in by
    // ApplyPresentParameters are kept by the device but not written back to the caller's params.
    D3DPRESENT_PARAMETERS applied = params;
    const HRESULT hr = created->ApplyPresentParameters(applied, message);
    if (FAILED(hr)) {
        created->Release();
        return hr;
    }
    *device = created;
    return S_OK;
}

GlDevice::GlDevice(SDL_Window* window_, void* context_, const D3DPRESENT_PARAMETERS& params, DWORD flags)
    : window(window_), context(context_), presentParams(params), behaviorFlags(flags) {
    // CreateGlDevice has made the context current, which ReadCurrentGlCapabilities and the GL
    // calls of InitialiseGlState need.
    gl = ReadCurrentGlCapabilities();
    FillDeviceCaps(gl, D3DDEVTYPE_HAL, 0, &caps);
    InitialiseGlState();
}

GlDevice::~GlDevice() {
    MakeCurrent();
    // Resources may outlive the device; orphaning deletes their GL objects now and, for GlBuffer,
    // clears their device pointer so later unlocks and destructors no longer call it.
    for (GlObject* object : objects) {
        object->Orphan();
    }
    objects.clear();
    ResetState(0, 0, false);
    DestroyBackBuffer();
    glDeleteTextures(1, &whiteTexture);
    // A cursor SDL still shows is swapped for the default one before it is freed.
    if (cursor != nullptr) {
        if (SDL_GetCursor() == cursor) {
            SDL_SetCursor(SDL_GetDefaultCursor());
        }
        SDL_FreeCursor(cursor);
    }
    // The context is made current nowhere before it is deleted.
    SDL_GL_MakeCurrent(window, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

void GlDevice::InitialiseGlState() {
    // Forget runs before and after because the raw glBindTexture calls below change bindings
    // behind the cache.
    cache.Forget();
    glFrontFace(GL_CW); // D3D's front faces are clockwise on screen
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    // With alignment 1, pixel rows of any byte width are packed and unpacked without padding,
    // which ReadBackBuffer's row arithmetic relies on.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // A 1×1 white texture stands in for a stage with no texture, so texture arguments of such
    // stages read 1.
    glGenTextures(1, &whiteTexture);
    glBindTexture(GL_TEXTURE_2D, whiteTexture);
    const GLubyte white[4] = {255, 255, 255, 255};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    cache.Forget();
    // Every state group is sent again before the first draw.
    dirty = kDirtyAll;
}

HRESULT GlDevice::ApplyPresentParameters(D3DPRESENT_PARAMETERS& params, std::string* message) {
    // Full screen takes the size and refresh rate of the parameters as the window's display mode;
    // a failure to set that mode is ignored, only a failure to go full screen is an error.
    if (params.Windowed == FALSE) {
        SDL_DisplayMode mode;
        if (SDL_GetWindowDisplayMode(window, &mode) == 0) {
            mode.w = static_cast<int>(params.BackBufferWidth);
            mode.h = static_cast<int>(params.BackBufferHeight);
            mode.refresh_rate = static_cast<int>(params.FullScreen_RefreshRateInHz);
            SDL_SetWindowDisplayMode(window, &mode);
        }
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
            if (message != nullptr) {
                *message = std::string("cannot switch the window to full screen: ") + SDL_GetError();
            }
            return D3DERR_NOTAVAILABLE;
        }
    } else if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) {
        // A windowed request leaves full screen when the window is in it.
        SDL_SetWindowFullscreen(window, 0);
    }
    // Zero sides take the drawable's, at least 1: 0 × 720 on a 1280 × 720 drawable becomes 1280 ×
    // 720, while a nonzero side is kept.
    if (params.BackBufferWidth == 0 || params.BackBufferHeight == 0) {
        int w = 0;
        int h = 0;
        SDL_GL_GetDrawableSize(window, &w, &h);
        params.BackBufferWidth =
            params.BackBufferWidth == 0 ? static_cast<UINT>(std::max(w, 1)) : params.BackBufferWidth;
        params.BackBufferHeight =
            params.BackBufferHeight == 0 ? static_cast<UINT>(std::max(h, 1)) : params.BackBufferHeight;
    }
    if (params.BackBufferFormat == D3DFMT_UNKNOWN) {
        params.BackBufferFormat = D3DFMT_X8R8G8B8;
    }
    // CreateBackBuffer reads presentParams, so they are stored first.
    presentParams = params;
    const HRESULT hr = CreateBackBuffer(message);
    if (FAILED(hr)) {
        return hr;
    }

    const UINT interval = params.PresentationInterval;
    // Every interval except IMMEDIATE waits for one vertical blank; longer intervals come from the
    // pacer below.
    SDL_GL_SetSwapInterval(interval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    // Refresh rate: the full-screen rate, else the current display's, else kDefaultRefreshRate. A
    // failing display index query counts as display 0.
    UINT refresh = params.Windowed == FALSE ? params.FullScreen_RefreshRateInHz : 0;
    SDL_DisplayMode current;
    if (refresh == 0 &&
        SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window)), &current) == 0) {
        refresh = static_cast<UINT>(std::max(0, current.refresh_rate));
    }
    if (refresh == 0) {
        refresh = kDefaultRefreshRate;
    }
    int frames = 1;
    if (interval == D3DPRESENT_INTERVAL_TWO) {
        frames = 2;
    } else if (interval == D3DPRESENT_INTERVAL_THREE) {
        frames = 3;
    } else if (interval == D3DPRESENT_INTERVAL_FOUR) {
        frames = 4;
    }
    // One frame per PresentRateCap when a cap is set, otherwise frames / refresh: INTERVAL_TWO at
    // 60 Hz gives 2 / 60 ≈ 33.3 ms. IMMEDIATE gives a zero period.
    const double period = params.PresentRateCap > 0 ? 1.0 / params.PresentRateCap : double(frames) / refresh;
    pacer.SetPeriod(interval == D3DPRESENT_INTERVAL_IMMEDIATE
                        ? PresentPacer::Clock::duration::zero()
                        : std::chrono::duration_cast<PresentPacer::Clock::duration>(
                              std::chrono::duration<double>(period)));
    // States return to their defaults with the viewport over the new back buffer and Z enabled
    // when it has depth.
    ResetState(width, height, hasDepth);
    dirty = kDirtyAll;
    return S_OK;
}

HRESULT GlDevice::CreateBackBuffer(std::string* message) {
    MakeCurrent();
    // The old GL objects go first, so a failure below leaves no back buffer at all.
    DestroyBackBuffer();
    width = presentParams.BackBufferWidth;
    height = presentParams.BackBufferHeight;
    // Each side is limited to the driver's texture size limit.
    if (width > UINT(gl.maxTextureSize) || height > UINT(gl.maxTextureSize)) {
        if (message != nullptr) {
            *message = "back buffer of " + std::to_string(width) + " by " + std::to_string(height) +
                       " pixels is larger than the driver allows (" + std::to_string(gl.maxTextureSize) + ")";
        }
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    // D3DMULTISAMPLE_n_SAMPLES has the value n, so it is the GL sample count; NONE and NONMASKABLE
    // give a single-sample buffer.
    const GLsizei samples = presentParams.MultiSampleType >= D3DMULTISAMPLE_2_SAMPLES
                                ? static_cast<GLsizei>(presentParams.MultiSampleType)
                                : 0;
    hasDepth = presentParams.EnableAutoDepthStencil != FALSE;
    hasStencil = false;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(1, &colorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, colorBuffer);
    // Colour storage is RGBA8 whatever BackBufferFormat says; with 0 samples this is an ordinary
    // renderbuffer.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, GLsizei(width), GLsizei(height));
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colorBuffer);
    if (hasDepth) {
        const GLenum storage = DepthStorage(presentParams.AutoDepthStencilFormat, &hasStencil);
        glGenRenderbuffers(1, &depthBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, storage, GLsizei(width), GLsizei(height));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
        // A packed depth-stencil renderbuffer is attached at both the depth and the stencil point.
        if (hasStencil) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
        }
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // A multisampled framebuffer cannot be read with glReadPixels or blitted with scaling, so a
    // single-sample colour buffer of the same size receives the resolved image for Present and
    // ReadBackBuffer.
    if (samples > 0 && status == GL_FRAMEBUFFER_COMPLETE) {
        glGenFramebuffers(1, &resolveFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer);
        glGenRenderbuffers(1, &resolveColorBuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, resolveColorBuffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, GLsizei(width), GLsizei(height));
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColorBuffer);
        // Draws keep going into the main framebuffer.
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }
    // glGetError also catches storage requests the driver refused, e.g. too many samples.
    if (status != GL_FRAMEBUFFER_COMPLETE || glGetError() != GL_NO_ERROR) {
        if (message != nullptr) {
            *message = "cannot make a back buffer of " + std::to_string(width) + " by " +
                       std::to_string(height) + " pixels with " + std::to_string(samples) +
                       " samples (try fewer samples or a smaller size)";
        }
        DestroyBackBuffer();
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    return S_OK;
}

void GlDevice::DestroyBackBuffer() {
    // The framebuffer is unbound before deletion; GL ignores zero names, so this also runs when no
    // back buffer exists, and every name is zeroed afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const GLuint framebuffers[2] = {framebuffer, resolveFramebuffer};
    const GLuint renderbuffers[3] = {colorBuffer, depthBuffer, resolveColorBuffer};
    glDeleteFramebuffers(2, framebuffers);
    glDeleteRenderbuffers(3, renderbuffers);
    framebuffer = colorBuffer = depthBuffer = resolveFramebuffer = resolveColorBuffer = 0;
}

void GlDevice::MakeCurrent() {
    // Switching only when another context is current avoids an SDL call on every GL use.
    if (SDL_GL_GetCurrentContext() != context) {
        SDL_GL_MakeCurrent(window, static_cast<SDL_GLContext>(context));
    }
}

void GlDevice::Register(GlObject* object, D3DPOOL pool) {
    objects.insert(object);
    // Only DEFAULT-pool objects are counted, because only they must be gone before Reset.
    if (pool == D3DPOOL_DEFAULT) {
        ++defaultPoolObjects;
    }
}

void GlDevice::Unregister(GlObject* object, D3DPOOL pool) {
    objects.erase(object);
    if (pool == D3DPOOL_DEFAULT) {
        --defaultPoolObjects;
    }
}

void GlDevice::BindTextureForUpload(unsigned int name) {
    // Texture calls act on the active unit, which a cached binding of unit 0 would not select.
    cache.ActiveTexture(0);
    cache.BindTexture(0, name);
    dirty |= kDirtyStages; // stage 0's own texture goes back before the next draw
}

// Buffer uploads bind through the cache so its record of the bound buffers stays right.
void GlDevice::BindBufferForUpload(unsigned int target, unsigned int name) {
    if (target == GL_ARRAY_BUFFER) {
        cache.BindArrayBuffer(name);
    } else {
        cache.BindElementBuffer(name);
    }
}

// The cache is told while the name still exists, since GL may hand the deleted name to a new
// object.
void GlDevice::TextureDestroyed(unsigned int name) {
    cache.TextureDeleted(name);
}

void GlDevice::BufferDestroyed(unsigned int name) {
    cache.BufferDeleted(name);
}

void GlDevice::BackBufferSize(UINT* w, UINT* h) const {
    *w = width;
    *h = height;
}

// --- Device life --------------------------------------------------------------------------------

HRESULT GlDevice::TestCooperativeLevel() {
    // The first query after a loss reports DEVICELOST and moves on, so later ones report
    // DEVICENOTRESET until a successful Reset sets Lost::No.
    if (lost == Lost::Lost) {
        lost = Lost::NotReset;
        return D3DERR_DEVICELOST;
    }
    return lost == Lost::NotReset ? D3DERR_DEVICENOTRESET : S_OK;
}

HRESULT GlDevice::GetDeviceCaps(D3DCAPS9* out) {
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = caps;
    return S_OK;
}

HRESULT GlDevice::GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                                Direct3DSurface** backBuffer) {
    if (backBuffer == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *backBuffer = nullptr;
    // Only swap chain 0 and buffer 0 exist; type is not checked.
    if (swapChain != 0 || index != 0) {
        return D3DERR_INVALIDCALL;
    }
    *backBuffer = new MemorySurface(width, height, presentParams.BackBufferFormat, D3DPOOL_DEFAULT,
                                    D3DUSAGE_RENDERTARGET, false);
    // Each call makes a new surface that only describes the back buffer (size, format, usage,
    // multisampling); the pixels stay in the framebuffer.
    static_cast<MemorySurface*>(*backBuffer)
        ->SetMultiSample(presentParams.MultiSampleType, presentParams.MultiSampleQuality);
    return S_OK;
}

HRESULT GlDevice::Reset(D3DPRESENT_PARAMETERS* params) {
    if (params == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The device's own bindings do not keep DEFAULT-pool resources alive across a reset; what
    // remains after dropping them is held by the caller.
    MakeCurrent();
    ReleaseBindings();
    dirty = kDirtyAll;
    if (defaultPoolObjects > 0) {
        // Every DEFAULT-pool resource must be released first; the device stays to be reset.
        lost = Lost::NotReset;
        return D3DERR_INVALIDCALL;
    }
    // A scene left open before the reset is closed.
    inScene = false;
    const HRESULT hr = ApplyPresentParameters(*params, nullptr);
    // A failed back buffer keeps the device waiting for another Reset.
    if (FAILED(hr)) {
        lost = Lost::NotReset;
        return hr;
    }
    lost = Lost::No;
    return S_OK;
}

HRESULT GlDevice::Present(const RECT* sourceRect, const RECT* destRect, HWND destWindow,
                          const void* dirtyRegion) {
    if (lost != Lost::No) {
        return D3DERR_DEVICELOST;
    }
    // A call between BeginScene and EndScene is refused.
    if (sourceRect != nullptr || destRect != nullptr || destWindow != nullptr || dirtyRegion != nullptr ||
        inScene) {
        return D3DERR_INVALIDCALL;
    }
    MakeCurrent();
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    // With multisampling this first resolves into the single-sample buffer; the result is blitted
    // onto the window's framebuffer 0.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ResolvedFramebuffer());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Blits obey the scissor test, which a pretransformed draw or Clear may have left on;
    // kDirtyViewport below brings the draw's scissor back.
    cache.Enable(GL_SCISSOR_TEST, false);
    const bool same = UINT(w) == width && UINT(h) == height;
    // The back buffer is stretched to the drawable: nearest when the sizes match, linear
    // otherwise, e.g. 800 × 600 shown on a 1600 × 1200 drawable.
    glBlitFramebuffer(0, 0, GLint(width), GLint(height), 0, 0, w, h, GL_COLOR_BUFFER_BIT,
                      same ? GL_NEAREST : GL_LINEAR);
    SDL_GL_SwapWindow(window);
    // The device's framebuffer is bound again for the next frame's draws.
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    dirty |= kDirtyViewport;
    // Pacing happens after the swap, with the period ApplyPresentParameters gave the pacer.
    pacer.Wait();
    return S_OK;
}

unsigned int GlDevice::ResolvedFramebuffer() {
    // Without multisampling the main framebuffer is read directly.
    if (resolveFramebuffer == 0) {
        return framebuffer;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer);
    cache.Enable(GL_SCISSOR_TEST, false);
    // A same-size nearest blit resolves the samples; binding the main framebuffer afterwards
    // restores both read and draw bindings.
    glBlitFramebuffer(0, 0, GLint(width), GLint(height), 0, 0, GLint(width), GLint(height),
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    dirty |= kDirtyViewport;
    return resolveFramebuffer;
}

HRESULT GlDevice::BeginScene() {
    if (inScene) {
        return D3DERR_INVALIDCALL;
    }
    inScene = true;
    return S_OK;
}

HRESULT GlDevice::EndScene() {
    if (!inScene) {
        return D3DERR_INVALIDCALL;
    }
    inScene = false;
    return S_OK;
}

HRESULT GlDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                        DWORD stencil) {
    // Only the TARGET, ZBUFFER and STENCIL bits (1, 2 and 4) are accepted, at least one of them,
    // and depth or stencil only when the back buffer has them.
    if ((count > 0 && rects == nullptr) || flags == 0 || (flags & ~7u) != 0 ||
        ((flags & D3DCLEAR_ZBUFFER) != 0 && !hasDepth) || ((flags & D3DCLEAR_STENCIL) != 0 && !hasStencil)) {
        return D3DERR_INVALIDCALL;
    }
    // A lost device accepts the call but clears nothing.
    if (lost != Lost::No) {
        return S_OK;
    }
    MakeCurrent();
    GLbitfield mask = 0;
    if ((flags & D3DCLEAR_TARGET) != 0) {
        GLfloat c[4];
        ColourFromArgb(color, c);
        glClearColor(c[0], c[1], c[2], c[3]);
        // glClear obeys the write masks, so they are opened here; kDirtyRaster at the end restores
        // the render states' masks.
        cache.ColorMask(true, true, true, true);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_ZBUFFER) != 0) {
        // Depth values outside [0, 1] are clamped.
        glClearDepth(std::clamp(z, 0.0f, 1.0f));
        cache.DepthMask(true);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_STENCIL) != 0) {
        glClearStencil(GLint(stencil));
        cache.StencilMask(0xFFFFFFFF);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    const D3DVIEWPORT9& v = State().viewport;
    const D3DRECT whole{INT(v.X), INT(v.Y), INT(v.X + v.Width), INT(v.Y + v.Height)};
    cache.Enable(GL_SCISSOR_TEST, true);
    // With no rectangles one pass clears the whole viewport; each given rectangle is clipped to
    // the viewport and skipped when nothing remains.
    for (DWORD i = 0; i < std::max<DWORD>(count, 1); ++i) {
        const D3DRECT& r = count == 0 ? whole : rects[i];
        const INT x1 = std::max(r.x1, whole.x1);
        const INT y1 = std::max(r.y1, whole.y1);
        const INT x2 = std::min(r.x2, whole.x2);
        const INT y2 = std::min(r.y2, whole.y2);
        if (x1 >= x2 || y1 >= y2) {
            continue;
        }
        // GL scissor rows count from the bottom: on a 600-row buffer a rectangle from y 100 to 200
        // becomes a box at y 400, 100 high.
        cache.Scissor(x1, GLint(height) - y2, x2 - x1, y2 - y1);
        glClear(mask);
    }
    // Scissor and masks were changed outside the state groups, so both groups are sent again
    // before the next draw.
    dirty |= kDirtyViewport | kDirtyRaster;
    return S_OK;
}

// --- State changes: mark what must reach GL ------------------------------------------------------

HRESULT GlDevice::SetTransform(D3DTRANSFORMSTATETYPE slot, const D3DMATRIX* matrix) {
    const HRESULT hr = StateTrackingDevice::SetTransform(slot, matrix);
    if (SUCCEEDED(hr)) {
        // GL stores a light's position in eye space when it is set, so a new view matrix makes the
        // lights be sent again.
        if (slot == D3DTS_VIEW) {
            dirty |= kDirtyTransforms | kDirtyLights;
        } else if (slot == D3DTS_WORLD) {
            // Only world matrix 0 feeds the modelview; the indexed ones are read by the vertex
            // blender at every blended draw and set no flag.
            dirty |= kDirtyTransforms;
        } else if (slot == D3DTS_PROJECTION) {
            dirty |= kDirtyProjection;
        } else if (slot >= D3DTS_TEXTURE0 && slot <= D3DTS_TEXTURE7) {
            dirty |= kDirtyStages;
        }
    }
    return hr;
}

HRESULT GlDevice::SetViewport(const D3DVIEWPORT9* viewport) {
    const HRESULT hr = StateTrackingDevice::SetViewport(viewport);
    if (SUCCEEDED(hr)) {
        dirty |= kDirtyViewport;
    }
    return hr;
}

HRESULT GlDevice::SetMaterial(const D3DMATERIAL9* material) {
    const D3DMATERIAL9 before = State().material;
    const HRESULT hr = StateTrackingDevice::SetMaterial(material);
    // Setting the same material again leaves the group clean; the comparison is byte-wise.
    if (SUCCEEDED(hr) && std::memcmp(&before, &State().material, sizeof before) != 0) {
        dirty |= kDirtyMaterial;
    }
    return hr;
}

HRESULT GlDevice::SetLight(DWORD index, const D3DLIGHT9* light) {
    const HRESULT hr = StateTrackingDevice::SetLight(index, light);
    if (SUCCEEDED(hr)) {
        dirty |= kDirtyLights;
    }
    return hr;
}

HRESULT GlDevice::LightEnable(DWORD index, BOOL enable) {
    const HRESULT hr = StateTrackingDevice::LightEnable(index, enable);
    if (SUCCEEDED(hr)) {
        dirty |= kDirtyLights;
    }
    return hr;
}

HRESULT GlDevice::SetRenderState(D3DRENDERSTATETYPE rs, DWORD value) {
    // The old value is read only for states inside the array; when the value does not change, no
    // group is marked.
    const DWORD before = rs < D3DRS_COUNT ? State().renderStates[rs] : 0;
    const HRESULT hr = StateTrackingDevice::SetRenderState(rs, value);
    if (FAILED(hr) || State().renderStates[rs] == before) {
        return hr;
    }
    switch (rs) {
    // States that the light model and colour tracking depend on.
    case D3DRS_LIGHTING:
    case D3DRS_AMBIENT:
    case D3DRS_LOCALVIEWER:
    case D3DRS_NORMALIZENORMALS:
    case D3DRS_COLORVERTEX:
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE:
        dirty |= kDirtyLighting;
        break;
    // Specular enable also switches the material's specular between its value and black in
    // ApplyMaterial.
    case D3DRS_SPECULARENABLE:
        dirty |= kDirtyLighting | kDirtyMaterial;
        break;
    case D3DRS_TEXTUREFACTOR:
        dirty |= kDirtyStages;
        break;
    case D3DRS_VERTEXBLEND:
    case D3DRS_INDEXEDVERTEXBLENDENABLE:
        break; // read by every draw
    default:
        dirty |= kDirtyRaster;
        break;
    }
    return hr;
}

HRESULT GlDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) {
    const HRESULT hr = StateTrackingDevice::SetTextureStageState(stage, type, value);
    if (SUCCEEDED(hr)) {
        dirty |= kDirtyStages;
    }
    return hr;
}

HRESULT GlDevice::SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) {
    const HRESULT hr = StateTrackingDevice::SetSamplerState(sampler, type, value);
    if (SUCCEEDED(hr)) {
        dirty |= kDirtyStages;
    }
    return hr;
}

HRESULT GlDevice::SetTexture(DWORD stage, Direct3DTexture* texture) {
    // Binding the texture already bound marks nothing.
    const Direct3DTexture* before = stage < D3DMAX_TEXTURE_STAGES ? State().textures[stage] : nullptr;
    const HRESULT hr = StateTrackingDevice::SetTexture(stage, texture);
    if (SUCCEEDED(hr) && State().textures[stage] != before) {
        dirty |= kDirtyStages;
    }
    return hr;
}

// --- Sending state to GL ----------------------------------------------------------------------

void GlDevice::FlushState(const FvfLayout& layout, bool blended) {
    const bool pretransformed = layout.pretransformed;
    // Switching between screen-space and transformed vertices changes the viewport, both matrices
    // and whether lighting is on, so those groups are sent again.
    if (pretransformed != lastPretransformed) {
        dirty |= kDirtyViewport | kDirtyTransforms | kDirtyProjection | kDirtyLighting;
        lastPretransformed = pretransformed;
    }
    // Blended draws load only the view as modelview, the others world × view.
    if (blended != lastBlended) {
        dirty |= kDirtyTransforms;
        lastBlended = blended;
    }
    // Colour tracking and the default normal depend on which elements the vertices have.
    if (layout.diffuse != lastDiffuse || layout.normal != lastNormal) {
        dirty |= kDirtyLighting;
        lastDiffuse = layout.diffuse;
        lastNormal = layout.normal;
    }
    if ((dirty & kDirtyViewport) != 0) {
        ApplyViewport(pretransformed);
    }
    // ApplyLights leaves the view matrix in the modelview, so the transforms are reloaded after
    // it.
    if (!pretransformed && (dirty & kDirtyLights) != 0) {
        ApplyLights();
        dirty |= kDirtyTransforms;
    }
    if ((dirty & (kDirtyTransforms | kDirtyProjection)) != 0) {
        ApplyTransforms(pretransformed, blended, (dirty & kDirtyProjection) != 0);
    }
    // ApplyLighting runs before ApplyMaterial because it marks the material dirty.
    if ((dirty & kDirtyLighting) != 0) {
        ApplyLighting(pretransformed, layout);
    }
    if ((dirty & kDirtyMaterial) != 0) {
        ApplyMaterial();
    }
    if ((dirty & kDirtyRaster) != 0) {
        ApplyRaster();
    }
    if ((dirty & kDirtyStages) != 0) {
        ApplyStages();
    }
    // Pretransformed draws skip the lights, so their flag survives for the next transformed draw;
    // every other group is clean now.
    dirty = pretransformed ? (dirty & kDirtyLights) : 0;
}

void GlDevice::ApplyViewport(bool pretransformed) {
    const D3DVIEWPORT9& v = State().viewport;
    // GL's viewport origin is the bottom-left corner: a 600-row buffer with a viewport at Y 100,
    // 200 high gives y = 600 − 300 = 300.
    const GLint y = GLint(height) - GLint(v.Y + v.Height);
    if (pretransformed) {
        // Screen-space vertices address the whole target; the viewport only clips.
        cache.Viewport(0, 0, GLsizei(width), GLsizei(height));
        cache.Enable(GL_SCISSOR_TEST, true);
        cache.Scissor(GLint(v.X), y, GLsizei(v.Width), GLsizei(v.Height));
        cache.DepthRange(0.0, 1.0);
    } else {
        cache.Viewport(GLint(v.X), y, GLsizei(v.Width), GLsizei(v.Height));
        cache.Enable(GL_SCISSOR_TEST, false);
        // MinZ and MaxZ become GL's depth range directly.
        cache.DepthRange(v.MinZ, v.MaxZ);
    }
}

void GlDevice::ApplyTransforms(bool pretransformed, bool blended, bool projectionChanged) {
    const DeviceState& s = State();
    if (pretransformed) {
        // Pixel-space orthographic projection with D3D's pixel centres on integer coordinates and
        // z in [0, 1] taken as the depth itself. GL's framebuffer counts rows upwards, so its
        // rule for edges through pixel centres includes bottom edges where D3D includes top ones:
        // a shift of a fraction of a pixel up and left keeps such edges off the centres.
        constexpr double kEdgeShift = 1.0 / 128.0;
        cache.MatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Bottom and top are swapped so y grows downwards, and near 0 with far −1 maps z to 2z −
        // 1, so z 0.5 ends at depth 0.5. Vertex x = 0 lands on the first pixel's centre.
        glOrtho(-0.5 + kEdgeShift, double(width) - 0.5 + kEdgeShift, double(height) - 0.5 + kEdgeShift,
                -0.5 + kEdgeShift, 0.0, -1.0);
        cache.MatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        return;
    }
    // kDepthToGl is applied after the D3D projection, and the result is loaded only when the
    // projection changed or a pretransformed draw replaced it.
    if (projectionChanged) {
        D3DMATRIX projection;
        D3DXMatrixMultiply(&projection, &s.projection, &kDepthToGl);
        cache.MatrixMode(GL_PROJECTION);
        // A D3D matrix for row vectors has the same memory layout as a GL column-major matrix for
        // column vectors, so it is loaded as it is.
        glLoadMatrixf(&projection._11);
    }
    cache.MatrixMode(GL_MODELVIEW);
    if (blended) {
        // Blended positions arrive in world space.
        glLoadMatrixf(&s.view._11);
    } else {
        D3DMATRIX modelView;
        // Row vectors go through the world matrix first and the view second.
        D3DXMatrixMultiply(&modelView, &s.world[0], &s.view);
        glLoadMatrixf(&modelView._11);
    }
}

void GlDevice::ApplyLights() {
    const DeviceState& s = State();
    cache.MatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&s.view._11); // GL keeps light positions in eye space, as given under this matrix
    DWORD used = 0;
    // Enabled slots take GL lights in slot order; slots after the eighth enabled one are skipped.
    for (const LightSlot& slot : s.lights) {
        if (!slot.enabled || used >= kMaxGlLights) {
            continue;
        }
        const GLenum light = GL_LIGHT0 + used++;
        const D3DLIGHT9& l = slot.light;
        GLfloat c[4];
        ColourValue(l.Diffuse, c);
        glLightfv(light, GL_DIFFUSE, c);
        ColourValue(l.Specular, c);
        glLightfv(light, GL_SPECULAR, c);
        ColourValue(l.Ambient, c);
        glLightfv(light, GL_AMBIENT, c);
        if (l.Type == D3DLIGHT_DIRECTIONAL) {
            // A GL position with w = 0 is the direction towards the light, the opposite of D3D's
            // direction.
            const GLfloat towards[4] = {-l.Direction.x, -l.Direction.y, -l.Direction.z, 0.0f};
            glLightfv(light, GL_POSITION, towards);
            glLightf(light, GL_SPOT_CUTOFF, 180.0f);
            glLightf(light, GL_CONSTANT_ATTENUATION, 1.0f);
            glLightf(light, GL_LINEAR_ATTENUATION, 0.0f);
            glLightf(light, GL_QUADRATIC_ATTENUATION, 0.0f);
        } else {
            const GLfloat position[4] = {l.Position.x, l.Position.y, l.Position.z, 1.0f};
            glLightfv(light, GL_POSITION, position);
            // GL divides by the attenuation sum, so an all-zero attenuation is sent as constant 1,
            // which leaves the light unattenuated.
            const bool noAttenuation = l.Attenuation0 == 0 && l.Attenuation1 == 0 && l.Attenuation2 == 0;
            glLightf(light, GL_CONSTANT_ATTENUATION, noAttenuation ? 1.0f : l.Attenuation0);
            glLightf(light, GL_LINEAR_ATTENUATION, l.Attenuation1);
            glLightf(light, GL_QUADRATIC_ATTENUATION, l.Attenuation2);
            if (l.Type == D3DLIGHT_SPOT) {
                const GLfloat direction[3] = {l.Direction.x, l.Direction.y, l.Direction.z};
                glLightfv(light, GL_SPOT_DIRECTION, direction);
                // GL's cutoff is a half-angle in degrees up to 90, while Phi is the full outer
                // cone in radians: Phi 1.0 gives about 28.6°. Falloff becomes the spot exponent,
                // which GL limits to 128.
                glLightf(light, GL_SPOT_CUTOFF, std::clamp(l.Phi * 0.5f * 57.29578f, 0.0f, 90.0f));
                glLightf(light, GL_SPOT_EXPONENT, std::clamp(l.Falloff, 0.0f, 128.0f));
            } else {
                glLightf(light, GL_SPOT_CUTOFF, 180.0f);
            }
        }
        cache.Enable(light, true);
    }
    // Lights on after the previous call but not now are switched off; glLights remembers how many
    // were on.
    for (DWORD i = used; i < glLights; ++i) {
        cache.Enable(GL_LIGHT0 + i, false);
    }
    glLights = used;
}

void GlDevice::ApplyLighting(bool pretransformed, const FvfLayout& layout) {
    const DWORD* rs = State().renderStates;
    // Screen-space vertices are never lit.
    const bool lit = !pretransformed && rs[D3DRS_LIGHTING] != FALSE;
    cache.Enable(GL_LIGHTING, lit);
    GLenum colourMaterial = 0;
    if (lit) {
        GLfloat ambient[4];
        ColourFromArgb(rs[D3DRS_AMBIENT], ambient);
        glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
        glLightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, rs[D3DRS_LOCALVIEWER] != FALSE ? 1 : 0);
        glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL,
                      rs[D3DRS_SPECULARENABLE] != FALSE ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
        cache.Enable(GL_NORMALIZE, rs[D3DRS_NORMALIZENORMALS] != FALSE);
        // Without normals in the vertices the current normal is zero, so lights add no diffuse or
        // specular part.
        if (layout.normal < 0) {
            cache.Normal(0.0f, 0.0f, 0.0f);
        }
        // Vertex colours drive the material only when the vertices have a diffuse colour and
        // COLORVERTEX is on. GL tracks one property (or ambient and diffuse together), so the
        // first match wins: diffuse and ambient, then emissive, then specular.
        if (layout.diffuse >= 0 && rs[D3DRS_COLORVERTEX] != FALSE) {
            const bool diffuse = rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1;
            const bool ambientSource = rs[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1;
            if (diffuse && ambientSource) {
                colourMaterial = GL_AMBIENT_AND_DIFFUSE;
            } else if (diffuse) {
                colourMaterial = GL_DIFFUSE;
            } else if (ambientSource) {
                colourMaterial = GL_AMBIENT;
            } else if (rs[D3DRS_EMISSIVEMATERIALSOURCE] == D3DMCS_COLOR1) {
                colourMaterial = GL_EMISSION;
            } else if (rs[D3DRS_SPECULARMATERIALSOURCE] == D3DMCS_COLOR1) {
                colourMaterial = GL_SPECULAR;
            }
        }
    }
    if (colourMaterial != 0) {
        glColorMaterial(GL_FRONT_AND_BACK, colourMaterial);
    }
    cache.Enable(GL_COLOR_MATERIAL, colourMaterial != 0);
    // Colour tracking overwrites material values: give the material back after any change.
    dirty |= kDirtyMaterial;
}

void GlDevice::ApplyMaterial() {
    const DeviceState& s = State();
    const D3DMATERIAL9& m = s.material;
    GLfloat c[4];
    ColourValue(m.Diffuse, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, c);
    ColourValue(m.Ambient, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, c);
    // GL always adds the specular term, so with specular off a black specular material is sent.
    if (s.renderStates[D3DRS_SPECULARENABLE] != FALSE) {
        ColourValue(m.Specular, c);
    } else {
        c[0] = c[1] = c[2] = c[3] = 0.0f;
    }
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, c);
    ColourValue(m.Emissive, c);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, c);
    // Power is clamped to GL's shininess range of 0 to 128.
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, std::clamp(m.Power, 0.0f, 128.0f));
}

void GlDevice::ApplyRaster() {
    const DWORD* rs = State().renderStates;
    // Depth testing needs a depth buffer, whatever D3DRS_ZENABLE says.
    cache.Enable(GL_DEPTH_TEST, hasDepth && rs[D3DRS_ZENABLE] != D3DZB_FALSE);
    cache.DepthMask(rs[D3DRS_ZWRITEENABLE] != FALSE);
    cache.DepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));

    cache.Enable(GL_BLEND, rs[D3DRS_ALPHABLENDENABLE] != FALSE);
    GLenum src = BlendFactor(rs[D3DRS_SRCBLEND]);
    GLenum dst = BlendFactor(rs[D3DRS_DESTBLEND]);
    // BOTHSRCALPHA and BOTHINVSRCALPHA set both factors from the source alpha and override
    // DESTBLEND.
    if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHSRCALPHA) {
        dst = GL_ONE_MINUS_SRC_ALPHA;
    } else if (rs[D3DRS_SRCBLEND] == D3DBLEND_BOTHINVSRCALPHA) {
        src = GL_ONE_MINUS_SRC_ALPHA;
        dst = GL_SRC_ALPHA;
    }
    const bool separate = rs[D3DRS_SEPARATEALPHABLENDENABLE] != FALSE;
    // Without separate alpha blending the alpha channel uses the colour factors and operation.
    cache.BlendFunc(src, dst, separate ? BlendFactor(rs[D3DRS_SRCBLENDALPHA]) : src,
                    separate ? BlendFactor(rs[D3DRS_DESTBLENDALPHA]) : dst);
    cache.BlendEquation(BlendEquation(rs[D3DRS_BLENDOP]),
                        BlendEquation(separate ? rs[D3DRS_BLENDOPALPHA] : rs[D3DRS_BLENDOP]));

    cache.Enable(GL_ALPHA_TEST, rs[D3DRS_ALPHATESTENABLE] != FALSE);
    // Only the low byte of ALPHAREF counts: 0x80 gives about 0.502.
    cache.AlphaFunc(CompareFunc(rs[D3DRS_ALPHAFUNC]), float(rs[D3DRS_ALPHAREF] & 0xFF) / 255.0f);

    // glFrontFace(GL_CW) made clockwise faces front faces, so culling clockwise faces culls
    // GL_FRONT and culling counter-clockwise ones GL_BACK; NONE and unknown values disable
    // culling.
    switch (rs[D3DRS_CULLMODE]) {
    case D3DCULL_CW:
        cache.Enable(GL_CULL_FACE, true);
        cache.CullFace(GL_FRONT);
        break;
    case D3DCULL_CCW:
        cache.Enable(GL_CULL_FACE, true);
        cache.CullFace(GL_BACK);
        break;
    default:
        cache.Enable(GL_CULL_FACE, false);
        break;
    }
    switch (rs[D3DRS_FILLMODE]) {
    case D3DFILL_POINT:
        cache.PolygonMode(GL_POINT);
        break;
    case D3DFILL_WIREFRAME:
        cache.PolygonMode(GL_LINE);
        break;
    default:
        cache.PolygonMode(GL_FILL);
        break;
    }
    cache.ShadeModel(rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT ? GL_FLAT : GL_SMOOTH);
    cache.Enable(GL_DITHER, rs[D3DRS_DITHERENABLE] != FALSE);
    const DWORD write = rs[D3DRS_COLORWRITEENABLE];
    cache.ColorMask((write & D3DCOLORWRITEENABLE_RED) != 0, (write & D3DCOLORWRITEENABLE_GREEN) != 0,
                    (write & D3DCOLORWRITEENABLE_BLUE) != 0, (write & D3DCOLORWRITEENABLE_ALPHA) != 0);
    // Stencil testing needs a stencil buffer.
    cache.Enable(GL_STENCIL_TEST, hasStencil && rs[D3DRS_STENCILENABLE] != FALSE);
    cache.StencilFunc(CompareFunc(rs[D3DRS_STENCILFUNC]), GLint(rs[D3DRS_STENCILREF]), rs[D3DRS_STENCILMASK]);
    cache.StencilOp(StencilOperation(rs[D3DRS_STENCILFAIL]), StencilOperation(rs[D3DRS_STENCILZFAIL]),
                    StencilOperation(rs[D3DRS_STENCILPASS]));
    cache.StencilMask(rs[D3DRS_STENCILWRITEMASK]);
    cache.Enable(GL_MULTISAMPLE, rs[D3DRS_MULTISAMPLEANTIALIAS] != FALSE);
    // POINTSIZE holds a float's bits; sizes below 1 become 1.
    glPointSize(std::max(1.0f, std::bit_cast<float>(rs[D3DRS_POINTSIZE])));
}

void GlDevice::ApplyStages() {
    const DeviceState& s = State();
    // No more units than the caps report or than D3D has stages.
    const UINT units = std::min<UINT>(caps.MaxSimultaneousTextures, D3DMAX_TEXTURE_STAGES);
    // Textures changed since they were last drawn upload first: an upload binds on unit 0, which
    // must not undo the bindings made below.
    for (UINT stage = 0; stage < units && s.stageStates[stage][D3DTSS_COLOROP] != D3DTOP_DISABLE; ++stage) {
        if (const auto* texture = dynamic_cast<const MemoryTexture*>(s.textures[stage])) {
            texture->DeviceTextureName();
        }
    }
    // active counts the stages processed; the first stage with COLOROP DISABLE ends the cascade.
    UINT active = 0;
    for (; active < units; ++active) {
        const DWORD* ts = s.stageStates[active];
        if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE) {
            break;
        }
        const auto* texture = dynamic_cast<const MemoryTexture*>(s.textures[active]);
        const unsigned int name = texture != nullptr ? texture->DeviceTextureName() : 0;
        if (name == 0 && (ts[D3DTSS_COLORARG1] & D3DTA_SELECTMASK) == D3DTA_TEXTURE) {
            // A stage whose first colour argument is a texture that is not there ends the
            // cascade: it and the stages after it are not processed.
            break;
        }
        // A stage without a texture samples the white texture, so its TEXTURE arguments read 1.
        cache.BindTexture(active, name != 0 ? name : whiteTexture);
        cache.EnableTexture2D(active, true);
        // Sampler states go to GL only for a real texture; the white texture keeps its nearest
        // filtering.
        if (name != 0) {
            ApplySampler(active, name);
        }
        cache.TexEnv(active, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        SetCombiner(cache, active, false, ts[D3DTSS_COLOROP], ts[D3DTSS_COLORARG0], ts[D3DTSS_COLORARG1],
                    ts[D3DTSS_COLORARG2]);
        // With ALPHAOP DISABLE the stage passes the previous alpha through.
        if (ts[D3DTSS_ALPHAOP] == D3DTOP_DISABLE) {
            SetCombiner(cache, active, true, D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_CURRENT, D3DTA_CURRENT);
        } else {
            SetCombiner(cache, active, true, ts[D3DTSS_ALPHAOP], ts[D3DTSS_ALPHAARG0], ts[D3DTSS_ALPHAARG1],
                        ts[D3DTSS_ALPHAARG2]);
        }
        // Each unit's environment colour holds the texture factor for TFACTOR arguments.
        cache.TexEnvColor(active, s.renderStates[D3DRS_TEXTUREFACTOR]);

        // Texture coordinate transform: D3D's two-component coordinates are (u, v, 1), so the
        // matrix's third row is the translation that GL expects in the fourth.
        cache.ActiveTexture(active);
        cache.MatrixMode(GL_TEXTURE);
        // Only the COUNT2 flag value loads the stage's matrix; any other value loads the identity.
        if (ts[D3DTSS_TEXTURETRANSFORMFLAGS] == D3DTTFF_COUNT2) {
            D3DMATRIX m = s.textureMatrices[active];
            for (int c = 0; c < 4; ++c) {
                m.m[3][c] = m.m[2][c];
                m.m[2][c] = 0.0f;
            }
            glLoadMatrixf(&m._11);
        } else {
            glLoadIdentity();
        }
    }
    // Units after the last processed stage are switched off.
    for (UINT unit = active; unit < units; ++unit) {
        cache.EnableTexture2D(unit, false);
    }
    // SetVertexPointers gives texture coordinates only to these units.
    activeStages = active;
}

void GlDevice::ApplySampler(DWORD stage, unsigned int textureName) {
    auto* texture = dynamic_cast<GlTexture*>(State().textures[stage]);
    // Only a GlTexture whose GL name is the one just bound gets parameters.
    if (texture == nullptr || texture->DeviceTextureName() != textureName) {
        return;
    }
    const DWORD* ss = State().samplerStates[stage];
    // GL keeps sampling parameters on the texture object, not on the unit, so each texture
    // remembers what it was last given and only differences are sent; a texture used by two stages
    // with different samplers gets them again at each switch.
    DWORD* applied = texture->appliedSampler;
    // glTexParameter acts on the texture bound to the active unit, which ApplyStages bound just
    // before.
    cache.ActiveTexture(stage);
    if (applied[D3DSAMP_MAGFILTER] != ss[D3DSAMP_MAGFILTER]) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                        ss[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR ? GL_LINEAR : GL_NEAREST);
        applied[D3DSAMP_MAGFILTER] = ss[D3DSAMP_MAGFILTER];
    }
    if (applied[D3DSAMP_MINFILTER] != ss[D3DSAMP_MINFILTER] ||
        applied[D3DSAMP_MIPFILTER] != ss[D3DSAMP_MIPFILTER]) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        MinFilter(ss[D3DSAMP_MINFILTER], ss[D3DSAMP_MIPFILTER]));
        applied[D3DSAMP_MINFILTER] = ss[D3DSAMP_MINFILTER];
        applied[D3DSAMP_MIPFILTER] = ss[D3DSAMP_MIPFILTER];
    }
    if (applied[D3DSAMP_ADDRESSU] != ss[D3DSAMP_ADDRESSU]) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, AddressMode(ss[D3DSAMP_ADDRESSU]));
        applied[D3DSAMP_ADDRESSU] = ss[D3DSAMP_ADDRESSU];
    }
    if (applied[D3DSAMP_ADDRESSV] != ss[D3DSAMP_ADDRESSV]) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, AddressMode(ss[D3DSAMP_ADDRESSV]));
        applied[D3DSAMP_ADDRESSV] = ss[D3DSAMP_ADDRESSV];
    }
    if (applied[D3DSAMP_BORDERCOLOR] != ss[D3DSAMP_BORDERCOLOR]) {
        GLfloat c[4];
        ColourFromArgb(ss[D3DSAMP_BORDERCOLOR], c);
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, c);
        applied[D3DSAMP_BORDERCOLOR] = ss[D3DSAMP_BORDERCOLOR];
    }
}

void GlDevice::SetVertexPointers(const FvfLayout& layout, const VertexSource& vertices,
                                 const float* blendedPositions, const float* blendedNormals) {
    const bool blended = blendedPositions != nullptr;
    // Blended draws read every element from memory; other draws read through the vertex buffer,
    // where gpu is a byte offset, or from memory when no buffer is bound.
    const std::uint8_t* base = blended ? vertices.cpu : vertices.gpu;
    const GLsizei stride = GLsizei(vertices.stride);
    // With buffer 0 bound, GL takes the pointers below as memory addresses.
    cache.BindArrayBuffer(blended ? 0 : vertices.buffer);

    cache.EnableClientState(GL_VERTEX_ARRAY, true);
    if (blended) {
        // The blended arrays hold packed three-float positions and normals, hence stride 0.
        glVertexPointer(3, GL_FLOAT, 0, blendedPositions);
    } else {
        // Only x, y and z are read; for XYZRHW vertices the rhw float is passed over by the
        // stride.
        glVertexPointer(3, GL_FLOAT, stride, base + layout.position);
    }
    const bool normals = layout.normal >= 0;
    cache.EnableClientState(GL_NORMAL_ARRAY, normals);
    if (normals) {
        if (blended) {
            glNormalPointer(GL_FLOAT, 0, blendedNormals);
        } else {
            glNormalPointer(GL_FLOAT, stride, base + layout.normal);
        }
    }
    const bool colours = layout.diffuse >= 0;
    cache.EnableClientState(GL_COLOR_ARRAY, colours);
    if (colours) {
        // D3DCOLOR bytes lie in memory as blue, green, red, alpha, which GL_BGRA reads directly.
        glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, stride, base + layout.diffuse);
    } else {
        // Without vertex colours the current colour is opaque white.
        cache.Color(0xFFFFFFFFu);
    }
    const DeviceState& s = State();
    for (UINT unit = 0; unit < D3DMAX_TEXTURE_STAGES; ++unit) {
        // The low 16 bits of TEXCOORDINDEX pick the coordinate set; units beyond the active stages
        // get 0xFFFF, which no set matches, so their arrays are off.
        const DWORD set = unit < activeStages ? (s.stageStates[unit][D3DTSS_TEXCOORDINDEX] & 0xFFFF) : 0xFFFF;
        const bool use = set < layout.texCount;
        cache.EnableTexCoordArray(unit, use);
        if (use) {
            cache.ClientActiveTexture(unit);
            glTexCoordPointer(GLint(layout.texSize[set]), GL_FLOAT, stride, base + layout.texOffset[set]);
        }
    }
}

// --- Drawing ------------------------------------------------------------------------------------

HRESULT GlDevice::Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const VertexSource& vertices,
                       const IndexSource* indices) {
    GLenum mode = 0;
    UINT count = 0;
    // Validation comes first, so a lost device and zero primitives still report bad calls.
    if (!inScene || !PrimitiveOf(type, primitiveCount, &mode, &count) || vertices.stride == 0) {
        return D3DERR_INVALIDCALL;
    }
    const FvfLayout layout = FvfLayout::Decode(State().fvf);
    if (!layout.valid || vertices.stride < layout.stride) {
        return D3DERR_INVALIDCALL;
    }
    // A lost device and empty draws succeed without drawing.
    if (lost != Lost::No || primitiveCount == 0) {
        return S_OK;
    }
    MakeCurrent();
    const DWORD* rs = State().renderStates;
    // Blending is done on the processor, only for transformed vertices that carry weights or
    // indices.
    const bool blended = !layout.pretransformed && rs[D3DRS_VERTEXBLEND] != D3DVBF_DISABLE &&
                         (layout.blendWeights > 0 || layout.blendIndices >= 0);
    FlushState(layout, blended);
    if (blended) {
        // Blending reads the vertices from memory, which the source must provide.
        if (vertices.cpu == nullptr) {
            return D3DERR_INVALIDCALL;
        }
        // Non-indexed draws blend exactly the vertices drawn; indexed ones blend minIndex +
        // numVertices vertices from the base vertex, e.g. minIndex 10 and numVertices 20 give 30,
        // and every index must then be below 30.
        const UINT blendCount = indices != nullptr ? indices->minIndex + indices->numVertices : count;
        if (indices != nullptr && !AllBelow(indices->cpu, indices->wide, count, blendCount)) {
            return D3DERR_INVALIDCALL; // the blended copy holds only the vertices the call names
        }
        VertexBlender::Blend(vertices.cpu, blendCount, layout, rs[D3DRS_VERTEXBLEND],
                             rs[D3DRS_INDEXEDVERTEXBLENDENABLE] != FALSE, State().world, blendPositions,
                             blendNormals);
        SetVertexPointers(layout, vertices, blendPositions.data(), blendNormals.data());
    } else {
        SetVertexPointers(layout, vertices, nullptr, nullptr);
    }
    if (indices == nullptr) {
        glDrawArrays(mode, 0, GLsizei(count));
    } else {
        cache.BindElementBuffer(indices->buffer);
        // The range names the last vertex used, with numVertices 0 taken as 1: minIndex 10 and
        // numVertices 20 give 10 to 29.
        const GLuint last = indices->minIndex + std::max<UINT>(indices->numVertices, 1) - 1;
        // indices->gpu is a byte offset into the bound element buffer or, with buffer 0, the
        // indices in memory.
        glDrawRangeElements(mode, indices->minIndex, last, GLsizei(count),
                            indices->wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, indices->gpu);
    }
    return S_OK;
}

HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitiveCount) {
    const auto* buffer = dynamic_cast<const MemoryVertexBuffer*>(State().streamSource);
    if (buffer == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Byte offset of the first vertex: streamOffset 0, startVertex 10 and stride 32 give 320.
    const std::size_t offset =
        std::size_t(State().streamOffset) + std::size_t(startVertex) * State().streamStride;
    VertexSource source;
    source.buffer = buffer->DeviceBufferName();
    source.cpu = buffer->Data() + offset;
    // With a GL buffer the pointer carries the byte offset into it; with name 0 it is the address
    // of the bytes in memory.
    source.gpu = source.buffer != 0 ? reinterpret_cast<const std::uint8_t*>(offset) : source.cpu;
    source.stride = State().streamStride;
    GLenum mode = 0;
    UINT count = 0;
    // The start of the last vertex read must lie inside the buffer: a list of 2 triangles from
    // offset 320 with stride 32 starts its last vertex at 320 + 5 × 32 = 480, so the buffer needs
    // more than 480 bytes.
    if (!PrimitiveOf(type, primitiveCount, &mode, &count) ||
        (count > 0 && offset + std::size_t(count - 1) * source.stride >= buffer->Size())) {
        return D3DERR_INVALIDCALL;
    }
    return Draw(type, primitiveCount, source, nullptr);
}

HRESULT GlDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertexIndex, UINT minVertexIndex,
                                       UINT numVertices, UINT startIndex, UINT primitiveCount) {
    const auto* buffer = dynamic_cast<const MemoryVertexBuffer*>(State().streamSource);
    const auto* indexBuffer = dynamic_cast<const MemoryIndexBuffer*>(State().indices);
    if (buffer == nullptr || indexBuffer == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Signed 64-bit arithmetic because baseVertexIndex may be negative; a total before the
    // buffer's start is refused.
    const std::int64_t offset =
        std::int64_t(State().streamOffset) + std::int64_t(baseVertexIndex) * State().streamStride;
    const bool wide = indexBuffer->Desc().Format == D3DFMT_INDEX32;
    const std::size_t indexOffset = std::size_t(startIndex) * (wide ? 4 : 2);
    GLenum mode = 0;
    UINT count = 0;
    // The indices read must fit in the index buffer, and the last vertex named by minVertexIndex
    // and numVertices must start inside the vertex buffer.
    if (offset < 0 || !PrimitiveOf(type, primitiveCount, &mode, &count) ||
        indexOffset + std::size_t(count) * (wide ? 4 : 2) > indexBuffer->Size() ||
        (numVertices > 0 &&
         std::size_t(offset) + std::size_t(minVertexIndex + numVertices - 1) * State().streamStride >=
             buffer->Size())) {
        return D3DERR_INVALIDCALL;
    }
    VertexSource source;
    source.buffer = buffer->DeviceBufferName();
    source.cpu = buffer->Data() + offset;
    source.gpu = source.buffer != 0 ? reinterpret_cast<const std::uint8_t*>(offset) : source.cpu;
    source.stride = State().streamStride;
    IndexSource indices;
    indices.buffer = indexBuffer->DeviceBufferName();
    indices.cpu = indexBuffer->Data() + indexOffset;
    // A byte offset into the GL index buffer, or the address of the indices in memory.
    indices.gpu = indices.buffer != 0 ? reinterpret_cast<const std::uint8_t*>(indexOffset) : indices.cpu;
    indices.wide = wide;
    indices.minIndex = minVertexIndex;
    indices.numVertices = numVertices;
    return Draw(type, primitiveCount, source, &indices);
}

HRESULT GlDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitiveCount, const void* vertexData,
                                  UINT stride) {
    if (vertexData == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // Stream 0 is unbound first; the caller's pointer serves both as the CPU copy and as the
    // address GL reads from.
    UnbindStreams();
    VertexSource source;
    source.cpu = static_cast<const std::uint8_t*>(vertexData);
    source.gpu = source.cpu;
    source.stride = stride;
    return Draw(type, primitiveCount, source, nullptr);
}

HRESULT GlDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minVertexIndex, UINT numVertices,
                                         UINT primitiveCount, const void* indexData, D3DFORMAT indexFormat,
                                         const void* vertexData, UINT stride) {
    // The index format must be 16 or 32 bits; null pointers are refused before anything is
    // unbound.
    if (vertexData == nullptr || indexData == nullptr ||
        (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32)) {
        return D3DERR_INVALIDCALL;
    }
    UnbindStreams();
    VertexSource source;
    source.cpu = static_cast<const std::uint8_t*>(vertexData);
    source.gpu = source.cpu;
    source.stride = stride;
    IndexSource indices;
    indices.cpu = static_cast<const std::uint8_t*>(indexData);
    indices.gpu = indices.cpu;
    indices.wide = indexFormat == D3DFMT_INDEX32;
    indices.minIndex = minVertexIndex;
    indices.numVertices = numVertices;
    return Draw(type, primitiveCount, source, &indices);
}

// --- Resources ----------------------------------------------------------------------------------

HRESULT GlDevice::CreateTexture(UINT w, UINT h, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                Direct3DTexture** texture, void* sharedHandle) {
    if (texture == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *texture = nullptr;
    // Render-target and depth-stencil textures are not offered, and the format must have a known
    // pixel size.
    if (sharedHandle != nullptr || w == 0 || h == 0 || pool > D3DPOOL_SCRATCH ||
        (usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)) != 0 || BytesPerPixel(format) == 0) {
        return D3DERR_INVALIDCALL;
    }
    // Sizes are limited by the caps, which come from the driver's texture size.
    if (w > caps.MaxTextureWidth || h > caps.MaxTextureHeight) {
        return D3DERR_INVALIDCALL;
    }
    // Memory-pool textures skip the GL format check; DEFAULT and MANAGED ones need a format
    // GlTexture supports.
    if (pool == D3DPOOL_SYSTEMMEM || pool == D3DPOOL_SCRATCH) {
        return NewObject(texture, [&] { return new MemoryTexture(w, h, levels, usage, format, pool); });
    }
    if (!GlTexture::Supports(format)) {
        return D3DERR_INVALIDCALL;
    }
    MakeCurrent();
    return NewObject(texture, [&] { return new GlTexture(this, w, h, levels, usage, format, pool); });
}

HRESULT GlDevice::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                                     Direct3DVertexBuffer** buffer, void* sharedHandle) {
    // Any FVF code is accepted here; draws decode the one set with SetFVF.
    return CreateBuffer<MemoryVertexBuffer, GlVertexBuffer>(this, length, usage, fvf, pool, buffer,
                                                            sharedHandle, true);
}

HRESULT GlDevice::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                    Direct3DIndexBuffer** buffer, void* sharedHandle) {
    // Only 16- and 32-bit index formats are accepted.
    return CreateBuffer<MemoryIndexBuffer, GlIndexBuffer>(
        this, length, usage, format, pool, buffer, sharedHandle,
        format == D3DFMT_INDEX16 || format == D3DFMT_INDEX32);
}

HRESULT GlDevice::CreateOffscreenPlainSurface(UINT w, UINT h, D3DFORMAT format, D3DPOOL pool,
                                              Direct3DSurface** surface, void* sharedHandle) {
    if (surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    // Every pool up to SCRATCH is accepted, and the surface always lives in memory.
    if (sharedHandle != nullptr || w == 0 || h == 0 || BytesPerPixel(format) == 0 || pool > D3DPOOL_SCRATCH) {
        return D3DERR_INVALIDCALL;
    }
    return NewObject(surface, [&] { return new MemorySurface(w, h, format, pool, 0, true); });
}

// --- Cursor and our own -------------------------------------------------------------------------

HRESULT GlDevice::SetCursorProperties(UINT hotSpotX, UINT hotSpotY, Direct3DSurface* cursorImage) {
    auto* image = dynamic_cast<MemorySurface*>(cursorImage);
    // The image must be an unlocked A8R8G8B8 memory surface with the hot spot inside it.
    if (image == nullptr || image->Format() != D3DFMT_A8R8G8B8 || hotSpotX >= image->Width() ||
        hotSpotY >= image->Height() || image->Locked() || image->Bits() == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    // The SDL surface wraps the image's bytes without copying; A8R8G8B8 and SDL's ARGB8888
    // describe the same 32-bit pixels.
    SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image->Bits()),
                                                             int(image->Width()), int(image->Height()), 32,
                                                             int(image->Pitch()), SDL_PIXELFORMAT_ARGB8888);
    if (pixels == nullptr) {
        return E_OUTOFMEMORY;
    }
    SDL_Cursor* created = SDL_CreateColorCursor(pixels, int(hotSpotX), int(hotSpotY));
    SDL_FreeSurface(pixels);
    if (created == nullptr) {
        return D3DERR_NOTAVAILABLE; // the video driver has no mouse cursor (headless)
    }
    // A hidden cursor is only stored; ShowCursor makes it current later.
    if (cursorShown) {
        SDL_SetCursor(created);
    }
    // The old cursor is freed only after the new one is current, so SDL never holds a freed cursor
    // as current.
    if (cursor != nullptr) {
        SDL_FreeCursor(cursor);
    }
    cursor = created;
    return S_OK;
}

void GlDevice::SetCursorPosition(int x, int y, DWORD flags) {
    // The system draws the cursor image where the mouse is; there is no separate position to keep.
}

BOOL GlDevice::ShowCursor(BOOL show) {
    const BOOL before = cursorShown ? TRUE : FALSE;
    cursorShown = show != FALSE;
    if (cursorShown && cursor != nullptr) {
        SDL_SetCursor(cursor);
    }
    // SDL's visibility follows the flag whether or not an image was set.
    SDL_ShowCursor(cursorShown ? SDL_ENABLE : SDL_DISABLE);
    return before;
}

HRESULT GlDevice::ReadBackBuffer(std::vector<std::uint8_t>* rgba, UINT* w, UINT* h) {
    if (rgba == nullptr || w == nullptr || h == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    MakeCurrent();
    // Rows are width × 4 bytes with no padding, relying on the pack alignment of 1 set in
    // InitialiseGlState.
    const std::size_t row = std::size_t(width) * 4;
    std::vector<std::uint8_t> bottomUp(row * height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ResolvedFramebuffer());
    // GL returns the bottom row first.
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    rgba->resize(bottomUp.size());
    // Rows are flipped: with height 3, output row 0 is GL row 2 and output row 2 is GL row 0.
    for (UINT y = 0; y < height; ++y) {
        std::memcpy(rgba->data() + std::size_t(y) * row, bottomUp.data() + std::size_t(height - 1 - y) * row,
                    row);
    }
    *w = width;
    *h = height;
    return S_OK;
}

void GlDevice::SimulateDeviceLost() {
    // Present then fails, while Clear and draws succeed without drawing, until a Reset succeeds.
    lost = Lost::Lost;
}
