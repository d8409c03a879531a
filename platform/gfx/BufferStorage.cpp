/*
 * Holds a buffer's bytes and allows one lock at a time; lock range and flags remain readable after
 * Unlock.
 */
#include "platform/gfx/BufferStorage.h"

HRESULT BufferStorage::Lock(UINT offset, UINT size, void** data, DWORD flags) {
    if (data == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *data = nullptr;
    if (locked || offset > bytes.size()) {
        return D3DERR_INVALIDCALL;
    }
    if (size == 0) {
        // Size 0 maps to the end: 64 bytes at offset 16 give 48; offset 64 maps an empty range.
        size = static_cast<UINT>(bytes.size()) - offset;
    }
    if (size > bytes.size() - offset) {
        return D3DERR_INVALIDCALL;
    }
    locked = true;
    lockOffset = offset;
    lockSize = size;
    lockFlags = flags;
    *data = bytes.data() + offset;
    return S_OK;
}

HRESULT BufferStorage::Unlock() {
    if (!locked) {
        return D3DERR_INVALIDCALL;
    }
    locked = false;
    return S_OK;
}
