/*
 * Allocates a D3DXBuffer and turns an allocation failure into E_OUTOFMEMORY with the out pointer
 * set to null.
 */
#include "xfile/D3DXBuffer.h"

#include <new>

HRESULT D3DXCreateBuffer(DWORD size, D3DXBuffer** buffer) {
    if (buffer == nullptr)
        return D3DERR_INVALIDCALL;
    try {
        *buffer = new D3DXBuffer(size);
    } catch (const std::bad_alloc&) {
        *buffer = nullptr;
        return E_OUTOFMEMORY;
    }
    return S_OK;
}
