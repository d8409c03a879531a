/*
 * Reference counting for Direct3D; the final Release deletes the object.
 */
#include "platform/adapter/Direct3D.h"

ULONG Direct3D::AddRef() {
    return ++references;
}

ULONG Direct3D::Release() {
    const ULONG remaining = --references;
    if (remaining == 0)
        delete this;
    return remaining;
}
