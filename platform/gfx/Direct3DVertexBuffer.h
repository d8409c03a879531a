#pragma once
// A buffer of vertices in a flexible vertex format.
#include "platform/gfx/Direct3DResource.h"

class Direct3DVertexBuffer : public Direct3DResource {
public:
    D3DRESOURCETYPE GetType() const override { return D3DRTYPE_VERTEXBUFFER; }

    /// Maps sizeToLock bytes from offsetToLock (size 0: to the end) for the CPU until Unlock.
    /// D3DLOCK_DISCARD may hand out fresh memory; D3DLOCK_READONLY promises no writes.
    virtual HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) = 0;
    /// Ends a lock; written bytes take effect for the following draws.
    virtual HRESULT Unlock() = 0;
    /// Size, format, pool and usage of the buffer.
    virtual HRESULT GetDesc(D3DVERTEXBUFFER_DESC* desc) = 0;
};
