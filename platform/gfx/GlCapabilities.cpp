/*
 * Probes the OpenGL driver once through a hidden SDL window, caches what it reports and keeps the
 * probe's context so the first device can adopt it instead of creating another. FillDeviceCaps
 * then turns those figures into the D3DCAPS9 the device reports. QueryGlCapabilities must run
 * after SDL video is initialised. Its first success fills a static cache, while a failed probe
 * leaves the cache empty so a later call tries again. RequestGlContextAttributes gives the probe
 * and the device the same context attributes, which is what lets the device take over the context
 * TakeProbeGlContext hands out once.
 */
#include "platform/gfx/GlCapabilities.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>

namespace {

/// The probe's context once its window is gone, kept for TakeProbeGlContext; null when none is.
SDL_GLContext spareContext = nullptr;

/// A hidden window with an OpenGL context on it, current while it lives; Keep hands the context
/// over instead of deleting it.
struct ProbeContext {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;

    // The attributes are set first because SDL applies them when it creates the context; without a
    // window no context is attempted and Ok stays false.
    ProbeContext() {
        RequestGlContextAttributes();
        window = SDL_CreateWindow("probe", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window != nullptr) {
            context = SDL_GL_CreateContext(window);
        }
    }
    ~ProbeContext() {
        if (context != nullptr) {
            SDL_GL_DeleteContext(context);
        }
        if (window != nullptr) {
            SDL_DestroyWindow(window);
        }
    }
    bool Ok() const { return context != nullptr; }
    // The context is detached from the window before that window is destroyed, and clearing the
    // member keeps the destructor from deleting it.
    SDL_GLContext Keep() {
        SDL_GL_MakeCurrent(window, nullptr);
        return std::exchange(context, nullptr);
    }
};

std::string GlText(GLenum name) {
    const auto* text = reinterpret_cast<const char*>(glGetString(name));
    // glGetString gives null when the query fails; that becomes an empty string.
    return text != nullptr ? text : "";
}

} // namespace

// Called both before the probe and before the device makes a context, so the two contexts are
// alike and the device can adopt the probe's.
void RequestGlContextAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

GlCapabilities ReadCurrentGlCapabilities() {
    GlCapabilities found;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &found.maxTextureSize);
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &found.textureUnits);
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    found.sampleCounts.clear();
    // Powers of two from 2 up to the driver's limit, capped at 16: a limit of 8 gives {2, 4, 8},
    // and a limit of 0 or 1 an empty list.
    for (int samples = 2; samples <= maxSamples && samples <= 16; samples *= 2) {
        found.sampleCounts.push_back(samples);
    }
    found.vendor = GlText(GL_VENDOR);
    found.renderer = GlText(GL_RENDERER);
    found.version = GlText(GL_VERSION);
    const std::string& r = found.renderer;
    // A plain substring test on the renderer name; any other name leaves the flag false.
    found.softwareRenderer = r.find("llvmpipe") != std::string::npos ||
                             r.find("softpipe") != std::string::npos || r.find("swrast") != std::string::npos;
    return found;
}

HRESULT QueryGlCapabilities(GlCapabilities* caps, std::string* message) {
    // The first successful probe's result, handed to every later call without touching SDL or GL.
    static std::optional<GlCapabilities> known;
    if (caps == nullptr) {
        return E_INVALIDARG;
    }
    if (known) {
        *caps = *known;
        return S_OK;
    }
    // No window can be made before SDL video is initialised, so the call fails with a message
    // instead.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        if (message != nullptr) {
            *message = "cannot query OpenGL: SDL video is not initialised (initialise it first)";
        }
        return E_FAIL;
    }
    // The probe makes its own context current, so the caller's window and context are remembered
    // and put back afterwards.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    {
        ProbeContext probe;
        if (!probe.Ok()) {
            if (message != nullptr) {
                *message = std::string("cannot create an OpenGL 2.1 context: ") + SDL_GetError() +
                           " (install a Mesa driver, or set SDL_VIDEODRIVER=offscreen for headless use)";
            }
            // On failure the caller's binding is restored even when there was no context, which
            // leaves none current.
            SDL_GL_MakeCurrent(previousWindow, previousContext);
            return D3DERR_NOTAVAILABLE;
        }
        known = ReadCurrentGlCapabilities();
        // Keep runs before the probe's destructor at the end of this block, so only the hidden
        // window is destroyed and the context survives for TakeProbeGlContext.
        spareContext = probe.Keep();
    }
    // Keep left no context current; the caller's context is restored only when there was one.
    if (previousContext != nullptr) {
        SDL_GL_MakeCurrent(previousWindow, previousContext);
    }
    *caps = *known;
    return S_OK;
}

void* TakeProbeGlContext() {
    return std::exchange(spareContext, nullptr);
}

void FillDeviceCaps(const GlCapabilities& gl, D3DDEVTYPE type, UINT adapterOrdinal, D3DCAPS9* caps) {
    *caps = D3DCAPS9();
    caps->DeviceType = type;
    caps->AdapterOrdinal = adapterOrdinal;
    caps->Caps2 = D3DCAPS2_DYNAMICTEXTURES;
    caps->PresentationIntervals = D3DPRESENT_INTERVAL_ONE;
    caps->CursorCaps = D3DCURSORCAPS_COLOR;
    caps->DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                    D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX |
                    D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2EX |
                    D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION | D3DDEVCAPS_PUREDEVICE;
    caps->PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW |
                              D3DPMISCCAPS_CULLCCW | D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_BLENDOP;
    caps->MaxTextureWidth = static_cast<DWORD>(gl.maxTextureSize);
    caps->MaxTextureHeight = static_cast<DWORD>(gl.maxTextureSize);
    caps->MaxTextureRepeat = 8192;
    // The aspect limit equals the side limit, so any shape within the size limit is allowed.
    caps->MaxTextureAspectRatio = static_cast<DWORD>(gl.maxTextureSize);
    caps->MaxAnisotropy = 1;
    caps->MaxTextureBlendStages = D3DMAX_TEXTURE_STAGES;
    // At least one and at most D3DMAX_TEXTURE_STAGES units are reported, whatever the driver says.
    caps->MaxSimultaneousTextures =
        static_cast<DWORD>(std::clamp(gl.textureUnits, 1, int(D3DMAX_TEXTURE_STAGES)));
    caps->VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 |
                                 D3DVTXPCAPS_DIRECTIONALLIGHTS | D3DVTXPCAPS_POSITIONALLIGHTS |
                                 D3DVTXPCAPS_LOCALVIEWER;
    caps->MaxActiveLights = 8;
    caps->MaxVertexBlendMatrices = 4;
    caps->MaxVertexBlendMatrixIndex = 255;
    caps->MaxPointSize = 64.0f;
    caps->MaxPrimitiveCount = 0xFFFFFF;
    caps->MaxVertexIndex = 0xFFFFFF;
    caps->MaxStreams = 1;
    caps->MaxStreamStride = 255;
    caps->NumSimultaneousRTs = 1;
}
