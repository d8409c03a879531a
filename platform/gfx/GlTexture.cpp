/*
 * Keeps a texture's levels in memory and mirrors them into one GL texture object, uploading
 * lazily. The constructor creates the GL name and marks every level stale. LevelUnlocked marks a
 * level stale again, and DeviceTextureName uploads the stale levels when the name is asked for. In
 * the managed pool an uploaded level's memory is dropped, and RefillLevel reads it back from GL
 * into a caller's buffer. Orphan or the destructor deletes the GL name and clears device, after
 * which transfers return early.
 */
#include "platform/gfx/GlTexture.h"

#include "platform/gfx/GlDevice.h"
#include "platform/gfx/MemorySurface.h"
#include "platform/gfx/PixelFormat.h"

#include <epoxy/gl.h>

// internalFormat is how GL stores the texels; format and type describe the bytes in memory as GL
// reads and writes them.
struct GlTexture::GlFormat {
    GLint internalFormat;
    GLenum format;
    GLenum type;
};

/// How the memory layout of a format uploads: D3D's ARGB words are little-endian BGRA bytes.
bool GlTexture::FormatOf(D3DFORMAT format, GlFormat* out) {
    switch (format) {
    case D3DFMT_A8R8G8B8:
        *out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
        return true;
    case D3DFMT_X8R8G8B8:
        *out = {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
        return true;
    case D3DFMT_A8B8G8R8:
        *out = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
        return true;
    case D3DFMT_X8B8G8R8:
        *out = {GL_RGB8, GL_RGBA, GL_UNSIGNED_BYTE};
        return true;
    case D3DFMT_R8G8B8:
        *out = {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE};
        return true;
    case D3DFMT_R5G6B5:
        *out = {GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
        return true;
    case D3DFMT_A1R5G5B5:
        *out = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
        return true;
    case D3DFMT_X1R5G5B5:
        *out = {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
        return true;
    case D3DFMT_A4R4G4B4:
        *out = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
        return true;
    case D3DFMT_X4R4G4B4:
        *out = {GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
        return true;
    case D3DFMT_L8:
        *out = {GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE};
        return true;
    case D3DFMT_A8:
        *out = {GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE};
        return true;
    case D3DFMT_A8L8:
        *out = {GL_LUMINANCE8_ALPHA8, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE};
        return true;
    default:
        return false;
    }
}

bool GlTexture::Supports(D3DFORMAT format) {
    GlFormat unused;
    return FormatOf(format, &unused);
}

GlTexture::GlTexture(GlDevice* device_, UINT width, UINT height, UINT levelCount, DWORD usage,
                     D3DFORMAT format, D3DPOOL pool_)
    : MemoryTexture(width, height, levelCount, usage, format, pool_), device(device_), pool(pool_) {
    for (DWORD& value : appliedSampler) {
        value = 0xFFFFFFFF;
    }
    device->Register(this, pool);
    device->MakeCurrent();
    glGenTextures(1, &name);
    device->BindTextureForUpload(name);
    // Capping GL_TEXTURE_MAX_LEVEL at LevelCount() - 1 (e.g. 2 for three levels) keeps a texture
    // with a short mip chain complete, so it can be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(LevelCount()) - 1);
    // GL gets a level's storage with its first upload, when the texture is first drawn: storage
    // made blank here would be made again then.
    for (UINT level = 0; level < LevelCount(); ++level) {
        staleLevels |= 1u << level;
    }
}

unsigned int GlTexture::DeviceTextureName() const {
    for (UINT level = 0; staleLevels != 0 && level < LevelCount(); ++level) {
        if (staleLevels & (1u << level)) {
            Upload(level);
        }
    }
    return name;
}

GlTexture::~GlTexture() {
    if (device != nullptr) {
        GlDevice* owner = device;
        // DeleteGlTexture nulls device, so the pointer is copied first for the Unregister that
        // follows; a texture with no device skips both calls.
        DeleteGlTexture();
        owner->Unregister(this, pool);
    }
}

void GlTexture::Orphan() {
    // The device goes first: the levels only it kept come back into memory.
    for (UINT level = 0; level < LevelCount(); ++level) {
        // This runs before DeleteGlTexture, while the GL name and the device are still in place.
        RestoreLevelMemory(level);
    }
    DeleteGlTexture();
}

void GlTexture::DeleteGlTexture() {
    device->MakeCurrent();
    // The device is told the name before GL deletes it. MakeCurrent makes the deletion act on this
    // device's context.
    device->TextureDestroyed(name);
    glDeleteTextures(1, &name);
    name = 0;
    device = nullptr;
}

void GlTexture::LevelUnlocked(UINT level) {
    staleLevels |= 1u << level;
}

const MemorySurface* GlTexture::BindForTransfer(UINT level, GlFormat* format) const {
    const MemorySurface* surface = Level(level);
    if (device == nullptr || surface == nullptr || !FormatOf(surface->Format(), format)) {
        return nullptr;
    }
    device->MakeCurrent();
    device->BindTextureForUpload(name);
    return surface;
}

void GlTexture::Upload(UINT level) const {
    // The bit is cleared before the transfer is tried, so a level that cannot travel (no device,
    // no surface or an unknown format) is not retried on every draw.
    staleLevels &= ~(1u << level);
    GlFormat format;
    const MemorySurface* surface = BindForTransfer(level, &format);
    if (surface == nullptr) {
        return;
    }
    // With alignment 1 and no row length set, GL reads each row as exactly width × bytes per
    // pixel, e.g. 9 bytes for a 3-pixel R8G8B8 row, not padded to 12.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), format.internalFormat,
                 static_cast<GLsizei>(surface->Width()), static_cast<GLsizei>(surface->Height()), 0,
                 format.format, format.type, surface->Bits());
    if (pool == D3DPOOL_MANAGED) {
        // Only managed textures free the memory copy; GL then holds the only copy of the level.
        DropLevelMemory(level);
    }
}

void GlTexture::RefillLevel(UINT level, std::uint8_t* pixels, UINT pitch) const {
    GlFormat format;
    const MemorySurface* surface = BindForTransfer(level, &format);
    if (surface == nullptr) {
        return;
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL_PACK_ROW_LENGTH counts pixels, so the byte pitch is divided by the pixel size; e.g. pitch
    // 1024 with 4-byte pixels gives 256. It is reset to 0 after the read so later reads use packed
    // rows.
    glPixelStorei(GL_PACK_ROW_LENGTH, static_cast<GLint>(pitch / BytesPerPixel(surface->Format())));
    glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), format.format, format.type, pixels);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
}
