/*
 * Loads BMP, TGA, PNG and JPEG files through stb_image into managed A8R8G8B8 textures, going
 * through the process-wide TextureCache so a live texture is handed out again instead of decoded
 * anew. CreateTextureFromFile opens and stats the file, tries the cache by file identity, then
 * reads the bytes and tries by content, and only then checks the header, decodes, makes the
 * texture and adds it. DecodeImageFile does the reading and decoding with no device;
 * CreateTextureFromDecoded later does the lookups, the size check and the creation. An atomic
 * counter records decodes.
 */
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

#include "platform/gfx/TextureLoader.h"

#include "platform/gfx/Direct3DDevice.h"
#include "platform/gfx/ImageHeader.h"
#include "platform/gfx/TextureCache.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include <sys/stat.h>

namespace {

// Pixels from stb_image are freed by stb_image's own free, also when a shared_ptr holds them.
struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// Incremented before each call into the decoder, whether or not decoding succeeds.
std::atomic<std::uint64_t> decodes{0};

// Stores the text only when the caller gave a place for it and returns result, E_FAIL unless
// given, so each failure is one return.
HRESULT Fail(std::string* message, std::string text, HRESULT result = E_FAIL) {
    if (message != nullptr) {
        *message = std::move(text);
    }
    return result;
}

using FilePtr = std::unique_ptr<std::FILE, FileClose>;

/// Opens an image file and tells which file and version it is.
HRESULT OpenImageFile(const char* path, FilePtr* file, TextureCache::FileIdentity* identity,
                      std::string* message) {
    // Binary mode, so the bytes read are the file's bytes exactly.
    file->reset(std::fopen(path, "rb"));
    if (!*file) {
        // errno is saved at once, before building the string can change it.
        const int error = errno;
        return Fail(message, std::string("cannot open ") + path + ": " + std::strerror(error),
                    error == ENOENT ? E_FILE_NOT_FOUND : E_FAIL);
    }
    struct stat status;
    // fstat on the open descriptor, not stat on the path, so the identity is that of the very file
    // about to be read.
    if (fstat(fileno(file->get()), &status) != 0 || !S_ISREG(status.st_mode)) {
        return Fail(message, std::string("cannot read the image ") + path + ": it is not a file");
    }
    // stb_image takes its size as int, so larger files are refused here; this keeps the later cast
    // to int lossless.
    if (status.st_size > INT_MAX) {
        return Fail(message, std::string("cannot read the image ") + path + ": the file has " +
                                 std::to_string(status.st_size) + " bytes, more than an image may have");
    }
    *identity = {status.st_dev, status.st_ino, status.st_size,
                 std::int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec};
    return S_OK;
}

/// Reads the whole of an opened image file.
HRESULT ReadImageBytes(const char* path, std::FILE* file, std::size_t size,
                       std::unique_ptr<std::uint8_t[]>* bytes, std::string* message) {
    *bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    // A short read with no stream error means the file shrank between fstat and fread.
    if (std::fread(bytes->get(), 1, size, file) != size) {
        return Fail(message, std::string("cannot read ") + path + ": " +
                                 (std::ferror(file) ? std::strerror(errno) : "the file got shorter"));
    }
    return S_OK;
}

/// The message for an image larger than `device` can hold, or empty when it fits (or the device
/// does not tell its limit).
std::string TooLargeFor(Direct3DDevice* device, const char* path, UINT width, UINT height) {
    D3DCAPS9 caps;
    // A failed caps query or a zero limit counts as no limit. Otherwise either side over its limit
    // refuses: 4096 by 1024 against 2048 by 2048 is refused for its width.
    if (FAILED(device->GetDeviceCaps(&caps)) || caps.MaxTextureWidth == 0 || caps.MaxTextureHeight == 0 ||
        (width <= caps.MaxTextureWidth && height <= caps.MaxTextureHeight)) {
        return {};
    }
    return std::string("cannot load the image ") + path + ": its " + std::to_string(width) + " by " +
           std::to_string(height) + " pixels are more than the device's largest texture (" +
           std::to_string(caps.MaxTextureWidth) + " by " + std::to_string(caps.MaxTextureHeight) +
           "); make the image smaller";
}

/// Decodes the image file held in `bytes` into image's size and A8R8G8B8 texels. Given a device,
/// an image larger than its largest texture is refused before anything is decoded.
HRESULT DecodeImageBytes(Direct3DDevice* device, const char* path, const std::uint8_t* bytes,
                         std::size_t size, DecodedImage* image, std::string* message) {
    ImageHeader header;
    std::string reason;
    // The header is parsed from the bytes already read, so a damaged header or an image too large
    // fails before stb_image allocates pixels.
    if (!ReadImageHeader(bytes, size, &header, &reason)) {
        return Fail(message, std::string("cannot read the image ") + path + ": " + reason);
    }
    // DecodeImageFile passes no device, leaving the size check to CreateTextureFromDecoded.
    if (device != nullptr) {
        if (std::string refusal = TooLargeFor(device, path, header.width, header.height); !refusal.empty()) {
            return Fail(message, std::move(refusal));
        }
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    ++decodes;
    // Four channels are forced, so every pixel arrives as four bytes whatever the file holds; a
    // shared_ptr lets copies of a DecodedImage share the texels.
    std::shared_ptr<stbi_uc[]> pixels(
        stbi_load_from_memory(bytes, static_cast<int>(size), &width, &height, &channels, 4), StbFree());
    if (!pixels) {
        return Fail(message, std::string("cannot read the image ") + path + ": " + stbi_failure_reason() +
                                 " (BMP, TGA, PNG and JPEG files can be read)");
    }
    // RGBA bytes become A8R8G8B8 texels (bytes B, G, R, A in memory) where they are.
    stbi_uc* texel = pixels.get();
    // width times height in size_t, so a large image cannot overflow int.
    for (std::size_t i = 0, count = std::size_t(width) * std::size_t(height); i < count; ++i, texel += 4) {
        std::swap(texel[0], texel[2]);
    }
    image->width = UINT(width);
    image->height = UINT(height);
    image->texels = std::move(pixels);
    return S_OK;
}

/// A new managed A8R8G8B8 texture of `device` filled with the decoded texels.
HRESULT MakeTexture(Direct3DDevice* device, const char* path, const DecodedImage& image,
                    Direct3DTexture** texture, std::string* message) {
    Direct3DTexture* created = nullptr;
    HRESULT hr = device->CreateTexture(image.width, image.height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                       &created, nullptr);
    if (FAILED(hr)) {
        return Fail(message,
                    std::string("cannot make a texture of ") + std::to_string(image.width) + " by " +
                        std::to_string(image.height) + " pixels for " + path,
                    hr);
    }
    D3DLOCKED_RECT locked;
    hr = created->LockRect(0, &locked, nullptr, 0);
    if (FAILED(hr)) {
        // The new texture is released so it does not leak; *texture is still null from
        // CheckArguments.
        created->Release();
        return Fail(message, std::string("cannot fill the texture for ") + path, hr);
    }
    // Rows are copied one at a time because the locked Pitch may exceed width times 4 while the
    // source rows are packed. Example: width 100 gives 400-byte rows written at multiples of
    // Pitch.
    const std::size_t rowBytes = std::size_t(image.width) * 4;
    for (UINT y = 0; y < image.height; ++y) {
        std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + std::size_t(y) * locked.Pitch,
                    image.texels.get() + y * rowBytes, rowBytes);
    }
    created->UnlockRect(0);
    *texture = created;
    return S_OK;
}

HRESULT CheckArguments(Direct3DDevice* device, const char* path, Direct3DTexture** texture,
                       std::string* message) {
    // Cleared first, so every later failure leaves *texture null.
    if (texture != nullptr) {
        *texture = nullptr;
    }
    if (device == nullptr || path == nullptr || texture == nullptr) {
        return Fail(message, "cannot load a texture: no device, file name or place for the texture given",
                    D3DERR_INVALIDCALL);
    }
    return S_OK;
}

/// The live texture of `device` loaded from image's file or bytes, with a reference added, or null.
Direct3DTexture* SharedTexture(Direct3DDevice* device, const DecodedImage& image) {
    // File identity first, as it needs no bytes; on a content hit FindContent also enters this
    // file.
    TextureCache& cache = TextureCache::Instance();
    Direct3DTexture* shared = cache.FindFile(device, image.file);
    return shared != nullptr ? shared : cache.FindContent(device, image.content, image.file);
}

} // namespace

