#pragma once
// The bytes of a vertex or index buffer in memory and the rules of locking them.
#include "platform/gfx/D3DTypes.h"

#include <vector>

class BufferStorage {
public:
    explicit BufferStorage(UINT size) : bytes(size) {}

    /// Maps [offset, offset + size) (size 0: to the end). D3DERR_INVALIDCALL when already locked,
    /// out of range or data is null.
    HRESULT Lock(UINT offset, UINT size, void** data, DWORD flags);
    /// Ends the lock; D3DERR_INVALIDCALL when not locked.
    HRESULT Unlock();

    UINT Size() const { return static_cast<UINT>(bytes.size()); }
    const std::uint8_t* Data() const { return bytes.data(); }
    bool Locked() const { return locked; }
    /// Range and flags of the current (or last) lock.
    UINT LockOffset() const { return lockOffset; }
    UINT LockSize() const { return lockSize; }
    DWORD LockFlags() const { return lockFlags; }

private:
    std::vector<std::uint8_t> bytes;
    bool locked = false;
    UINT lockOffset = 0;
    UINT lockSize = 0;
    DWORD lockFlags = 0;
};
