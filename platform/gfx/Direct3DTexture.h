#pragma once
// A texture of one or more mipmap levels, level 0 being the full size.
#include "platform/gfx/Direct3DResource.h"

struct RECT;
class Direct3DSurface;

class Direct3DTexture : public Direct3DResource {
public:
    D3DRESOURCETYPE GetType() const override { return D3DRTYPE_TEXTURE; }

    /// Number of mipmap levels.
    virtual DWORD GetLevelCount() = 0;
    /// Format, pool, usage and size of a level; D3DERR_INVALIDCALL for a level that does not exist.
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    /// Maps the whole level (rect must be null) for the CPU until UnlockRect(level).
    virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    /// Ends a lock of a level; the written texels are uploaded.
    virtual HRESULT UnlockRect(UINT level) = 0;
    /// The surface of a level, with a reference the caller releases.
    virtual HRESULT GetSurfaceLevel(UINT level, Direct3DSurface** surface) = 0;
};
