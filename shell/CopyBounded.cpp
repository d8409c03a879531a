/*
 * Bounded, always-terminated string copy that rejects null pointers and non-positive lengths.
 */
#include "shell/CopyBounded.h"

#include <cstring>

HRESULT CopyBounded(char* destination, const char* source, int length) {
    if (!destination || !source || length < 1)
        return E_INVALIDARG;
    std::strncpy(destination, source, static_cast<std::size_t>(length));
    destination[length - 1] = '\0';
    return S_OK;
}
