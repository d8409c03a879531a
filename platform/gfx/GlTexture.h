#pragma once
// A texture of the OpenGL device: the levels in memory (lockable) and a GL texture object that
// receives each level when it is unlocked.
#include "platform/gfx/GlObject.h"
#include "platform/gfx/MemoryTexture.h"

class GlDevice;

class GlTexture : public MemoryTexture, public GlObject {
public:
    /// Creates the GL texture object and uploads the zeroed levels.
    GlTexture(GlDevice* device, UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
              D3DPOOL pool);

    unsigned int DeviceTextureName() const override { return name; }
    void Orphan() override;

    /// Sampler values last given to the GL texture object (filters and addressing are
    /// per-object in OpenGL 2.1); 0xFFFFFFFF when never given.
    DWORD appliedSampler[D3DSAMP_COUNT];

    /// Whether the device can keep a texture of this format in OpenGL.
    static bool Supports(D3DFORMAT format);

protected:
    ~GlTexture() override;
    void LevelUnlocked(UINT level) override;

private:
    GlDevice* device; ///< null once orphaned
    D3DPOOL pool;
    unsigned int name = 0;
};
