#pragma once
// What the header of an image file claims, checked against the bytes the file holds before any
// pixel is decoded: an image the file cannot contain (a lying header, a file cut short) is refused
// without the work and memory its claimed size would take.
#include <cstddef>
#include <cstdint>
#include <string>

struct ImageHeader {
    const char* format = "";  ///< "BMP", "TGA", "PNG" or "JPEG"
    std::uint32_t width = 0;  ///< pixels
    std::uint32_t height = 0; ///< pixels
};

/// Reads the header of the BMP, TGA, PNG or JPEG image held in `bytes` (the whole file, `size`
/// bytes) and checks that the file holds everything the header announces: the pixel rows of a
/// BMP or uncompressed TGA, every packet of a run-length TGA, every chunk of a PNG up to IEND and
/// at least as much compressed data as its pixels need, every segment of a JPEG up to its end
/// marker and at least one bit per 8×8 block. Reads nothing past `size`; takes no memory for pixels.
/// False, with *reason (when given) saying what is wrong ("the file ends inside its IDAT chunk
/// (it is cut short)"), for a file of another kind, a damaged header or a file cut short.
bool ReadImageHeader(const std::uint8_t* bytes, std::size_t size, ImageHeader* header, std::string* reason);
