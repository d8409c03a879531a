#pragma once
// A vertex or index buffer of the OpenGL device: the bytes in memory (lockable, read by
// processor-side work such as vertex blending) and a GL buffer object that receives what is
// written. Target is GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER.
#include "platform/gfx/GlDevice.h"
#include "platform/gfx/GlObject.h"
#include "platform/gfx/MemoryIndexBuffer.h"
#include "platform/gfx/MemoryVertexBuffer.h"

#include <epoxy/gl.h>

template <class MemoryBase, GLenum Target>
class GlBuffer : public MemoryBase, public GlObject {
public:
    /// Creates the GL buffer object with the (zeroed) bytes. format is the vertex buffer's FVF
    /// code or the index buffer's D3DFMT_INDEX16/32.
    template <class Format>
    GlBuffer(GlDevice* device_, UINT length, DWORD usage, Format format, D3DPOOL pool)
        : MemoryBase(length, usage, format, pool), device(device_) {
        device->Register(this, pool);
        device->MakeCurrent();
        glGenBuffers(1, &name);
        device->BindBufferForUpload(Target, name);
        glBufferData(Target, length, this->Data(),
                     (usage & D3DUSAGE_DYNAMIC) != 0 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    }

    unsigned int DeviceBufferName() const override { return name; }

    void Orphan() override {
        device->MakeCurrent();
        device->BufferDestroyed(name);
        glDeleteBuffers(1, &name);
        name = 0;
        device = nullptr;
    }

protected:
    ~GlBuffer() override {
        if (device != nullptr) {
            GlDevice* owner = device;
            Orphan();
            owner->Unregister(this, this->Desc().Pool);
        }
    }

    void Unlocked(UINT offset, UINT size, DWORD flags) override {
        if (device == nullptr) {
            return;
        }
        device->MakeCurrent();
        device->BindBufferForUpload(Target, name);
        if ((flags & D3DLOCK_DISCARD) != 0) {
            // A fresh store lets the driver keep drawing from the old one.
            glBufferData(Target, this->Size(), nullptr, GL_DYNAMIC_DRAW);
            glBufferSubData(Target, 0, this->Size(), this->Data());
        } else {
            glBufferSubData(Target, offset, size, this->Data() + offset);
        }
    }

private:
    GlDevice* device; ///< null once orphaned
    unsigned int name = 0;
};

using GlVertexBuffer = GlBuffer<MemoryVertexBuffer, GL_ARRAY_BUFFER>;
using GlIndexBuffer = GlBuffer<MemoryIndexBuffer, GL_ELEMENT_ARRAY_BUFFER>;
