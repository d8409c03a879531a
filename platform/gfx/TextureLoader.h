#pragma once
// Textures from image files: BMP, TGA (with alpha), PNG and JPEG.
#include "platform/gfx/D3DTypes.h"
#include "platform/gfx/TextureCache.h"

#include <cstdint>
#include <functional>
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

/// An image file read and decoded without a device, to be made a texture later (a worker thread
/// decodes while the device comes up).
struct DecodedImage {
    TextureCache::FileIdentity file;
    TextureCache::Content content;
    UINT width = 0;
    UINT height = 0;
    /// A8R8G8B8 texels, rows top first and packed; shared by images of the same bytes.
    std::shared_ptr<const std::uint8_t[]> texels;
};

/// Reads and decodes an image file as CreateTextureFromFile would, without a device; the failure
/// texts are the same (the device's own size limit is checked when the texture is made). When
/// `sameBytes` gives an image decoded before from the same bytes, its texels are shared instead
/// of decoding them again.
HRESULT
DecodeImageFile(const char* path, DecodedImage* image, std::string* message,
                const std::function<const DecodedImage*(const TextureCache::Content&)>& sameBytes = {});

/// As CreateTextureFromFile for a file DecodeImageFile has read: the texture loaded from that file
/// or its bytes if one lives, otherwise a new one filled with the decoded texels.
HRESULT CreateTextureFromDecoded(Direct3DDevice* device, const char* path, const DecodedImage& image,
                                 Direct3DTexture** texture, std::string* message);

/// Images decoded by the loader since the program started; a texture handed out again decodes
/// nothing. For tests and benchmarks.
std::uint64_t TextureDecodeCount();
