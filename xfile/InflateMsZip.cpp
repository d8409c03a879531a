/*
 * Decodes an MSZip body block by block with zlib's raw inflater, writing straight into the
 * caller's vector. The declared total is checked against the input length before any memory is
 * reserved. Each block is bounded by the bytes still owed, so out never grows past that total. One
 * inflater is reset for each block and primed with the tail of the output decoded so far, because
 * a block's deflate data may refer back into earlier blocks.
 */
#include "xfile/InflateMsZip.h"

#include <zlib.h>

#include <algorithm>

namespace {

constexpr std::size_t kFileHeaderSize = 16;
constexpr std::size_t kBlockHeaderSize = 6;
constexpr std::size_t kWindowSize = 32768;
constexpr std::size_t kMaxInflateRatio = 1032;

std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Owns a raw-deflate inflater for the duration of one decompression.
class RawInflater {
public:
    // A negative window-bits value selects raw deflate (no zlib header or checksum) with a 32 KiB
    // window; ok records whether inflateEnd is owed.
    RawInflater() { ok = inflateInit2(&stream, -15) == Z_OK; }
    ~RawInflater() {
        if (ok)
            inflateEnd(&stream);
    }
    RawInflater(const RawInflater&) = delete;
    RawInflater& operator=(const RawInflater&) = delete;

    z_stream stream{};
    bool ok = false;
};

} // namespace

bool InflateMsZip(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>* out,
                  std::string* error) {
    out->clear();
    if (size < 4) {
        *error = "compressed file has no size field";
        return false;
    }
    const std::uint32_t total = std::uint32_t(data[0]) | (std::uint32_t(data[1]) << 8) |
                                (std::uint32_t(data[2]) << 16) | (std::uint32_t(data[3]) << 24);
    if (total < kFileHeaderSize) {
        *error = "compressed file declares " + std::to_string(total) + " bytes, less than its own header";
        return false;
    }
    const std::size_t expected = total - kFileHeaderSize;
    // Worked example: total 100016 gives expected 100000, and 100000 / 1032 is 96 in integer
    // division, so at least 96 input bytes are needed to pass.
    if (expected / kMaxInflateRatio > size) {
        *error = "compressed file declares " + std::to_string(total) + " bytes, more than " +
                 std::to_string(size) + " compressed bytes can hold";
        return false;
    }
    out->reserve(expected);

    RawInflater inflater;
    if (!inflater.ok) {
        *error = "cannot start the decompressor";
        return false;
    }
    std::size_t pos = 4;
    int block = 0;
    while (out->size() < expected) {
        if (size - pos < kBlockHeaderSize) {
            *error = "compressed data ends after " + std::to_string(out->size()) + " of " +
                     std::to_string(expected) + " bytes";
            return false;
        }
        const std::size_t blockSize = U16(data + pos);
        const std::size_t packedSize = U16(data + pos + 2);
        // packedSize counts the two signature bytes, so a value below 2 leaves no room for deflate
        // data and is refused with the signature error.
        if (data[pos + 4] != 'C' || data[pos + 5] != 'K' || packedSize < 2) {
            *error = "compressed block " + std::to_string(block) + " has no CK signature";
            return false;
        }
        const std::size_t deflateSize = packedSize - 2;
        pos += kBlockHeaderSize;
        if (deflateSize > size - pos) {
            *error = "compressed block " + std::to_string(block) + " runs past the end of the file";
            return false;
        }
        // Each block must fit in what the declared total still allows, which keeps the resize
        // below within the reservation.
        if (blockSize > expected - out->size()) {
            *error = "compressed block " + std::to_string(block) + " inflates past the declared size";
            return false;
        }

        z_stream& z = inflater.stream;
        // Each block closes its own deflate stream, so the inflater starts afresh for every block
        // rather than continuing.
        if (inflateReset(&z) != Z_OK) {
            *error = "cannot reset the decompressor";
            return false;
        }
        const std::size_t before = out->size();
        // The first block has no dictionary; later ones get at most the last 32 KiB of all output
        // so far, e.g. with 40000 bytes decoded the dictionary is bytes 7232 to 39999.
        if (before > 0) {
            const std::size_t dictSize = std::min(before, kWindowSize);
            if (inflateSetDictionary(&z, out->data() + before - dictSize, static_cast<uInt>(dictSize)) !=
                Z_OK) {
                *error = "cannot set the dictionary of compressed block " + std::to_string(block);
                return false;
            }
        }
        out->resize(before + blockSize);
        z.next_in = const_cast<Bytef*>(data + pos);
        z.avail_in = static_cast<uInt>(deflateSize);
        z.next_out = out->data() + before;
        z.avail_out = static_cast<uInt>(blockSize);
        // Z_FINISH with exactly blockSize bytes of room: the stream must end and fill the room
        // exactly; a shorter stream leaves avail_out nonzero and a longer one stops with
        // Z_BUF_ERROR, both reported as a size mismatch.
        const int status = inflate(&z, Z_FINISH);
        if (status != Z_STREAM_END || z.avail_out != 0) {
            *error = "compressed block " + std::to_string(block) + " is corrupt (" +
                     (status == Z_STREAM_END || status == Z_BUF_ERROR ? "size mismatch"
                                                                      : (z.msg ? z.msg : "bad data")) +
                     ")";
            out->clear();
            return false;
        }
        pos += deflateSize;
        ++block;
    }
    return true;
}
