/*
 * Implements a texture as a vector of MemorySurface levels that it creates, owns and deletes. Each
 * level points back to the texture, so the level's AddRef, Release and UnlockRect go through it.
 * LockRect and UnlockRect by level index use the same per-surface flags as the surface's own lock
 * calls, so a level locked one way cannot be locked again the other way. DropLevelMemory and
 * RestoreLevelMemory let a subclass that keeps texels elsewhere free a level's bytes and get them
 * back through RefillLevel.
 */
#include "platform/gfx/MemoryTexture.h"

#include "platform/gfx/CallRecorder.h"
#include "platform/gfx/MemorySurface.h"

#include <algorithm>

MemoryTexture::MemoryTexture(UINT width, UINT height, UINT levelCount, DWORD usage, D3DFORMAT format,
                             D3DPOOL pool, CallRecorder* recorder_, std::string name_)
    : recorder(recorder_), name(std::move(name_)) {
    // A level count of 0 asks for the full chain: one level plus one per halving of the larger
    // side. For 256×64 the larger side halves 256→128→…→2→1 eight times, which gives 9 levels.
    if (levelCount == 0) {
        levelCount = 1;
        for (UINT size = std::max(width, height); size > 1; size /= 2) {
            ++levelCount;
        }
    }
    for (UINT i = 0; i < levelCount; ++i) {
        // Each side halves per level and stays at least 1. Level 8 of 256×64 is 1×1, because 64 >>
        // 8 is 0. Levels record their calls as name.level0, name.level1 and so on.
        auto* surface = new MemorySurface(std::max(1u, width >> i), std::max(1u, height >> i), format, pool,
                                          usage, true, recorder, name + ".level" + std::to_string(i));
        surface->container = this;
        surface->level = i;
        levels.push_back(surface);
    }
}

MemoryTexture::~MemoryTexture() {
    // Levels are deleted directly rather than released, since their Release would forward to this
    // texture. A level's destructor reports nothing because its container is set.
    for (MemorySurface* surface : levels) {
        delete surface;
    }
    if (recorder != nullptr) {
        recorder->ResourceDestroyed(this);
    }
}

HRESULT MemoryTexture::Record(const char* method, const std::string& args) const {
    return RecordResourceCall(recorder, "Texture", method, name, args);
}

const MemorySurface* MemoryTexture::Level(UINT level) const {
    return level < levels.size() ? levels[level] : nullptr;
}

DWORD MemoryTexture::GetLevelCount() {
    return LevelCount();
}

HRESULT MemoryTexture::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) {
    const HRESULT hr = Record("GetLevelDesc", std::to_string(level));
    if (FAILED(hr)) {
        return hr;
    }
    if (level >= levels.size() || desc == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    levels[level]->desc.Type = D3DRTYPE_SURFACE;
    *desc = levels[level]->desc;
    return S_OK;
}

HRESULT MemoryTexture::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) {
    const HRESULT hr = Record("LockRect", std::to_string(level) + ", " + std::to_string(flags));
    if (FAILED(hr)) {
        return hr;
    }
    if (level >= levels.size()) {
        return D3DERR_INVALIDCALL;
    }
    MemorySurface* surface = levels[level];
    // This is the same locked flag MemorySurface::LockRect uses, so a level already locked through
    // its surface is refused here as well.
    if (locked == nullptr || rect != nullptr || surface->locked) {
        return D3DERR_INVALIDCALL;
    }
    surface->RestorePixels(flags);
    surface->locked = true;
    surface->readOnlyLock = (flags & D3DLOCK_READONLY) != 0;
    locked->Pitch = static_cast<INT>(surface->pitch);
    locked->pBits = surface->pixels.data();
    return S_OK;
}

void MemoryTexture::RestoreLevelMemory(UINT level) {
    if (level < levels.size()) {
        // Flags 0 means a non-discarding restore, so a dropped level is refilled through
        // RefillLevel; a level not dropped is left as it is.
        levels[level]->RestorePixels(0);
    }
}

void MemoryTexture::DropLevelMemory(UINT level) const {
    // A locked level keeps its memory, because its pointer has been handed out to the caller.
    if (level >= levels.size() || levels[level]->locked) {
        return;
    }
    // Swapping with an empty vector frees the capacity, which clear() would keep. Bits() then
    // returns null until the next lock.
    std::vector<std::uint8_t>().swap(levels[level]->pixels);
    levels[level]->dropped = true;
}

HRESULT MemoryTexture::UnlockRect(UINT level) {
    const HRESULT hr = Record("UnlockRect", std::to_string(level));
    if (FAILED(hr)) {
        return hr;
    }
    if (level >= levels.size() || !levels[level]->locked) {
        return D3DERR_INVALIDCALL;
    }
    levels[level]->locked = false;
    // A read-only lock changed nothing, so the subclass is not told.
    if (!levels[level]->readOnlyLock) {
        LevelUnlocked(level);
    }
    return S_OK;
}

HRESULT MemoryTexture::GetSurfaceLevel(UINT level, Direct3DSurface** surface) {
    const HRESULT hr = Record("GetSurfaceLevel", std::to_string(level));
    if (FAILED(hr)) {
        return hr;
    }
    if (surface == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *surface = nullptr;
    if (level >= levels.size()) {
        return D3DERR_INVALIDCALL;
    }
    // The reference added is the texture's own, since the level forwards AddRef and Release to it.
    // The caller's Release of the surface drops it again.
    AddRef();
    *surface = levels[level];
    return S_OK;
}
