#pragma once
// Creation of device objects whose memory may not be available.
#include "platform/Result.h"

#include <new>

/// Stores make()'s new object in *out; a failed allocation gives E_OUTOFMEMORY and a null *out.
template <class T, class Make>
HRESULT NewObject(T** out, Make make) {
    try {
        *out = make();
        return S_OK;
    } catch (const std::bad_alloc&) {
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
}
