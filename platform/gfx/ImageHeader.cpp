/*
 * Recognises a BMP, TGA, PNG or JPEG file by its first bytes and reads its width and height
 * without decoding any pixels. Every reader passes the claimed size through Claim, which bounds
 * each side, and then checks that the file can hold that many pixels. The check is exact for
 * uncompressed BMP and TGA rows, walks the packets of run-length TGA files, and uses a lower bound
 * on compressed data for PNG and JPEG. Each failure returns false with a sentence in *reason, and
 * the caller's header is written only on success.
 */
#include "platform/gfx/ImageHeader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

namespace {

/// The longest side any image may claim (the decoder's own limit); keeps the size arithmetic
/// below far from overflowing.
constexpr std::uint64_t MaxSide = std::uint64_t{1} << 24;

/// Most bytes of pixel rows one byte of deflate data can give (a 258-byte match in two bits).
constexpr std::uint64_t MaxDeflateRatio = 1032;

/// Little- and big-endian reads inside a file already checked to hold them.
std::uint32_t Le16(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
}
std::uint32_t Le32(const std::uint8_t* p) {
    return Le16(p) | Le16(p + 2) << 16;
}
std::uint32_t Be16(const std::uint8_t* p) {
    return std::uint32_t(p[0]) << 8 | std::uint32_t(p[1]);
}
std::uint32_t Be32(const std::uint8_t* p) {
    return Be16(p) << 16 | Be16(p + 2);
}

// Returns false so that a reader can return Refuse(...) directly; reason may be null.
bool Refuse(std::string* reason, std::string text) {
    if (reason != nullptr) {
        *reason = std::move(text);
    }
    return false;
}

bool CutShort(std::string* reason, const std::string& where) {
    return Refuse(reason, "the file ends " + where + " (it is cut short)");
}

/// Checks the claimed size against the decoder's limit and fills the header.
bool Claim(const char* format, std::uint64_t width, std::uint64_t height, ImageHeader* header,
           std::string* reason) {
    // With both sides at most 2^24, width × height × bits stays below 2^54 even at 64 bits per
    // pixel, so the readers' 64-bit size sums cannot overflow.
    if (width == 0 || height == 0 || width > MaxSide || height > MaxSide) {
        return Refuse(reason, "its header claims " + std::to_string(width) + " by " + std::to_string(height) +
                                  " pixels (each side must be 1 to " + std::to_string(MaxSide) + ")");
    }
    header->format = format;
    header->width = static_cast<std::uint32_t>(width);
    header->height = static_cast<std::uint32_t>(height);
    return true;
}

/// Refuses a file of `size` bytes that holds fewer than `need` for its claimed pixels.
bool Holds(const ImageHeader& header, unsigned bits, std::uint64_t need, std::size_t size,
           std::string* reason) {
    if (need <= size) {
        return true;
    }
    return Refuse(reason, "its header claims " + std::to_string(header.width) + " by " +
                              std::to_string(header.height) + " pixels of " + std::to_string(bits) +
                              " bits, which take " + std::to_string(need) + " bytes, but the file has " +
                              std::to_string(size) + " (it is cut short or its header is wrong)");
}

bool ReadBmp(const std::uint8_t* bytes, std::size_t size, ImageHeader* header, std::string* reason) {
    if (size < 18) {
        return CutShort(reason, "inside its header");
    }
    // The pixel-data offset at byte 10 and the header size at byte 14 both lie within the 18 bytes
    // checked above.
    const std::uint64_t offset = Le32(bytes + 10);
    const std::uint32_t headerSize = Le32(bytes + 14);
    if (headerSize != 12 && headerSize != 40 && headerSize != 56 && headerSize != 108 && headerSize != 124) {
        return Refuse(reason,
                      "its BMP header of " + std::to_string(headerSize) + " bytes is of no known kind");
    }
    // The 14-byte file header comes before the info header, so a 40-byte header needs at least 54
    // bytes.
    if (size < 14 + std::size_t{headerSize}) {
        return CutShort(reason, "inside its header");
    }
    std::uint64_t width = 0;
    std::int64_t height = 0;
    unsigned bits = 0;
    // The 12-byte core header uses 16-bit fields. The longer headers use 32-bit fields with a
    // signed height, which is negative for rows stored top first.
    if (headerSize == 12) {
        width = Le16(bytes + 18);
        height = Le16(bytes + 20);
        bits = Le16(bytes + 24);
    } else {
        width = Le32(bytes + 18);
        height = static_cast<std::int32_t>(Le32(bytes + 22));
        bits = Le16(bytes + 28);
        const std::uint32_t compression = Le32(bytes + 30);
        // Only compression 0 (plain) and 3 (bit fields) keep rows uncompressed, so only they can
        // be checked by size below.
        if (compression != 0 && compression != 3) {
            return Refuse(reason, "it is a compressed BMP (compression " + std::to_string(compression) +
                                      "), which cannot be read; save it uncompressed");
        }
        // Read as signed, this width would be negative; 0 makes Claim refuse it.
        if (width >= std::uint64_t{1} << 31) {
            width = 0; // a negative width
        }
    }
    // A negative height is replaced by its magnitude; INT32_MIN becomes 2^31, which is above
    // MaxSide, so Claim refuses it.
    if (!Claim("BMP", width, static_cast<std::uint64_t>(height < 0 ? -height : height), header, reason)) {
        return false;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        return Refuse(reason, "its header gives " + std::to_string(bits) + " bits per pixel");
    }
    // Rows are padded to four bytes; the last row's padding may be missing.
    const std::uint64_t rowBytes = (width * bits + 7) / 8;
    const std::uint64_t stride = (width * bits + 31) / 32 * 4;
    // Worked example: width 3 at 24 bits gives rowBytes (72+7)/8 = 9 and stride (72+31)/32×4 = 12.
    // With height 2 and offset 54, the file needs 54 + 12 + 9 = 75 bytes.
    return Holds(*header, bits, offset + stride * (header->height - 1) + rowBytes, size, reason);
}

/// A TGA header of a kind the decoder reads: true colour or grey (types 2, 3, 10, 11) or colour
/// mapped (types 1, 9) with 8 or 16-bit indices.
bool IsTgaHeader(const std::uint8_t* bytes, std::size_t size) {
    if (size < 18) {
        return false;
    }
    // Byte 1 is the map type, byte 2 the image type and byte 16 the pixel depth; byte 7 is the
    // depth of a colour-map entry.
    const unsigned mapType = bytes[1];
    const unsigned imageType = bytes[2];
    const unsigned bits = bytes[16];
    auto oneOf = [](unsigned value, std::initializer_list<unsigned> allowed) {
        return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
    };
    if (mapType == 1) {
        return oneOf(imageType, {1, 9}) && oneOf(bytes[7], {8, 15, 16, 24, 32}) && oneOf(bits, {8, 16});
    }
    return mapType == 0 && oneOf(imageType, {2, 3, 10, 11}) && oneOf(bits, {8, 15, 16, 24, 32});
}

bool ReadTga(const std::uint8_t* bytes, std::size_t size, ImageHeader* header, std::string* reason) {
    // The reads here rely on IsTgaHeader having checked that the file holds the 18-byte header.
    if (!Claim("TGA", Le16(bytes + 12), Le16(bytes + 14), header, reason)) {
        return false;
    }
    const unsigned bits = bytes[16];
    const std::uint64_t pixelBytes = (bits + 7) / 8;
    // The map size is the entry count at bytes 5–6 times each entry's byte size; e.g. 256 entries
    // of 24 bits take 768 bytes.
    const std::uint64_t mapBytes = bytes[1] == 1 ? Le16(bytes + 5) * std::uint64_t{(bytes[7] + 7u) / 8} : 0;
    const std::uint64_t pixels = std::uint64_t{header->width} * header->height;
    // Pixel data follows the 18-byte header, the image ID of bytes[0] bytes and the colour map.
    std::uint64_t at = 18 + bytes[0] + mapBytes;
    // Types 1, 2 and 3 are uncompressed; types 9, 10 and 11 are run-length coded.
    if (bytes[2] < 9) {
        return Holds(*header, bits, at + pixels * pixelBytes, size, reason);
    }
    // Run-length packets: a count byte, then one pixel repeated or that many pixels.
    for (std::uint64_t covered = 0; covered < pixels;) {
        if (at >= size) {
            return CutShort(reason, "after " + std::to_string(covered) + " of its " + std::to_string(pixels) +
                                        " pixels");
        }
        const unsigned packet = bytes[at++];
        // For example, packet 0x83 is a run of 4 with one pixel after it and 0x03 is 4 raw pixels;
        // at 24 bits they advance 3 and 12 bytes.
        const std::uint64_t count = (packet & 0x7Fu) + 1;
        at += (packet & 0x80u) != 0 ? pixelBytes : count * pixelBytes;
        covered += count;
        // A last packet may cover more pixels than remain; the loop still ends because covered
        // only grows.
        if (at > size) {
            return CutShort(reason, "inside a packet, after " + std::to_string(covered - count) + " of its " +
                                        std::to_string(pixels) + " pixels");
        }
    }
    return true;
}

bool ReadPng(const std::uint8_t* bytes, std::size_t size, ImageHeader* header, std::string* reason) {
    // 33 bytes hold the 8-byte signature, the 4-byte length, the 4-byte type, 13 bytes of IHDR
    // data and its 4-byte CRC.
    if (size < 33 || Be32(bytes + 8) != 13 || std::memcmp(bytes + 12, "IHDR", 4) != 0) {
        return Refuse(reason, "the PNG file does not begin with its IHDR chunk");
    }
    const std::uint8_t* ihdr = bytes + 16;
    if (!Claim("PNG", Be32(ihdr), Be32(ihdr + 4), header, reason)) {
        return false;
    }
    const unsigned depth = ihdr[8];
    const unsigned colourType = ihdr[9];
    // Samples per pixel by colour type: grey 1, RGB 3, palette index 1, grey with alpha 2 and RGBA
    // 4. Types 1 and 5 hold 0 and are refused.
    const unsigned channels[] = {1, 0, 3, 1, 2, 0, 4};
    if (colourType > 6 || channels[colourType] == 0 ||
        (depth != 1 && depth != 2 && depth != 4 && depth != 8 && depth != 16)) {
        return Refuse(reason, "its IHDR chunk gives colour type " + std::to_string(colourType) + " with " +
                                  std::to_string(depth) + "-bit samples");
    }
    std::uint64_t compressed = 0;
    // The walk starts at the IHDR chunk. Each chunk has 12 bytes of length, type and CRC around
    // its data, and at never passes size.
    for (std::size_t at = 8;;) {
        if (size - at < 12) {
            return CutShort(reason, "before its IEND chunk");
        }
        const std::uint64_t length = Be32(bytes + at);
        const char* type = reinterpret_cast<const char*>(bytes + at + 4);
        // The check is written as a subtraction, after size - at ≥ 12 holds, so a huge length
        // cannot wrap the sum.
        if (length > size - at - 12) {
            return CutShort(reason, "inside its " + std::string(type, 4) + " chunk");
        }
        if (std::memcmp(type, "IDAT", 4) == 0) {
            compressed += length;
        }
        if (std::memcmp(type, "IEND", 4) == 0) {
            break;
        }
        at += 12 + length;
    }
    const unsigned bits = channels[colourType] * depth;
    // Filter bytes at row starts are left out, so this is a lower bound on the inflated size. For
    // example, 1000 by 1000 RGBA at 8 bits is 4,000,000 bytes and needs at least 3875 IDAT bytes,
    // since 3876 × 1032 ≥ 4,000,000 > 3875 × 1032.
    const std::uint64_t pixelBytes = std::uint64_t{header->width} * header->height * bits / 8;
    if (pixelBytes > (compressed + 1) * MaxDeflateRatio) {
        return Refuse(reason, "its header claims " + std::to_string(header->width) + " by " +
                                  std::to_string(header->height) + " pixels of " + std::to_string(bits) +
                                  " bits, more than its " + std::to_string(compressed) +
                                  " bytes of compressed data can hold (the header is wrong)");
    }
    return true;
}

bool IsFrameMarker(unsigned marker) {
    // These are the start-of-frame markers C0–CF, minus C4 (Huffman tables), C8 (reserved) and CC
    // (arithmetic conditioning).
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool ReadJpeg(const std::uint8_t* bytes, std::size_t size, ImageHeader* header, std::string* reason) {
    const std::uint8_t* frame = nullptr; // the frame header's fields, after the segment length
    std::uint64_t dataBytes = 0;         // entropy-coded bytes of the scans
    bool inScan = false;
    // Parsing starts after the two-byte start-of-image marker.
    std::size_t at = 2;
    for (;;) {
        if (inScan) {
            // Inside a scan, every byte up to the next 0xFF is entropy-coded data.
            const void* mark = std::memchr(bytes + at, 0xFF, size - at);
            const std::size_t next =
                mark != nullptr ? std::size_t(static_cast<const std::uint8_t*>(mark) - bytes) : size;
            dataBytes += next - at;
            at = next;
        }
        if (at >= size || bytes[at] != 0xFF) {
            if (at >= size) {
                return CutShort(reason, "before its end marker");
            }
            return Refuse(reason,
                          "its segment at byte " + std::to_string(at) + " does not begin with a marker");
        }
        // Any number of 0xFF fill bytes may come before a marker code.
        while (at < size && bytes[at] == 0xFF) {
            ++at;
        }
        if (at >= size) {
            return CutShort(reason, "before its end marker");
        }
        const unsigned marker = bytes[at++];
        if (marker == 0xD9) {
            break;
        }
        if (marker == 0x00) {
            ++dataBytes; // a stuffed 0xFF data byte
            continue;
        }
        // Restart markers and TEM carry no length field.
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
            continue;
        }
        // The length counts its own two bytes, so it must be at least 2 and fit in what remains.
        if (size - at < 2 || Be16(bytes + at) < 2 || Be16(bytes + at) > size - at) {
            char name[8];
            std::snprintf(name, sizeof name, "0x%02X", marker);
            return CutShort(reason, std::string("inside its segment ") + name);
        }
        const std::size_t length = Be16(bytes + at);
        if (IsFrameMarker(marker) && frame == nullptr) {
            // A frame header holds 8 bytes of length, precision, height, width and component
            // count, then 3 bytes per component; bytes[at + 7] is that count. Only the first frame
            // header is kept.
            if (length < 8 || length < 8 + 3 * std::size_t{bytes[at + 7]}) {
                return Refuse(reason, "its frame header is too short for its components");
            }
            frame = bytes + at + 2;
        }
        if (marker == 0xDA) {
            if (frame == nullptr) {
                return Refuse(reason, "its image data comes before its frame header");
            }
            // The scan header is skipped by the step below, and the entropy data after it is
            // counted on the next pass.
            inScan = true;
        }
        at += length;
    }
    if (frame == nullptr || !inScan) {
        return Refuse(reason, "it ends before its image data");
    }
    // frame starts after the length: byte 0 is precision, bytes 1–2 height, 3–4 width, 5 the
    // component count, then id, sampling and table for each component.
    if (!Claim("JPEG", Be16(frame + 3), Be16(frame + 1), header, reason)) {
        return false;
    }
    // Every 8×8 block of a component takes at least one bit in some scan.
    const unsigned components = frame[5];
    unsigned maxH = 1;
    unsigned maxV = 1;
    for (unsigned c = 0; c < components; ++c) {
        // The high nibble is the horizontal sampling factor and the low nibble the vertical one.
        const unsigned sampling = frame[6 + 3 * c + 1];
        maxH = std::max(maxH, sampling >> 4);
        maxV = std::max(maxV, sampling & 15u);
    }
    std::uint64_t fewestBlocks = ~std::uint64_t{0};
    for (unsigned c = 0; c < components; ++c) {
        const unsigned sampling = frame[6 + 3 * c + 1];
        // Worked example: 640 by 480 with one component at 1×1 gives 80 × 60 = 4800 blocks, so at
        // least 600 bytes are needed. In 4:2:0 (luma 2×2, chroma 1×1), chroma has 320 by 240
        // samples and 40 × 30 = 1200 blocks, so at least 150 bytes.
        const std::uint64_t columns = (std::uint64_t{header->width} * (sampling >> 4) + maxH - 1) / maxH;
        const std::uint64_t rows = (std::uint64_t{header->height} * (sampling & 15u) + maxV - 1) / maxV;
        // The smallest component's block count is used, a floor that every file of this size meets
        // however its scans are laid out.
        fewestBlocks = std::min(fewestBlocks, ((columns + 7) / 8) * ((rows + 7) / 8));
    }
    if (components == 0 || dataBytes * 8 < fewestBlocks) {
        return Refuse(reason, "its header claims " + std::to_string(header->width) + " by " +
                                  std::to_string(header->height) + " pixels, more than its " +
                                  std::to_string(dataBytes) +
                                  " bytes of image data can hold (the header is wrong)");
    }
    return true;
}

} // namespace

bool ReadImageHeader(const std::uint8_t* bytes, std::size_t size, ImageHeader* header, std::string* reason) {
    ImageHeader found;
    static const std::uint8_t png[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    bool ok = false;
    if (size == 0) {
        return Refuse(reason, "the file is empty");
    } else if (size >= sizeof png && std::memcmp(bytes, png, sizeof png) == 0) {
        ok = ReadPng(bytes, size, &found, reason);
    } else if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
        ok = ReadJpeg(bytes, size, &found, reason);
    } else if (size >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        ok = ReadBmp(bytes, size, &found, reason);
    } else if (IsTgaHeader(bytes, size)) {
        ok = ReadTga(bytes, size, &found, reason);
    } else {
        return Refuse(reason, "it is not a BMP, TGA, PNG or JPEG image");
    }
    // header may be null when the caller only validates; on failure the caller's header is left
    // untouched.
    if (ok && header != nullptr) {
        *header = found;
    }
    return ok;
}
