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

#include <sys/stat.h>

namespace {

struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

struct FileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::atomic<std::uint64_t> decodes{0};

HRESULT Fail(std::string* message, std::string text, HRESULT result = E_FAIL) {
    if (message != nullptr) {
        *message = std::move(text);
    }
    return result;
}

/// Refuses an image larger than the device's largest texture, saying so in *text.
HRESULT CheckDeviceTextureSize(Direct3DDevice* device, const char* path, UINT width, UINT height,
                               std::string* text) {
    D3DCAPS9 caps;
    if (SUCCEEDED(device->GetDeviceCaps(&caps)) && caps.MaxTextureWidth > 0 && caps.MaxTextureHeight > 0 &&
        (width > caps.MaxTextureWidth || height > caps.MaxTextureHeight)) {
        return Fail(text, std::string("cannot load the image ") + path + ": its " + std::to_string(width) +
                              " by " + std::to_string(height) +
                              " pixels are more than the device's largest texture (" +
                              std::to_string(caps.MaxTextureWidth) + " by " +
                              std::to_string(caps.MaxTextureHeight) + "); make the image smaller");
    }
    return S_OK;
}

/// Reads, checks and decodes the image file at `path` into `image` (texels, or the failure). With
/// `device` (the loop thread's load) the device's cache is asked first, by the file and then by
/// its bytes, and a texture found there is handed out in *shared without decoding anything.
void ReadAndDecode(Direct3DDevice* device, const char* path, DecodedImage* image, Direct3DTexture** shared) {
    auto fail = [&](std::string text, HRESULT result = E_FAIL) {
        image->result = result;
        image->message = std::move(text);
    };
    const std::unique_ptr<std::FILE, FileClose> file(std::fopen(path, "rb"));
    if (!file) {
        const int error = errno;
        return fail(std::string("cannot open ") + path + ": " + std::strerror(error),
                    error == ENOENT ? E_FILE_NOT_FOUND : E_FAIL);
    }
    struct stat status;
    if (fstat(fileno(file.get()), &status) != 0 || !S_ISREG(status.st_mode)) {
        return fail(std::string("cannot read the image ") + path + ": it is not a file");
    }
    if (status.st_size > INT_MAX) {
        return fail(std::string("cannot read the image ") + path + ": the file has " +
                    std::to_string(status.st_size) + " bytes, more than an image may have");
    }
    image->identity = {status.st_dev, status.st_ino, status.st_size,
                       std::int64_t{status.st_mtim.tv_sec} * 1000000000 + status.st_mtim.tv_nsec};
    TextureCache& cache = TextureCache::Instance();
    if (device != nullptr && (*shared = cache.FindFile(device, image->identity)) != nullptr) {
        return;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    const auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    if (std::fread(bytes.get(), 1, size, file.get()) != size) {
        return fail(std::string("cannot read ") + path + ": " +
                    (std::ferror(file.get()) ? std::strerror(errno) : "the file got shorter"));
    }
    image->content = TextureCache::Content::Of(bytes.get(), size);
    if (device != nullptr &&
        (*shared = cache.FindContent(device, image->content, image->identity)) != nullptr) {
        return;
    }
    ImageHeader header;
    std::string reason;
    if (!ReadImageHeader(bytes.get(), size, &header, &reason)) {
        return fail(std::string("cannot read the image ") + path + ": " + reason);
    }
    image->width = header.width;
    image->height = header.height;
    if (device != nullptr && FAILED(image->result = CheckDeviceTextureSize(device, path, header.width,
                                                                           header.height, &image->message))) {
        return;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    ++decodes;
    const std::unique_ptr<stbi_uc, StbFree> pixels(
        stbi_load_from_memory(bytes.get(), static_cast<int>(size), &width, &height, &channels, 4));
    if (!pixels) {
        return fail(std::string("cannot read the image ") + path + ": " + stbi_failure_reason() +
                    " (BMP, TGA, PNG and JPEG files can be read)");
    }
    image->width = UINT(width);
    image->height = UINT(height);
    // RGBA bytes become A8R8G8B8 texels (bytes B, G, R, A in memory).
    const std::size_t count = std::size_t(width) * std::size_t(height);
    auto texels = std::make_unique_for_overwrite<std::uint8_t[]>(count * 4);
    const stbi_uc* source = pixels.get();
    for (std::size_t i = 0; i < count; ++i) {
        texels[4 * i + 0] = source[4 * i + 2];
        texels[4 * i + 1] = source[4 * i + 1];
        texels[4 * i + 2] = source[4 * i + 0];
        texels[4 * i + 3] = source[4 * i + 3];
    }
    image->texels = std::move(texels);
    image->result = S_OK;
}

/// A new managed A8R8G8B8 texture of `device` holding the decoded image, remembered by the cache.
HRESULT CreateTextureFromTexels(Direct3DDevice* device, const char* path, const DecodedImage& image,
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
        created->Release();
        return Fail(message, std::string("cannot fill the texture for ") + path, hr);
    }
    const std::size_t row = std::size_t(image.width) * 4;
    for (UINT y = 0; y < image.height; ++y) {
        std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + std::size_t(y) * locked.Pitch,
                    image.texels.get() + std::size_t(y) * row, row);
    }
    created->UnlockRect(0);
    TextureCache::Instance().Add(device, image.identity, image.content, created);
    *texture = created;
    return S_OK;
}

bool BadArguments(Direct3DDevice* device, const char* path, Direct3DTexture** texture, std::string* message) {
    if (texture != nullptr) {
        *texture = nullptr;
    }
    if (device == nullptr || path == nullptr || texture == nullptr) {
        Fail(message, "cannot load a texture: no device, file name or place for the texture given");
        return true;
    }
    return false;
}

} // namespace

