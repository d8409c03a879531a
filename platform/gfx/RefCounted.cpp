/*
 * Implements the counting: Release runs any final-release watcher with its context before deleting
 * the object, so the watcher still sees a live object.
 */
#include "platform/gfx/RefCounted.h"

std::uint32_t RefCounted::AddRef() {
    return ++refCount;
}

std::uint32_t RefCounted::Release() {
    const std::uint32_t count = --refCount;
    if (count == 0) {
        if (finalReleaseWatcher != nullptr) {
            finalReleaseWatcher(this, finalReleaseContext);
        }
        delete this;
    }
    return count;
}

void RefCounted::WatchFinalRelease(FinalReleaseWatcher watcher, void* context) {
    finalReleaseWatcher = watcher;
    finalReleaseContext = context;
}
