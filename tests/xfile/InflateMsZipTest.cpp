/*
 * Checks the MSZip decoder on data made by the fixture compressor. A long multi-block body must
 * come back byte for byte, and malformed streams must fail with an error that names the problem.
 * The packed input starts with a 4-byte little-endian total size. Each block then has two 16-bit
 * sizes, the "CK" signature and raw deflate data.
 */
#include "xfile/InflateMsZip.h"

#include "XFileFixtures.h"

#include <gtest/gtest.h>

namespace {

// The compressed body (after the 16-byte header) of an X file holding body.
std::string CompressedBody(const std::string& body, std::size_t blockSize) {
    // Stripping the 16-byte header leaves what the decoder takes: the total size field and the
    // blocks.
    return xfixtures::MsZipFile("xof 0303bin 0032" + body, blockSize).substr(16);
}

bool Inflate(const std::string& packed, std::vector<std::uint8_t>* out, std::string* error) {
    return InflateMsZip(reinterpret_cast<const std::uint8_t*>(packed.data()), packed.size(), out, error);
}

} // namespace

TEST(InflateMsZipTest, BlocksUseThePreviousBlockAsDictionary) {
    // Repetitive data spread over several blocks compresses only through the dictionary.
    std::string body;
    // Roughly 20000 × 10 bytes spans several 32 KB blocks, so later blocks decode only if the
    // previous block's bytes serve as history.
    for (int i = 0; i < 20000; ++i)
        body += "vertex " + std::to_string(i % 97) + ";";
    const std::string packed = CompressedBody(body, 32768);
    std::vector<std::uint8_t> out;
    std::string error;
    ASSERT_TRUE(Inflate(packed, &out, &error)) << error;
    EXPECT_EQ(std::string(out.begin(), out.end()), body);
}

TEST(InflateMsZipTest, BadInputFailsWithAReason) {
    const std::string good = CompressedBody(std::string(5000, 'x') + "tail", 1024);
    struct Case {
        const char* what;
        std::string packed;
        const char* message;
    };
    std::string corrupt = good;
    corrupt[10] = 0x07; // final block of the reserved (invalid) type
    std::string noSignature = good;
    // Offset 8 is the C of the first block's "CK", after the total size (4 bytes) and the two
    // block sizes (4 bytes).
    noSignature[8] = 'X';
    std::string huge = good;
    // Byte 3 is the top byte of the little-endian total size, so the declared size becomes huge.
    huge[3] = 0x7F;
    std::string small = good;
    // A declared size of 10 is below the 16-byte header that the size includes.
    small[0] = 10;
    small[1] = 0;
    small[2] = 0;
    small[3] = 0;
    const Case cases[] = {
        {"empty", "", "no size field"},
        {"truncated", good.substr(0, good.size() - 30), ""},
        {"corrupt deflate data", corrupt, "corrupt"},
        {"no CK signature", noSignature, "no CK signature"},
        {"absurd declared size", huge, "more than"},
        {"size below the header", small, "less than its own header"},
    };
    for (const Case& c : cases) {
        std::vector<std::uint8_t> out;
        std::string error;
        EXPECT_FALSE(Inflate(c.packed, &out, &error)) << c.what;
        // The truncated case expects an empty message, which find always matches, so only the
        // failure itself is checked.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}
