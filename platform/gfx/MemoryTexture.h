#pragma once
// A texture whose levels live in memory. Devices that keep a copy elsewhere (GL) override
// LevelUnlocked to take the new texels.
#include "platform/gfx/Direct3DTexture.h"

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

private:
    friend class MemorySurface;
    HRESULT Record(const char* method, const std::string& args) const;

    std::vector<MemorySurface*> levels; ///< owned
    CallRecorder* recorder;
    std::string name;
};
