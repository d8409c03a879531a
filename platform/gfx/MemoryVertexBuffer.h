#pragma once
// A vertex buffer whose bytes live in memory.
#include "platform/gfx/Direct3DVertexBuffer.h"
#include "platform/gfx/MemoryBuffer.h"

class MemoryVertexBuffer : public MemoryBuffer<Direct3DVertexBuffer, D3DVERTEXBUFFER_DESC> {
public:
    /// recorder, when given, sees every call as "VertexBuffer::<method>(name, ...)".
    MemoryVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool, CallRecorder* calls = nullptr,
                       std::string bufferName = {})
        : MemoryBuffer(Describe(length, usage, fvf, pool), "VertexBuffer", calls, std::move(bufferName)) {}

private:
    static D3DVERTEXBUFFER_DESC Describe(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool) {
        D3DVERTEXBUFFER_DESC desc;
        desc.Usage = usage;
        desc.Pool = pool;
        desc.Size = length;
        desc.FVF = fvf;
        return desc;
    }
};
