/*
 * Makes a PNG copy of each TGA or BMP file. It decodes the file with stb_image into 8-bit RGBA,
 * copies the pixels into an Image as 0 to 1 floats and encodes that Image as PNG.
 */
#include "tools/mediagen/MediaPreview.h"

#include <stb/stb_image.h>

#include "tools/mediagen/Image.h"

std::vector<MediaFile> MediaPreview::Pngs(const std::vector<MediaFile>& files) {
    std::vector<MediaFile> out;
    for (const MediaFile& file : files) {
        const std::string& p = file.path;
        const bool image = p.ends_with(".tga") || p.ends_with(".bmp");
        int w = 0, h = 0, channels = 0;
        // Requesting 4 channels makes stb return RGBA whatever the source layout; a file stb
        // cannot decode gives null and is skipped without an error.
        stbi_uc* pixels = image
                              ? stbi_load_from_memory(file.bytes.data(), static_cast<int>(file.bytes.size()),
                                                      &w, &h, &channels, 4)
                              : nullptr;
        if (pixels == nullptr) {
            continue;
        }
        Image picture(w, h);
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const stbi_uc* q = pixels + (static_cast<size_t>(y) * w + x) * 4;
                picture.At(x, y) = {q[0] / 255.0f, q[1] / 255.0f, q[2] / 255.0f, q[3] / 255.0f};
            }
        }
        stbi_image_free(pixels);
        out.push_back({p + ".png", picture.EncodePng()});
    }
    return out;
}
