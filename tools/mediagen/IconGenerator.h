#pragma once
#include <string>
#include <vector>

#include "tools/mediagen/MediaFile.h"

/// The game's application icon: a RED slime stone in front of a BLUE one, in the colours of the
/// game's stones, on a transparent square. Drawn from shapes, so every size is sharp.
class IconGenerator {
public:
    /// The sizes installed, in pixels (square).
    static const std::vector<int>& Sizes();
    /// The icon at `size` pixels as a PNG with alpha.
    static std::vector<uint8_t> Png(int size);
    /// One "<size>x<size>/apps/<name>.png" for every size of Sizes(), the layout of a hicolor
    /// icon theme folder.
    static std::vector<MediaFile> ThemeFiles(const std::string& name);
};
