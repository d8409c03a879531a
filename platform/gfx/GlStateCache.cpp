/*
 * Mirrors the GL state this device last set and skips each GL call whose value is already in
 * place. Every setter compares the wanted value with its cached copy, records it, and only then
 * calls GL. Forget fills each slot with a marker (kUnknown, -1, an emptied map or a cleared flag)
 * so that the next set of that state reaches GL. Per-unit setters first select the unit through
 * ActiveTexture or ClientActiveTexture, which keeps those cached selections in step with GL. Units
 * index arrays of kUnits (8) entries with no check, so a unit must be below 8.
 */
#include "platform/gfx/GlStateCache.h"

namespace {

/// Sets cached to value and reports whether it changed.
template <class T, class U>
bool Update(T& cached, U value) {
    // Casting value to the cached type first makes a bool, enum or unsigned compare as the stored
    // type does; e.g. on = true in a uint64 slot is 1, which never equals kUnknown.
    if (cached == static_cast<T>(value)) {
        return false;
    }
    cached = static_cast<T>(value);
    return true;
}

} // namespace

void GlStateCache::Forget() {
    enabled.clear();
    clientEnabled.clear();
    texture2D.fill(-1);
    texCoordArray.fill(-1);
    textures.fill(0xFFFFFFFFu);
    texEnv.clear();
    texEnvColor.fill(kUnknown);
    activeTexture = clientActiveTexture = arrayBuffer = elementBuffer = matrixMode = kUnknown;
    blendFunc.fill(kUnknown);
    blendEquation.fill(kUnknown);
    depthFunc = depthMask = colorMask = alphaFunc = cullFace = polygonMode = shadeModel = kUnknown;
    // alphaRef and depthRange are floating point and use -1 as their marker; AlphaFunc still
    // reaches GL after Forget because alphaFunc is kUnknown.
    alphaRef = -1;
    stencilFunc.fill(kUnknown);
    stencilOp.fill(kUnknown);
    stencilMask = kUnknown;
    viewport.fill(kUnknown);
    scissor.fill(kUnknown);
    depthRange.fill(-1);
    color = kUnknown;
    normalKnown = false;
}

void GlStateCache::Enable(GLenum capability, bool on) {
    const auto found = enabled.find(capability);
    // An absent entry means unknown, so the first Enable of each capability always calls GL, even
    // to disable it.
    if (found != enabled.end() && found->second == int(on)) {
        return;
    }
    enabled[capability] = on;
    if (on) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

void GlStateCache::EnableClientState(GLenum array, bool on) {
    const auto found = clientEnabled.find(array);
    if (found != clientEnabled.end() && found->second == int(on)) {
        return;
    }
    clientEnabled[array] = on;
    if (on) {
        glEnableClientState(array);
    } else {
        glDisableClientState(array);
    }
}

void GlStateCache::EnableTexture2D(GLuint unit, bool on) {
    // glEnable(GL_TEXTURE_2D) acts on the active unit, so the unit is selected first. This also
    // updates the activeTexture cache, so later calls for the same unit skip glActiveTexture.
    if (Update(texture2D[unit], on)) {
        ActiveTexture(unit);
        if (on) {
            glEnable(GL_TEXTURE_2D);
        } else {
            glDisable(GL_TEXTURE_2D);
        }
    }
}

void GlStateCache::EnableTexCoordArray(GLuint unit, bool on) {
    if (Update(texCoordArray[unit], on)) {
        // Texture coordinate arrays follow the client active unit, which is tracked apart from the
        // active unit that ActiveTexture selects.
        ClientActiveTexture(unit);
        if (on) {
            glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        } else {
            glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        }
    }
}

void GlStateCache::ActiveTexture(GLuint unit) {
    if (Update(activeTexture, unit)) {
        glActiveTexture(GL_TEXTURE0 + unit);
    }
}

void GlStateCache::ClientActiveTexture(GLuint unit) {
    if (Update(clientActiveTexture, unit)) {
        glClientActiveTexture(GL_TEXTURE0 + unit);
    }
}

void GlStateCache::BindTexture(GLuint unit, GLuint name) {
    if (Update(textures[unit], name)) {
        // The bind lands on the active unit, so the unit is selected only when the binding
        // changes; rebinding the same name on the same unit makes no GL call.
        ActiveTexture(unit);
        glBindTexture(GL_TEXTURE_2D, name);
    }
}

void GlStateCache::BindArrayBuffer(GLuint name) {
    if (Update(arrayBuffer, name)) {
        glBindBuffer(GL_ARRAY_BUFFER, name);
    }
}

void GlStateCache::BindElementBuffer(GLuint name) {
    if (Update(elementBuffer, name)) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    }
}