DecodedImage DecodeImageFile(const char* path) {
    DecodedImage image;
    image.path = path;
    ReadAndDecode(nullptr, path, &image, nullptr);
    return image;
}

HRESULT CreateTextureFromDecoded(Direct3DDevice* device, const DecodedImage& image, Direct3DTexture** texture,
                                 std::string* message) {
    const char* path = image.path.c_str();
    if (BadArguments(device, path, texture, message)) {
        return D3DERR_INVALIDCALL;
    }
    TextureCache& cache = TextureCache::Instance();
    if (SUCCEEDED(image.result) &&
        ((*texture = cache.FindFile(device, image.identity)) != nullptr ||
         (*texture = cache.FindContent(device, image.content, image.identity)) != nullptr)) {
        return S_OK;
    }
    // In the order a load on this thread checks: the file, the header, the device's size, the pixels.
    if (FAILED(CheckDeviceTextureSize(device, path, image.width, image.height, message))) {
        return E_FAIL;
    }
    if (FAILED(image.result)) {
        return Fail(message, image.message, image.result);
    }
    return CreateTextureFromTexels(device, path, image, texture, message);
}

HRESULT CreateTextureFromFile(Direct3DDevice* device, const char* path, Direct3DTexture** texture,
                              std::string* message) {
    if (BadArguments(device, path, texture, message)) {
        return D3DERR_INVALIDCALL;
    }
    DecodedImage image;
    image.path = path;
    ReadAndDecode(device, path, &image, texture);
    if (*texture != nullptr) {
        return S_OK;
    }
    if (FAILED(image.result)) {
        return Fail(message, image.message, image.result);
    }
    return CreateTextureFromTexels(device, path, image, texture, message);
}

std::uint64_t TextureDecodeCount() {
    return decodes.load();
}

HRESULT D3DXCreateTextureFromDecoded(Direct3DDevice* device, const DecodedImage& image,
                                     Direct3DTexture** texture) {
    std::string message;
    const HRESULT hr = CreateTextureFromDecoded(device, image, texture, &message);
    if (FAILED(hr)) {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    return hr;
}

HRESULT D3DXCreateTextureFromFileA(Direct3DDevice* device, const char* path, Direct3DTexture** texture) {
    std::string message;
    const HRESULT hr = CreateTextureFromFile(device, path, texture, &message);
    if (FAILED(hr)) {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    return hr;
}
