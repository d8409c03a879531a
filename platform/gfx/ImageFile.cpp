/*
 * Writes 8-bit RGBA pixels as a PNG through stb_image_write after checking that the buffer covers
 * the image.
 */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "platform/gfx/ImageFile.h"

HRESULT WritePngFile(const char* path, const std::vector<std::uint8_t>& rgba, UINT width, UINT height,
                     std::string* message) {
    // Each pixel takes four bytes, so a 3 by 2 image needs at least 24; a longer buffer is
    // accepted and its tail is ignored.
    if (path == nullptr || width == 0 || height == 0 || rgba.size() < std::size_t(width) * height * 4) {
        if (message != nullptr) {
            *message = "cannot write a PNG file: no file name, or fewer pixels than width × height";
        }
        return E_INVALIDARG;
    }
    if (stbi_write_png(path, int(width), int(height), 4, rgba.data(), int(width * 4)) == 0) {
        if (message != nullptr) {
            *message =
                std::string("cannot write ") + path + " (check that the folder exists and can be written)";
        }
        return E_FAIL;
    }
    return S_OK;
}
