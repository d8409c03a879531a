#pragma once
// Receives the calls made on resources of a recording device, so that tests see them in the same
// list as the device's own calls and can make them fail.
#include "platform/gfx/D3DTypes.h"

#include <string>

class CallRecorder {
public:
    /// Records "name(args)"; returns the result the call must give (S_OK, or a failure set up by
    /// the test).
    virtual HRESULT RecordCall(const std::string& name, const std::string& args) = 0;
    /// A resource made by the recording device has been destroyed.
    virtual void ResourceDestroyed(const void* resource) = 0;

protected:
    ~CallRecorder() = default;
};

/// Records "<kind>::<method>(object, args)" with recorder when there is one; S_OK without.
inline HRESULT RecordResourceCall(CallRecorder* recorder, const char* kind, const char* method,
                                  const std::string& object, const std::string& args) {
    if (recorder == nullptr) {
        return S_OK;
    }
    std::string text = object;
    if (!args.empty()) {
        text.append(", ").append(args);
    }
    return recorder->RecordCall(std::string(kind).append("::").append(method), text);
}

/// Ends a recorded getter: the failure the recorded call gave, D3DERR_INVALIDCALL without out,
/// else S_OK with value copied to *out.
template <class T>
HRESULT RecordedCopy(HRESULT recorded, const T& value, T* out) {
    if (FAILED(recorded)) {
        return recorded;
    }
    if (out == nullptr) {
        return D3DERR_INVALIDCALL;
    }
    *out = value;
    return S_OK;
}
