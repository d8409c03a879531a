#pragma once
// Small X files for the xfile tests (tests/ScratchFiles.h writes them to files): a writer of the
// binary encoding and an MSZip compressor, so every encoding can be built from the same content.
#include "tests/ScratchFiles.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace xfixtures {

/// Builds a binary-encoded body token by token.
class BinaryWriter {
public:
    explicit BinaryWriter(bool wideFloats = false) : doubles(wideFloats) {}

    BinaryWriter& Token(std::uint16_t token) {
        Put16(token);
        return *this;
    }
    BinaryWriter& Name(const std::string& name) {
        Put16(1);
        Put32(static_cast<std::uint32_t>(name.size()));
        bytes += name;
        return *this;
    }
    BinaryWriter& String(const std::string& text) {
        Put16(2);
        Put32(static_cast<std::uint32_t>(text.size()));
        bytes += text;
        Put16(20); // semicolon
        return *this;
    }
    BinaryWriter& Ints(const std::vector<std::uint32_t>& values) {
        Put16(6);
        Put32(static_cast<std::uint32_t>(values.size()));
        for (std::uint32_t v : values)
            Put32(v);
        return *this;
    }
    BinaryWriter& Floats(const std::vector<double>& values) {
        Put16(7);
        Put32(static_cast<std::uint32_t>(values.size()));
        for (double v : values) {
            if (doubles) {
                char raw[8];
                std::memcpy(raw, &v, 8);
                bytes.append(raw, 8);
            } else {
                const float f = static_cast<float>(v);
                char raw[4];
                std::memcpy(raw, &f, 4);
                bytes.append(raw, 4);
            }
        }
        return *this;
    }
    BinaryWriter& Open() { return Token(10); }
    BinaryWriter& Close() { return Token(11); }

    /// The whole file with its header.
    std::string File() const {
        return std::string(doubles ? "xof 0303bin 0064" : "xof 0303bin 0032") + bytes;
    }
    const std::string& Body() const { return bytes; }

private:
    void Put16(std::uint16_t v) {
        bytes.push_back(static_cast<char>(v & 0xFF));
        bytes.push_back(static_cast<char>(v >> 8));
    }
    void Put32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }

    bool doubles;
    std::string bytes;
};

/// Compresses a whole uncompressed X file (text or binary) into its MSZip form ("tzip"/"bzip"),
/// in blocks of blockSize bytes that each use the previous block as dictionary.
inline std::string MsZipFile(const std::string& file, std::size_t blockSize = 32768) {
    std::string header = file.substr(0, 16);
    header.replace(8, 4, header.compare(8, 4, "txt ") == 0 ? "tzip" : "bzip");
    const std::string body = file.substr(16);
    std::string out = header;
    const std::uint32_t total = static_cast<std::uint32_t>(file.size());
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((total >> (8 * i)) & 0xFF));
    for (std::size_t pos = 0; pos < body.size(); pos += blockSize) {
        const std::size_t n = std::min(blockSize, body.size() - pos);
        z_stream z{};
        deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
        if (pos > 0) {
            const std::size_t dict = std::min<std::size_t>(32768, pos);
            deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(body.data() + pos - dict),
                                 static_cast<uInt>(dict));
        }
        std::vector<unsigned char> packed(deflateBound(&z, static_cast<uLong>(n)) + 16);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data() + pos));
        z.avail_in = static_cast<uInt>(n);
        z.next_out = packed.data();
        z.avail_out = static_cast<uInt>(packed.size());
        deflate(&z, Z_FINISH);
        const std::size_t packedSize = packed.size() - z.avail_out;
        deflateEnd(&z);
        const std::uint16_t sizes[2] = {static_cast<std::uint16_t>(n),
                                        static_cast<std::uint16_t>(packedSize + 2)};
        for (std::uint16_t v : sizes) {
            out.push_back(static_cast<char>(v & 0xFF));
            out.push_back(static_cast<char>(v >> 8));
        }
        out += "CK";
        out.append(reinterpret_cast<const char*>(packed.data()), packedSize);
    }
    return out;
}

/// A unit quad in the z = 0 plane facing -z, one material with a texture.
inline const char* kQuadText = R"(xof 0303txt 0032
// a comment
Mesh quad {
 4;
 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;1.0;0.0;, 1.0;0.0;0.0;;
 1;
 4;0,1,2,3;;
 MeshNormals { 1; 0.0;0.0;-1.0;; 1; 4;0,0,0,0;; }
 MeshTextureCoords { 4; 0.0;1.0;, 0.0;0.0;, 1.0;0.0;, 1.0;1.0;; }
 MeshMaterialList {
  1; 1; 0;;
  Material red { 1.0;0.0;0.0;1.0;; 20.0; 0.5;0.5;0.5;; 0.1;0.2;0.3;; TextureFilename { "red.png"; } }
 }
}
)";

/// A cube of eight positions and six quads with one normal per face, as text.
inline std::string CubeText() {
    return R"(xof 0303txt 0032
Mesh cube {
 8;
 -1;-1;-1;, -1;1;-1;, 1;1;-1;, 1;-1;-1;, -1;-1;1;, -1;1;1;, 1;1;1;, 1;-1;1;;
 6;
 4;0,1,2,3;, 4;3,2,6,7;, 4;7,6,5,4;, 4;4,5,1,0;, 4;1,5,6,2;, 4;4,0,3,7;;
 MeshNormals {
  6; 0;0;-1;, 1;0;0;, 0;0;1;, -1;0;0;, 0;1;0;, 0;-1;0;;
  6; 4;0,0,0,0;, 4;1,1,1,1;, 4;2,2,2,2;, 4;3,3,3,3;, 4;4,4,4,4;, 4;5,5,5,5;;
 }
}
)";
}

} // namespace xfixtures
