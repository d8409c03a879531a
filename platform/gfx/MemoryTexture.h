#pragma once
// A texture whose levels live in memory. Devices that keep a copy elsewhere (GL) override
// LevelUnlocked to take the new texels.
#include "platform/gfx/Direct3DTexture.h"

#include <cstdint>
#include <string>
#include <vector>

class CallRecorder;
class MemorySurface;

class MemoryTexture : public Direct3DTexture {
public:
    /// levels 0 means the whole chain down to 1 by 1. The format must be one BytesPerPixel knows.
    /// recorder, when given, sees every call as "Texture::<method>(name, ...)".
    MemoryTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                  CallRecorder* recorder = nullptr, std::string name = {});

    DWORD GetLevelCount() override;
    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    HRESULT GetSurfaceLevel(UINT level, Direct3DSurface** surface) override;

    /// A level's surface (no reference added), or null.
    const MemorySurface* Level(UINT level) const;
    DWORD LevelCount() const { return static_cast<DWORD>(levels.size()); }
    /// The OpenGL texture object holding a copy of the levels, or 0 when there is none (such a
    /// texture cannot be drawn with).
    virtual unsigned int DeviceTextureName() const { return 0; }

protected:
    ~MemoryTexture() override;
    /// A level has been unlocked after a lock that could write (through the texture or its
    /// surface).
    virtual void LevelUnlocked(UINT level) {}
    /// Frees the memory copy of a level whose texels the device now holds; the next lock of the
    /// level gets them back through RefillLevel.
    /// The texels stay what they were, hence const.
    void DropLevelMemory(UINT level) const;
    /// Brings a dropped level's memory copy back from the device (nothing for a level not dropped).
    void RestoreLevelMemory(UINT level);
    /// Writes the texels the device holds of a dropped level into `pixels` (the level's rows,
    /// `pitch` bytes apart). Only called for levels a subclass dropped.
    virtual void RefillLevel(UINT level, std::uint8_t* pixels, UINT pitch) const {}

private:
    friend class MemorySurface;
    HRESULT Record(const char* method, const std::string& args) const;

    std::vector<MemorySurface*> levels; ///< owned
    CallRecorder* recorder;
    std::string name;
};
