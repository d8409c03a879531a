#pragma once
// A two-dimensional image: a level of a texture, an offscreen plain surface or the back buffer.
#include "platform/gfx/Direct3DResource.h"

struct RECT;

class Direct3DSurface : public Direct3DResource {
public:
    D3DRESOURCETYPE GetType() const override { return D3DRTYPE_SURFACE; }

    /// Format, pool, usage and size of the surface.
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
    /// Maps the whole surface (rect must be null) for the CPU until UnlockRect. Fails with
    /// D3DERR_INVALIDCALL when already locked or when the surface cannot be locked (the back buffer).
    virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    /// Ends a lock; the written pixels take effect. D3DERR_INVALIDCALL when not locked.
    virtual HRESULT UnlockRect() = 0;
};