void GlStateCache::MatrixMode(GLenum mode) {
    if (Update(matrixMode, mode)) {
        glMatrixMode(mode);
    }
}

void GlStateCache::BlendFunc(GLenum src, GLenum dst, GLenum srcAlpha, GLenum dstAlpha) {
    // Whole tuples are compared, so changing any one factor sends all four in one
    // glBlendFuncSeparate call.
    const std::array<std::uint64_t, 4> wanted{src, dst, srcAlpha, dstAlpha};
    if (wanted != blendFunc) {
        blendFunc = wanted;
        glBlendFuncSeparate(src, dst, srcAlpha, dstAlpha);
    }
}

void GlStateCache::BlendEquation(GLenum rgb, GLenum alpha) {
    const std::array<std::uint64_t, 2> wanted{rgb, alpha};
    if (wanted != blendEquation) {
        blendEquation = wanted;
        glBlendEquationSeparate(rgb, alpha);
    }
}

void GlStateCache::DepthFunc(GLenum func) {
    if (Update(depthFunc, func)) {
        glDepthFunc(func);
    }
}

void GlStateCache::DepthMask(bool on) {
    if (Update(depthMask, on)) {
        glDepthMask(on ? GL_TRUE : GL_FALSE);
    }
}

void GlStateCache::ColorMask(bool r, bool g, bool b, bool a) {
    // The four flags pack into the low four bits; e.g. r, b and a on with g off give 1|4|8 = 13.
    if (Update(colorMask, unsigned(r) | unsigned(g) << 1 | unsigned(b) << 2 | unsigned(a) << 3)) {
        glColorMask(r, g, b, a);
    }
}

void GlStateCache::AlphaFunc(GLenum func, float ref) {
    // The bitwise | runs both Update calls, so func and ref are both recorded even when the first
    // already reports a change.
    if (Update(alphaFunc, func) | Update(alphaRef, ref)) {
        glAlphaFunc(func, ref);
    }
}

void GlStateCache::CullFace(GLenum face) {
    if (Update(cullFace, face)) {
        glCullFace(face);
    }
}

void GlStateCache::PolygonMode(GLenum mode) {
    if (Update(polygonMode, mode)) {
        glPolygonMode(GL_FRONT_AND_BACK, mode);
    }
}

void GlStateCache::ShadeModel(GLenum mode) {
    if (Update(shadeModel, mode)) {
        glShadeModel(mode);
    }
}

void GlStateCache::StencilFunc(GLenum func, GLint ref, GLuint mask) {
    // A signed value passes through uint32 before widening, so ref = -1 is stored as 0xFFFFFFFF
    // and never equals the 64-bit kUnknown that Forget writes.
    const std::array<std::uint64_t, 3> wanted{func, std::uint64_t(std::uint32_t(ref)), mask};
    if (wanted != stencilFunc) {
        stencilFunc = wanted;
        glStencilFunc(func, ref, mask);
    }
}

void GlStateCache::StencilOp(GLenum fail, GLenum zfail, GLenum zpass) {
    const std::array<std::uint64_t, 3> wanted{fail, zfail, zpass};
    if (wanted != stencilOp) {
        stencilOp = wanted;
        glStencilOp(fail, zfail, zpass);
    }
}

