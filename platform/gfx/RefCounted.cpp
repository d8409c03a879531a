#include "platform/gfx/RefCounted.h"

std::uint32_t RefCounted::AddRef() {
    return ++refCount;
}

std::uint32_t RefCounted::Release() {
    const std::uint32_t count = --refCount;
    if (count == 0) {
        delete this;
    }
    return count;
}
