/*
 * Implements a surface whose pixels are a byte vector. The constructor sizes the vector from the
 * format's bytes per pixel, LockRect hands out the whole vector, and UnlockRect tells an owning
 * texture when a lock that could write has ended. A surface that is a texture level leaves
 * reference counting and destruction reporting to its container. A level whose memory the
 * container dropped gets that memory back at its next lock, refilled by the container. Each public
 * call is recorded first, and a failure set for that call is returned before any check.
 */
#include "platform/gfx/MemorySurface.h"

#include "platform/gfx/CallRecorder.h"
#include "platform/gfx/MemoryTexture.h"
#include "platform/gfx/PixelFormat.h"

MemorySurface::MemorySurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool, DWORD usage,
                             bool lockable_, CallRecorder* recorder_, std::string name_)
    : lockable(lockable_), recorder(recorder_), name(std::move(name_)) {
    desc.Format = format;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = usage;
    desc.Pool = pool;
    desc.Width = width;
    desc.Height = height;
    // A surface made not lockable, such as the back buffer description, keeps pitch 0 and an empty
    // vector. Otherwise, 100 pixels wide in a 4-byte format gives a 400-byte pitch and 400 ×
    // height zeroed bytes.
    if (lockable) {
        pitch = width * BytesPerPixel(format);
        pixels.assign(std::size_t(pitch) * height, 0);
    }
}

MemorySurface::~MemorySurface() {
    // A texture level is deleted by its texture, which reports its own destruction, so only a
    // standalone surface reports itself.
    if (recorder != nullptr && container == nullptr) {
        recorder->ResourceDestroyed(this);
    }
}

std::uint32_t MemorySurface::AddRef() {
    // A level shares its texture's count, so holding a level keeps the whole texture, and so every
    // level, alive.
    return container != nullptr ? container->AddRef() : Direct3DSurface::AddRef();
}

std::uint32_t MemorySurface::Release() {
    return container != nullptr ? container->Release() : Direct3DSurface::Release();
}

HRESULT MemorySurface::Record(const char* method, const std::string& args) const {
    return RecordResourceCall(recorder, "Surface", method, name, args);
}

HRESULT MemorySurface::GetDesc(D3DSURFACE_DESC* out) {
    return RecordedCopy(Record("GetDesc", {}), desc, out);
}

HRESULT MemorySurface::LockRect(D3DLOCKED_RECT* out, const RECT* rect, DWORD flags) {
    const HRESULT hr = Record("LockRect", rect == nullptr ? "null, " + std::to_string(flags)
                                                          : "rect, " + std::to_string(flags));
    if (FAILED(hr)) {
        return hr;
    }
    // Only whole-surface locks are taken. A rect, a surface without pixels or a second lock before
    // UnlockRect is refused.
    if (out == nullptr || rect != nullptr || !lockable || locked) {
        return D3DERR_INVALIDCALL;
    }
    RestorePixels(flags);
    locked = true;
    readOnlyLock = (flags & D3DLOCK_READONLY) != 0;
    out->Pitch = static_cast<INT>(pitch);
    out->pBits = pixels.data();
    return S_OK;
}

void MemorySurface::RestorePixels(DWORD lockFlags) {
    if (!dropped) {
        return;
    }
    // The shown code sets dropped only in MemoryTexture::DropLevelMemory, so a dropped surface
    // always has a container here.
    pixels.assign(std::size_t(pitch) * desc.Height, 0);
    dropped = false;
    // A discarding lock is about to overwrite everything, so the device copy is not read back and
    // the zeroed rows are handed out as they are.
    if ((lockFlags & D3DLOCK_DISCARD) == 0) {
        container->RefillLevel(level, pixels.data(), pitch);
    }
}

HRESULT MemorySurface::UnlockRect() {
    const HRESULT hr = Record("UnlockRect", {});
    if (FAILED(hr)) {
        return hr;
    }
    if (!locked) {
        return D3DERR_INVALIDCALL;
    }
    locked = false;
    // A read-only lock changed nothing, so the texture is not told to take new texels.
    if (container != nullptr && !readOnlyLock) {
        container->LevelUnlocked(level);
    }
    return S_OK;
}
