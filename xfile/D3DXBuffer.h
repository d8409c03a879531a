#pragma once
// A reference-counted block of bytes handed out by the mesh functions (adjacency, materials,
// vertex remaps), standing in for ID3DXBuffer.
#include "platform/gfx/D3DTypes.h"
#include "platform/gfx/RefCounted.h"

#include <vector>

class D3DXBuffer : public RefCounted {
public:
    /// A zero-filled buffer of size bytes with one reference.
    explicit D3DXBuffer(DWORD size) : bytes(size) {}

    /// The first byte; valid until the last Release.
    void* GetBufferPointer() { return bytes.empty() ? nullptr : bytes.data(); }
    /// Size in bytes.
    DWORD GetBufferSize() const { return static_cast<DWORD>(bytes.size()); }

private:
    std::vector<unsigned char> bytes;
};

/// Creates a zero-filled buffer of size bytes; the caller releases it.
HRESULT D3DXCreateBuffer(DWORD size, D3DXBuffer** buffer);
