#pragma once
// The part vertex and index buffers share: bytes in memory, locking, the description, and the
// calls seen by a recording device. Devices that keep a copy elsewhere (GL) override Unlocked to
// take the written bytes.
#include "platform/gfx/BufferStorage.h"
#include "platform/gfx/CallRecorder.h"

#include <string>

template <class Interface, class DescType>
class MemoryBuffer : public Interface {
public:
    HRESULT Lock(UINT offsetToLock, UINT sizeToLock, void** data, DWORD flags) override {
        const HRESULT hr = Record("Lock", std::to_string(offsetToLock) + ", " + std::to_string(sizeToLock) +
                                              ", " + std::to_string(flags));
        if (FAILED(hr)) {
            if (data != nullptr) {
                *data = nullptr;
            }
            return hr;
        }
        return storage.Lock(offsetToLock, sizeToLock, data, flags);
    }

    HRESULT Unlock() override {
        const HRESULT hr = Record("Unlock", {});
        if (FAILED(hr)) {
            return hr;
        }
        const HRESULT unlocked = storage.Unlock();
        if (SUCCEEDED(unlocked) && (storage.LockFlags() & D3DLOCK_READONLY) == 0) {
            Unlocked(storage.LockOffset(), storage.LockSize(), storage.LockFlags());
        }
        return unlocked;
    }

    HRESULT GetDesc(DescType* out) override { return RecordedCopy(Record("GetDesc", {}), desc, out); }

    const DescType& Desc() const { return desc; }
    /// The buffer's bytes.
    const std::uint8_t* Data() const { return storage.Data(); }
    UINT Size() const { return storage.Size(); }
    /// The OpenGL buffer object holding a copy of the bytes, or 0 when draws read Data().
    virtual unsigned int DeviceBufferName() const { return 0; }

protected:
    /// A buffer of desc.Size bytes; recorder, when given, sees every call as
    /// "<kind>::<method>(name, ...)".
    MemoryBuffer(const DescType& desc_, const char* kind_, CallRecorder* recorder_, std::string name_)
        : storage(desc_.Size), desc(desc_), kind(kind_), recorder(recorder_), name(std::move(name_)) {}

    ~MemoryBuffer() override {
        if (recorder != nullptr) {
            recorder->ResourceDestroyed(this);
        }
    }

    /// The range [offset, offset + size) has been written under a lock with these flags.
    virtual void Unlocked(UINT offset, UINT size, DWORD flags) {}

private:
    HRESULT Record(const char* method, const std::string& args) const {
        return RecordResourceCall(recorder, kind, method, name, args);
    }

    BufferStorage storage;
    DescType desc;
    const char* kind;
    CallRecorder* recorder;
    std::string name;
};
