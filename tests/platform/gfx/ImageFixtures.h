#pragma once
// Small image files made in memory for the image header and texture loader tests.
#include <stb/stb_image_write.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace imagefixtures {

enum class Kind { Png, Bmp, RleTga, RawTga, Jpeg };

/// RGBA pixels of a pattern with little repetition, so compressed formats stay large.
inline std::vector<std::uint8_t> Noise(int width, int height) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    std::uint32_t state = 12345;
    for (std::uint8_t& byte : rgba) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    return rgba;
}

/// The bytes of a width by height file of `kind` holding Noise.
inline std::string Encode(Kind kind, int width, int height) {
    const std::vector<std::uint8_t> rgba = Noise(width, height);
    std::string bytes;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
    };
    switch (kind) {
    case Kind::Png:
        stbi_write_png_to_func(append, &bytes, width, height, 4, rgba.data(), width * 4);
        break;
    case Kind::Bmp:
        stbi_write_bmp_to_func(append, &bytes, width, height, 4, rgba.data());
        break;
    case Kind::RleTga:
    case Kind::RawTga: {
        const int rle = stbi_write_tga_with_rle;
        stbi_write_tga_with_rle = kind == Kind::RleTga ? 1 : 0;
        stbi_write_tga_to_func(append, &bytes, width, height, 4, rgba.data());
        stbi_write_tga_with_rle = rle;
        break;
    }
    case Kind::Jpeg:
        stbi_write_jpg_to_func(append, &bytes, width, height, 4, rgba.data(), 95);
        break;
    }
    return bytes;
}

/// Writes a big-endian 16 or 32-bit value at `at`.
inline void PutBe(std::string& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes[at + i] = static_cast<char>(value >> (8 * (size - 1 - i)));
    }
}

/// A PNG whose header claims width by height pixels over the data of a small image.
inline std::string LyingPng(std::uint32_t width, std::uint32_t height) {
    std::string bytes = Encode(Kind::Png, 16, 16);
    PutBe(bytes, 16, width, 4);
    PutBe(bytes, 20, height, 4);
    return bytes;
}

/// A JPEG whose frame header claims width by height pixels over the data of a small image.
inline std::string LyingJpeg(std::uint32_t width, std::uint32_t height) {
    std::string bytes = Encode(Kind::Jpeg, 16, 16);
    const std::size_t frame = bytes.find("\xFF\xC0");
    PutBe(bytes, frame + 5, height, 2);
    PutBe(bytes, frame + 7, width, 2);
    return bytes;
}

/// An uncompressed 32-bit TGA header claiming width by height pixels, followed by `data` bytes.
inline std::string LyingTga(std::uint16_t width, std::uint16_t height, std::size_t data) {
    std::string bytes(18 + data, '\0');
    bytes[2] = 2; // true colour, uncompressed
    bytes[12] = static_cast<char>(width & 0xFF);
    bytes[13] = static_cast<char>(width >> 8);
    bytes[14] = static_cast<char>(height & 0xFF);
    bytes[15] = static_cast<char>(height >> 8);
    bytes[16] = 32;
    return bytes;
}

} // namespace imagefixtures
