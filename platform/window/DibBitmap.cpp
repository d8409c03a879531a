/*
 * Moves the pixels in; their count is not checked against width * height.
 */
#include "platform/window/DibBitmap.h"

#include <utility>

DibBitmap::DibBitmap(int width, int height, std::vector<std::uint32_t> pixels)
    : w(width), h(height), bits(std::move(pixels)) {}
