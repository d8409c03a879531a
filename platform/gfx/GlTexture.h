#pragma once
// A texture of the OpenGL device: the levels in memory (lockable) and a GL texture object that
// receives each level changed since it was last drawn when it is drawn next, as the managed pool
// uploads on use. A managed texture's level is then kept by GL alone: its memory copy is freed and
// read back from GL when the level is next locked.
#include "platform/gfx/GlObject.h"
#include "platform/gfx/MemoryTexture.h"

#include <cstdint>

class GlDevice;

class GlTexture : public MemoryTexture, public GlObject {
public:
    /// Creates the GL texture object; each level gets its GL storage with its first upload, when
    /// the texture is first drawn (its zeroed contents if it was never unlocked). A texture loaded
    /// from a file and never drawn is never uploaded.
    GlTexture(GlDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
              D3DPOOL pool);

    /// The GL name, after uploading the levels changed since the last upload (or never uploaded).
    unsigned int DeviceTextureName() const override;
    void Orphan() override;

    /// Sampler values last given to the GL texture object (filters and addressing are
    /// per-object in OpenGL 2.1); 0xFFFFFFFF when never given.
    DWORD appliedSampler[D3DSAMP_COUNT];

    /// Whether the device can keep a texture of this format in OpenGL.
    static bool Supports(D3DFORMAT format);

protected:
    ~GlTexture() override;
    void LevelUnlocked(UINT level) override;
    void RefillLevel(UINT level, std::uint8_t* pixels, UINT pitch) const override;

private:
    /// How a format's texels travel to and from GL.
    struct GlFormat;
    /// The GL formats of a D3D format; false for a format GL cannot keep.
    static bool FormatOf(D3DFORMAT format, GlFormat* out);
    /// The level's surface with the texture bound for an upload or read-back and how its format
    /// travels; null when the texture has no device or the level cannot travel.
    const MemorySurface* BindForTransfer(UINT level, GlFormat* format) const;
    /// Uploads the memory copy of a level to the GL texture.
    void Upload(UINT level) const;
    /// Deletes the GL texture object; the texture has no device from then on.
    void DeleteGlTexture();

    GlDevice* device;                      ///< null once orphaned
    mutable std::uint32_t staleLevels = 0; ///< bit i: GL lacks level i's memory copy
    D3DPOOL pool;
    unsigned int name = 0;
};