HRESULT DecodeImageFile(const char* path, DecodedImage* image, std::string* message,
                        const std::function<const DecodedImage*(const TextureCache::Content&)>& sameBytes) {
    if (path == nullptr || image == nullptr) {
        return Fail(message, "cannot decode an image: no file name or place for the image given",
                    D3DERR_INVALIDCALL);
    }
    FilePtr file;
    HRESULT hr = OpenImageFile(path, &file, &image->file, message);
    if (FAILED(hr)) {
        return hr;
    }
    // Lossless: OpenImageFile refused sizes above INT_MAX.
    const auto size = static_cast<std::size_t>(image->file.size);
    std::unique_ptr<std::uint8_t[]> bytes;
    hr = ReadImageBytes(path, file.get(), size, &bytes, message);
    if (FAILED(hr)) {
        return hr;
    }
    image->content = TextureCache::Content::Of(bytes.get(), size);
    // The caller may hand over an image decoded from identical bytes; its texels are shared, not
    // copied, and the decode counter does not move.
    if (const DecodedImage* same = sameBytes ? sameBytes(image->content) : nullptr) {
        image->width = same->width;
        image->height = same->height;
        image->texels = same->texels;
        return S_OK;
    }
    // No device, so no size check here.
    return DecodeImageBytes(nullptr, path, bytes.get(), size, image, message);
}

