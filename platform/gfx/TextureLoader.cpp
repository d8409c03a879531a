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

/// Decodes the image file held in `bytes` into a new managed A8R8G8B8 texture of `device`.
HRESULT CreateTextureFromBytes(Direct3DDevice* device, const char* path, const std::uint8_t* bytes,
                               std::size_t size, Direct3DTexture** texture, std::string* message) {
    ImageHeader header;
    std::string reason;
    if (!ReadImageHeader(bytes, size, &header, &reason)) {
        return Fail(message, std::string("cannot read the image ") + path + ": " + reason);
    }
    D3DCAPS9 caps;
    if (SUCCEEDED(device->GetDeviceCaps(&caps)) && caps.MaxTextureWidth > 0 && caps.MaxTextureHeight > 0 &&
        (header.width > caps.MaxTextureWidth || header.height > caps.MaxTextureHeight)) {
        return Fail(message, std::string("cannot load the image ") + path + ": its " +
                                 std::to_string(header.width) + " by " + std::to_string(header.height) +
                                 " pixels are more than the device's largest texture (" +
                                 std::to_string(caps.MaxTextureWidth) + " by " +
                                 std::to_string(caps.MaxTextureHeight) + "); make the image smaller");
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    ++decodes;
    const std::unique_ptr<stbi_uc, StbFree> pixels(
        stbi_load_from_memory(bytes, static_cast<int>(size), &width, &height, &channels, 4));
    if (!pixels) {
        return Fail(message, std::string("cannot read the image ") + path + ": " + stbi_failure_reason() +
                                 " (BMP, TGA, PNG and JPEG files can be read)");
    }
    Direct3DTexture* created = nullptr;
    HRESULT hr = device->CreateTexture(UINT(width), UINT(height), 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                       &created, nullptr);
    if (FAILED(hr)) {
        return Fail(message,
                    std::string("cannot make a texture of ") + std::to_string(width) + " by " +
                        std::to_string(height) + " pixels for " + path,
                    hr);
    }
    D3DLOCKED_RECT locked;
    hr = created->LockRect(0, &locked, nullptr, 0);
    if (FAILED(hr)) {
        created->Release();
        return Fail(message, std::string("cannot fill the texture for ") + path, hr);
    }
    // RGBA bytes become A8R8G8B8 texels (bytes B, G, R, A in memory).
    for (int y = 0; y < height; ++y) {
        const stbi_uc* source = pixels.get() + std::size_t(y) * width * 4;
        auto* target = static_cast<std::uint8_t*>(locked.pBits) + std::size_t(y) * locked.Pitch;
        for (int x = 0; x < width; ++x) {
            target[4 * x + 0] = source[4 * x + 2];
            target[4 * x + 1] = source[4 * x + 1];
            target[4 * x + 2] = source[4 * x + 0];
            target[4 * x + 3] = source[4 * x + 3];
        }
    }
    created->UnlockRect(0);
    *texture = created;
    return S_OK;
}

} // namespace

HRESULT CreateTextureFromFile(Direct3DDevice* device, const char* path, Direct3DTexture** texture,
                              std::string* message) {
    if (texture != nullptr) {
        *texture = nullptr;
    }
    if (device == nullptr || path == nullptr || texture == nullptr) {
        return Fail(message, "cannot load a texture: no device, file name or place for the texture given",
                    D3DERR_INVALIDCALL);
    }
    const std::unique_ptr<std::FILE, FileClose> file(std::fopen(path, "rb"));
    if (!file) {
        const int error = errno;
        return Fail(message, std::string("cannot open ") + path + ": " + std::strerror(error),
                    error == ENOENT ? E_FILE_NOT_FOUND : E_FAIL);
    }
    struct stat status;
    if (fstat(fileno(file.get()), &status) != 0 || !S_ISREG(status.st_mode)) {
        return Fail(message, std::string("cannot read the image ") + path + ": it is not a file");
    }
    if (status.st_size > INT_MAX) {
        return Fail(message, std::string("cannot read the image ") + path + ": the file has " +
                                 std::to_string(status.st_size) + " bytes, more than an image may have");
    }
    const TextureCache::FileIdentity identity{status.st_dev, status.st_ino, status.st_size,
                                              std::int64_t{status.st_mtim.tv_sec} * 1000000000 +
                                                  status.st_mtim.tv_nsec};
    TextureCache& cache = TextureCache::Instance();
    if (Direct3DTexture* shared = cache.FindFile(device, identity)) {
        *texture = shared;
        return S_OK;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    const auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    if (std::fread(bytes.get(), 1, size, file.get()) != size) {
        return Fail(message, std::string("cannot read ") + path + ": " +
                                 (std::ferror(file.get()) ? std::strerror(errno) : "the file got shorter"));
    }
    const TextureCache::Content content = TextureCache::Content::Of(bytes.get(), size);
    if (Direct3DTexture* shared = cache.FindContent(device, content, identity)) {
        *texture = shared;
        return S_OK;
    }
    const HRESULT hr = CreateTextureFromBytes(device, path, bytes.get(), size, texture, message);
    if (SUCCEEDED(hr)) {
        cache.Add(device, identity, content, *texture);
    }
    return hr;
}

std::uint64_t TextureDecodeCount() {
    return decodes.load();
}

HRESULT D3DXCreateTextureFromFileA(Direct3DDevice* device, const char* path, Direct3DTexture** texture) {
    std::string message;
    const HRESULT hr = CreateTextureFromFile(device, path, texture, &message);
    if (FAILED(hr)) {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    return hr;
}
