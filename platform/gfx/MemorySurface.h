#pragma once
// A surface whose pixels live in memory: an offscreen plain surface, a level of a MemoryTexture,
// or (not lockable, no pixels) the description of a back buffer.
#include "platform/gfx/Direct3DSurface.h"

#include <string>
#include <vector>

class CallRecorder;
class MemoryTexture;

class MemorySurface : public Direct3DSurface {
public:
    /// A surface of a format BytesPerPixel knows (or any format when not lockable). recorder,
    /// when given, sees every call as "Surface::<method>(name, ...)".
    MemorySurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage, bool lockable,
                  CallRecorder* recorder = nullptr, std::string name = {});

    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    HRESULT GetDesc(D3DSURFACE_DESC* desc) override;
    HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect() override;

    /// Records the multisampling of the image the surface describes (the back buffer).
    void SetMultiSample(DWORD type, DWORD quality) {
        desc.MultiSampleType = type;
        desc.MultiSampleQuality = quality;
    }
    /// Pixels, rows top first, Pitch() bytes apart; null while a texture level's memory copy is
    /// dropped (the next lock brings it back).
    const std::uint8_t* Bits() const { return dropped ? nullptr : pixels.data(); }
    UINT Pitch() const { return pitch; }
    UINT Width() const { return desc.Width; }
    UINT Height() const { return desc.Height; }
    D3DFORMAT Format() const { return desc.Format; }
    bool Locked() const { return locked; }

private:
    friend class MemoryTexture;
    ~MemorySurface() override;
    HRESULT Record(const char* method, const std::string& args) const;
    /// Before a lock: gives a dropped level its memory back, filled from the device unless the
    /// lock discards the contents.
    void RestorePixels(DWORD lockFlags);

    D3DSURFACE_DESC desc;
    bool lockable;
    UINT pitch = 0;
    std::vector<std::uint8_t> pixels;
    bool locked = false;
    bool readOnlyLock = false; ///< the current lock promised not to write
    bool dropped = false;      ///< a texture level whose only copy is on the device
    CallRecorder* recorder;
    std::string name;
    MemoryTexture* container = nullptr; ///< the texture this is a level of; it counts references
    UINT level = 0;
};