HRESULT CreateTextureFromDecoded(Direct3DDevice* device, const char* path, const DecodedImage& image,
                                 Direct3DTexture** texture, std::string* message) {
    if (HRESULT hr = CheckArguments(device, path, texture, message); FAILED(hr)) {
        return hr;
    }
    // A live texture for the same file or bytes is handed out before the size check, since it was
    // made on this device already.
    if (Direct3DTexture* shared = SharedTexture(device, image)) {
        *texture = shared;
        return S_OK;
    }
    if (std::string refusal = TooLargeFor(device, path, image.width, image.height); !refusal.empty()) {
        return Fail(message, std::move(refusal));
    }
    const HRESULT hr = MakeTexture(device, path, image, texture, message);
    if (SUCCEEDED(hr)) {
        // Only a texture made here enters the cache; a shared one is already in it.
        TextureCache::Instance().Add(device, image.file, image.content, *texture);
    }
    return hr;
}

HRESULT CreateTextureFromFile(Direct3DDevice* device, const char* path, Direct3DTexture** texture,
                              std::string* message) {
    if (HRESULT hr = CheckArguments(device, path, texture, message); FAILED(hr)) {
        return hr;
    }
    DecodedImage image;
    FilePtr file;
    HRESULT hr = OpenImageFile(path, &file, &image.file, message);
    if (FAILED(hr)) {
        return hr;
    }
    TextureCache& cache = TextureCache::Instance();
    // A hit here skips reading the file at all.
    if (Direct3DTexture* shared = cache.FindFile(device, image.file)) {
        *texture = shared;
        return S_OK;
    }
    const auto size = static_cast<std::size_t>(image.file.size);
    std::unique_ptr<std::uint8_t[]> bytes;
    hr = ReadImageBytes(path, file.get(), size, &bytes, message);
    if (FAILED(hr)) {
        return hr;
    }
    image.content = TextureCache::Content::Of(bytes.get(), size);
    // Another file with the same bytes: handed out without decoding, and this file is entered too.
    if (Direct3DTexture* shared = cache.FindContent(device, image.content, image.file)) {
        *texture = shared;
        return S_OK;
    }
    hr = DecodeImageBytes(device, path, bytes.get(), size, &image, message);
    if (FAILED(hr)) {
        return hr;
    }
    // The file's bytes go before the texture is made; only the decoded texels stay alive.
    bytes.reset();
    hr = MakeTexture(device, path, image, texture, message);
    if (SUCCEEDED(hr)) {
        cache.Add(device, image.file, image.content, *texture);
    }
    return hr;
}

std::uint64_t TextureDecodeCount() {
    return decodes.load();
}

HRESULT D3DXCreateTextureFromFileA(Direct3DDevice* device, const char* path, Direct3DTexture** texture) {
    std::string message;
    const HRESULT hr = CreateTextureFromFile(device, path, texture, &message);
    // On success nothing is printed; the message stays empty.
    if (FAILED(hr)) {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    return hr;
}
