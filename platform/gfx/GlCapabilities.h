#pragma once
// What the OpenGL driver offers the graphics device: the adapter layer reports it as display
// formats and device capabilities, the device itself as D3DCAPS9.
#include "platform/gfx/D3DTypes.h"

#include <string>
#include <vector>

struct GlCapabilities {
    int maxTextureSize = 8192;             ///< texels per side
    int textureUnits = 8;                  ///< fixed-function texture units
    int redBits = 8;                       ///< of the default framebuffer
    int greenBits = 8;                     ///< of the default framebuffer
    int blueBits = 8;                      ///< of the default framebuffer
    int alphaBits = 8;                     ///< of the default framebuffer
    int depthBits = 24;                    ///< of the device's own back buffer
    int stencilBits = 8;                   ///< of the device's own back buffer
    std::vector<int> sampleCounts{2, 4};   ///< multisample counts of the back buffer (2, 4, ...)
    std::string vendor, renderer, version; ///< GL_VENDOR, GL_RENDERER, GL_VERSION
    bool softwareRenderer = false;         ///< llvmpipe, softpipe or swrast
};

/// Creates a hidden window with an OpenGL 2.1 compatibility context (SDL video must be
/// initialised), reads its capabilities, destroys the window and keeps the context for
/// TakeProbeGlContext; later calls return the first answer.
/// On failure the text says why. A default-constructed GlCapabilities describes a typical driver.
/// The device draws into its own framebuffer object, so the back buffer's colour, depth, stencil
/// and multisample formats do not depend on the window's.
HRESULT QueryGlCapabilities(GlCapabilities* caps, std::string* message);

/// The context QueryGlCapabilities read the capabilities from (an SDL_GLContext, current nowhere),
/// handed over once with its ownership to the first device, which makes it current on its own window
/// instead of creating another context; null when there is none (any more).
void* TakeProbeGlContext();

/// The capabilities of the current OpenGL context.
GlCapabilities ReadCurrentGlCapabilities();

/// Sets the SDL attributes of the OpenGL 2.1 compatibility context the device asks for.
void RequestGlContextAttributes();

/// The D3DCAPS9 of a device of the given type over a driver with these capabilities: the fields
/// the system reads, with PresentationIntervals DEFAULT|ONE (never IMMEDIATE), a colour cursor,
/// hardware transform and lighting, 8 lights, indexed blending of 4 matrices up to index 255 and
/// 32-bit indices.
void FillDeviceCaps(const GlCapabilities& gl, D3DDEVTYPE type, UINT adapterOrdinal, D3DCAPS9* caps);
