#pragma once
#include <vector>

#include "tools/mediagen/MediaFile.h"

/// PNG copies of the generated images, for looking at the art in any viewer.
class MediaPreview {
public:
    /// One "<path>.png" for every TGA and BMP file of `files` (other files are skipped).
    static std::vector<MediaFile> Pngs(const std::vector<MediaFile>& files);
};
