#pragma once
// Textures from image files: BMP, TGA (with alpha), PNG and JPEG.
#include "platform/gfx/D3DTypes.h"
#include "platform/gfx/TextureCache.h"

#include <cstdint>
#include <memory>
#include <string>

class Direct3DDevice;
class Direct3DTexture;

/// Loads an image file into a one-level A8R8G8B8 texture of the image's own size in the managed
/// pool. An image is decoded once per device: while a texture loaded from a file lives, loading
/// that file again (by any path), or another file of the same bytes, for the same device gives that
/// texture with a reference added, which the caller releases as usual; once its last reference is
/// released, the next load decodes the image anew, and a file that has changed is read again. The image's
/// header is checked before anything is decoded: an image larger than the device's largest texture, or whose
/// file cannot hold the pixels its header claims (a damaged header, a file cut short), is refused. On failure
/// *texture is null, the result is E_FILE_NOT_FOUND (no such file), D3DERR_INVALIDCALL (null arguments),
/// E_FAIL (an unreadable or refused image) or the device's own failure, and a line naming the file and the
/// reason goes to standard error.
HRESULT D3DXCreateTextureFromFileA(Direct3DDevice* device, const char* path, Direct3DTexture** texture);

/// As D3DXCreateTextureFromFileA; the failure text, if any, goes to *message instead of standard
/// error ("cannot open ./int/frame.bmp: no such file").
HRESULT CreateTextureFromFile(Direct3DDevice* device, const char* path, Direct3DTexture** texture,
                              std::string* message);

/// An image file read, checked and decoded without a device: the part of a texture load that may
/// run on any thread ahead of the loop thread's CreateTextureFromDecoded.
struct DecodedImage {
    std::string path;                       ///< the file, as named to DecodeImageFile
    HRESULT result = E_FAIL;                ///< S_OK, or why the file gives no image
    std::string message;                    ///< the failure text when result fails
    TextureCache::FileIdentity identity;    ///< the file read
    TextureCache::Content content;          ///< its bytes
    UINT width = 0;                         ///< from the header (0 when it could not be read)
    UINT height = 0;                        ///< from the header (0 when it could not be read)
    std::unique_ptr<std::uint8_t[]> texels; ///< A8R8G8B8 rows, top first, width × 4 bytes each
};

/// Reads and decodes an image file without a device; thread-safe. Decodes even when a texture of
/// the file exists already (there is no device to ask).
DecodedImage DecodeImageFile(const char* path);

/// As CreateTextureFromFile, from an image decoded ahead: the same sharing of textures, the same
/// checks in the same order (the device's largest texture included), results and messages.
HRESULT CreateTextureFromDecoded(Direct3DDevice* device, const DecodedImage& image, Direct3DTexture** texture,
                                 std::string* message);
/// As D3DXCreateTextureFromFileA, from an image decoded ahead (CreateTextureFromDecoded).
HRESULT D3DXCreateTextureFromDecoded(Direct3DDevice* device, const DecodedImage& image,
                                     Direct3DTexture** texture);

/// Images decoded by the loader since the program started; a texture handed out again decodes
/// nothing. For tests and benchmarks.
std::uint64_t TextureDecodeCount();
