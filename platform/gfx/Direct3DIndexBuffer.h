#pragma once
// A buffer of 16-bit (D3DFMT_INDEX16) or 32-bit (D3DFMT_INDEX32) vertex indices.
#include "platform/gfx/Direct3DResource.h"

class Direct3DIndexBuffer : public Direct3DResource {
public:
    D3DRESOURCETYPE GetType() const override { return D3DRTYPE_INDEXBUFFER; }

    /// Maps sizeToLock bytes from offsetToLock (size 0: to the end) for the CPU until Unlock.
    virtual HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) = 0;
    /// Ends a lock; written indices take effect for the following draws.
    virtual HRESULT Unlock() = 0;
    /// Size, index format, pool and usage of the buffer.
    virtual HRESULT GetDesc(D3DINDEXBUFFER_DESC* desc) = 0;
};
