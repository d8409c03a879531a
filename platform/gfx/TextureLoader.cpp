#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_FAILURE_USERMSG
#include <stb/stb_image.h>

#include "platform/gfx/TextureLoader.h"

#include "platform/gfx/Direct3DDevice.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct StbFree {
    void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

} // namespace

HRESULT CreateTextureFromFile(Direct3DDevice* device, const char* path, Direct3DTexture** texture,
                              std::string* message) {
    if (texture != nullptr) {
        *texture = nullptr;
    }
    if (device == nullptr || path == nullptr || texture == nullptr) {
        if (message != nullptr) {
            *message = "cannot load a texture: no device, file name or place for the texture given";
        }
        return D3DERR_INVALIDCALL;
    }
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        const bool missing = errno == ENOENT;
        if (message != nullptr) {
            *message = std::string("cannot open ") + path + ": " + std::strerror(errno);
        }
        return missing ? E_FILE_NOT_FOUND : E_FAIL;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    const std::unique_ptr<stbi_uc, StbFree> pixels(stbi_load_from_file(file, &width, &height, &channels, 4));
    std::fclose(file);
    if (!pixels) {
        if (message != nullptr) {
            *message = std::string("cannot read the image ") + path + ": " + stbi_failure_reason() +
                       " (BMP, TGA, PNG and JPEG files can be read)";
        }
        return E_FAIL;
    }
    Direct3DTexture* created = nullptr;
    HRESULT hr = device->CreateTexture(UINT(width), UINT(height), 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                       &created, nullptr);
    if (FAILED(hr)) {
        if (message != nullptr) {
            *message = std::string("cannot make a texture of ") + std::to_string(width) + " by " +
                       std::to_string(height) + " pixels for " + path;
        }
        return hr;
    }
    D3DLOCKED_RECT locked;
    hr = created->LockRect(0, &locked, nullptr, 0);
    if (FAILED(hr)) {
        created->Release();
        if (message != nullptr) {
            *message = std::string("cannot fill the texture for ") + path;
        }
        return hr;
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

HRESULT D3DXCreateTextureFromFileA(Direct3DDevice* device, const char* path, Direct3DTexture** texture) {
    std::string message;
    const HRESULT hr = CreateTextureFromFile(device, path, texture, &message);
    if (FAILED(hr)) {
        std::fprintf(stderr, "%s\n", message.c_str());
    }
    return hr;
}
