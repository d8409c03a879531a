#pragma once
// An object of the OpenGL device that owns GL names. Objects may outlive their device (a caller
// that releases the device first); the device then orphans them: their GL names are deleted
// while its context still exists, and afterwards they only hold memory.
class GlObject {
public:
    /// Deletes the GL names and forgets the device.
    virtual void Orphan() = 0;

protected:
    ~GlObject() = default;
};
