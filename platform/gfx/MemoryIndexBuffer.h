#pragma once
// An index buffer whose bytes live in memory.
#include "platform/gfx/Direct3DIndexBuffer.h"
#include "platform/gfx/MemoryBuffer.h"

class MemoryIndexBuffer : public MemoryBuffer<Direct3DIndexBuffer, D3DINDEXBUFFER_DESC> {
public:
    /// recorder, when given, sees every call as "IndexBuffer::<method>(name, ...)".
    MemoryIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool, CallRecorder* calls = nullptr,
                      std::string bufferName = {})
        : MemoryBuffer(Describe(length, usage, format, pool), "IndexBuffer", calls, std::move(bufferName)) {}

private:
    static D3DINDEXBUFFER_DESC Describe(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool) {
        D3DINDEXBUFFER_DESC desc;
        desc.Format = format;
        desc.Usage = usage;
        desc.Pool = pool;
        desc.Size = length;
        return desc;
    }
};
