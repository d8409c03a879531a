#pragma once
// The OpenGL state last set by the device, so that a value already in place is not sent again.
// Every GL state change of the device goes through here; Forget() makes the next call of each
// setter reach GL (after a context change or foreign GL calls).
#include <epoxy/gl.h>

#include <array>
#include <cstdint>
#include <map>

class GlStateCache {
public:
    GlStateCache() { Forget(); }

    /// Drops what is known; every following set reaches GL.
    void Forget();

    void Enable(GLenum capability, bool on);
    void EnableClientState(GLenum array, bool on);
    void EnableTexture2D(GLuint unit, bool on);
    void EnableTexCoordArray(GLuint unit, bool on);
    void ActiveTexture(GLuint unit);
    void ClientActiveTexture(GLuint unit);
    void BindTexture(GLuint unit, GLuint name);
    void BindArrayBuffer(GLuint name);
    void BindElementBuffer(GLuint name);
    void MatrixMode(GLenum mode);
    void BlendFunc(GLenum src, GLenum dst, GLenum srcAlpha, GLenum dstAlpha);
    void BlendEquation(GLenum rgb, GLenum alpha);
    void DepthFunc(GLenum func);
    void DepthMask(bool on);
    void ColorMask(bool r, bool g, bool b, bool a);
    void AlphaFunc(GLenum func, float ref);
    void CullFace(GLenum face);
    void PolygonMode(GLenum mode);
    void ShadeModel(GLenum mode);
    void StencilFunc(GLenum func, GLint ref, GLuint mask);
    void StencilOp(GLenum fail, GLenum zfail, GLenum zpass);
    void StencilMask(GLuint mask);
    void Viewport(GLint x, GLint y, GLsizei w, GLsizei h);
    void Scissor(GLint x, GLint y, GLsizei w, GLsizei h);
    void DepthRange(double nearZ, double farZ);
    void Color(std::uint32_t rgba);
    void Normal(float x, float y, float z);
    /// A texture-environment integer parameter of a unit.
    void TexEnv(GLuint unit, GLenum name, GLint value);
    /// The texture-environment colour of a unit (D3DRS_TEXTUREFACTOR), as 0xAARRGGBB.
    void TexEnvColor(GLuint unit, std::uint32_t argb);
    /// A texture that is being deleted: forget where it is bound.
    void TextureDeleted(GLuint name);
    /// A buffer that is being deleted: forget where it is bound.
    void BufferDeleted(GLuint name);
    GLuint BoundTexture(GLuint unit) const { return textures[unit]; }

private:
    static constexpr int kUnits = 8;
    static constexpr std::uint64_t kUnknown = ~0ull;

    std::map<GLenum, int> enabled;       ///< 0, 1, or absent when unknown
    std::map<GLenum, int> clientEnabled; ///< 0, 1, or absent when unknown
    std::array<int, kUnits> texture2D{};
    std::array<int, kUnits> texCoordArray{};
    std::array<GLuint, kUnits> textures{};
    std::map<std::uint64_t, GLint> texEnv; ///< key: unit << 32 | name
    std::array<std::uint64_t, kUnits> texEnvColor{};
    std::uint64_t activeTexture = kUnknown;
    std::uint64_t clientActiveTexture = kUnknown;
    std::uint64_t arrayBuffer = kUnknown;
    std::uint64_t elementBuffer = kUnknown;
    std::uint64_t matrixMode = kUnknown;
    std::array<std::uint64_t, 4> blendFunc{};
    std::array<std::uint64_t, 2> blendEquation{};
    std::uint64_t depthFunc = kUnknown;
    std::uint64_t depthMask = kUnknown;
    std::uint64_t colorMask = kUnknown;
    std::uint64_t alphaFunc = kUnknown;
    float alphaRef = -1;
    std::uint64_t cullFace = kUnknown;
    std::uint64_t polygonMode = kUnknown;
    std::uint64_t shadeModel = kUnknown;
    std::array<std::uint64_t, 3> stencilFunc{};
    std::array<std::uint64_t, 3> stencilOp{};
    std::uint64_t stencilMask = kUnknown;
    std::array<std::uint64_t, 4> viewport{};
    std::array<std::uint64_t, 4> scissor{};
    std::array<double, 2> depthRange{};
    std::uint64_t color = kUnknown;
    std::array<float, 3> normal{};
    bool normalKnown = false;
};