void GlStateCache::StencilMask(GLuint mask) {
    if (Update(stencilMask, mask)) {
        glStencilMask(mask);
    }
}

void GlStateCache::Viewport(GLint x, GLint y, GLsizei w, GLsizei h) {
    // The same widening applies here: x = -1 becomes 0x00000000FFFFFFFF, distinct from kUnknown
    // with all 64 bits set, so a negative origin still compares correctly after Forget.
    const std::array<std::uint64_t, 4> wanted{
        std::uint64_t(std::uint32_t(x)), std::uint64_t(std::uint32_t(y)), std::uint64_t(std::uint32_t(w)),
        std::uint64_t(std::uint32_t(h))};
    if (wanted != viewport) {
        viewport = wanted;
        glViewport(x, y, w, h);
    }
}

void GlStateCache::Scissor(GLint x, GLint y, GLsizei w, GLsizei h) {
    const std::array<std::uint64_t, 4> wanted{
        std::uint64_t(std::uint32_t(x)), std::uint64_t(std::uint32_t(y)), std::uint64_t(std::uint32_t(w)),
        std::uint64_t(std::uint32_t(h))};
    if (wanted != scissor) {
        scissor = wanted;
        glScissor(x, y, w, h);
    }
}

void GlStateCache::DepthRange(double nearZ, double farZ) {
    const std::array<double, 2> wanted{nearZ, farZ};
    if (wanted != depthRange) {
        depthRange = wanted;
        glDepthRange(nearZ, farZ);
    }
}

void GlStateCache::Color(std::uint32_t rgba) {
    if (Update(color, rgba)) {
        // rgba holds red in the top byte; e.g. 0xFF000080 sends red 255, green 0, blue 0 and alpha
        // 128.
        glColor4ub(GLubyte(rgba >> 24), GLubyte(rgba >> 16), GLubyte(rgba >> 8), GLubyte(rgba));
    }
}

void GlStateCache::Normal(float x, float y, float z) {
    const std::array<float, 3> wanted{x, y, z};
    // Floats get a separate known flag instead of a marker value, so the first call after Forget
    // reaches GL whatever the normal is.
    if (!normalKnown || wanted != normal) {
        normal = wanted;
        normalKnown = true;
        glNormal3f(x, y, z);
    }
}

void GlStateCache::TexEnv(GLuint unit, GLenum name, GLint value) {
    // One map keyed by unit and parameter; e.g. unit 2 with name 5 gives key 0x0000000200000005,
    // and each pair is cached on its own.
    const std::uint64_t key = std::uint64_t(unit) << 32 | name;
    const auto found = texEnv.find(key);
    if (found != texEnv.end() && found->second == value) {
        return;
    }
    texEnv[key] = value;
    // glTexEnvi acts on the active unit, so the unit is selected before the call.
    ActiveTexture(unit);
    glTexEnvi(GL_TEXTURE_ENV, name, value);
}

void GlStateCache::TexEnvColor(GLuint unit, std::uint32_t argb) {
    if (Update(texEnvColor[unit], argb)) {
        ActiveTexture(unit);
        // The ARGB word is split into RGBA floats in 0..1; e.g. 0x80FF0000 gives {1, 0, 0, 128/255
        // ≈ 0.502}.
        const GLfloat c[4] = {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f,
                              (argb & 0xFF) / 255.0f, (argb >> 24) / 255.0f};
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, c);
    }
}

void GlStateCache::TextureDeleted(GLuint name) {
    // GL may hand a deleted name out again, so every unit still holding it is reset to the marker.
    // The next BindTexture of a reused name then reaches GL.
    for (GLuint& bound : textures) {
        if (bound == name) {
            bound = 0xFFFFFFFFu;
        }
    }
}

void GlStateCache::BufferDeleted(GLuint name) {
    if (arrayBuffer == name) {
        arrayBuffer = kUnknown;
    }
    if (elementBuffer == name) {
        elementBuffer = kUnknown;
    }
}
