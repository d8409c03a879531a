#pragma once
// Reference counting in the COM manner for device objects: created with a count of 1, AddRef adds
// one, Release removes one and deletes the object when the count reaches 0.
#include <cstdint>

class RefCounted {
public:
    RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

    /// Adds a reference; returns the new count.
    virtual std::uint32_t AddRef();
    /// Drops a reference and deletes the object at 0; returns the new count (0: the object is gone).
    /// Objects that live inside another (a texture's levels) count on their container instead.
    virtual std::uint32_t Release();

    /// Called by the last Release, with the object and the context given, just before the
    /// object is deleted.
    using FinalReleaseWatcher = void (*)(RefCounted* object, void* context);
    /// Makes `watcher` (null: none) the object's one watcher, replacing any earlier one; for a
    /// cache that hands the object out again while it lives.
    void WatchFinalRelease(FinalReleaseWatcher watcher, void* context);

protected:
    virtual ~RefCounted() = default;

private:
    std::uint32_t refCount = 1;
    FinalReleaseWatcher finalReleaseWatcher = nullptr;
    void* finalReleaseContext = nullptr;
};

/// Points slot at value, taking a reference on value and dropping the one on the old object.
template <class T>
void AssignRef(T*& slot, T* value) {
    if (value != nullptr) {
        value->AddRef();
    }
    if (slot != nullptr) {
        slot->Release();
    }
    slot = value;
}
