/*
 * Feeds ReadImageHeader whole, truncated, lying and non-image files built by imagefixtures, then
 * checks the ok flag, the format name, the size and the wording of the reason. Check bundles the
 * three outputs of one call, and Formats pairs each fixture kind with the name the header reader
 * should report for it.
 */
#include "platform/gfx/ImageHeader.h"

#include "tests/platform/gfx/ImageFixtures.h"

#include <gtest/gtest.h>

#include <string>

using imagefixtures::Encode;
using imagefixtures::Kind;

namespace {

struct Checked {
    bool ok = false;
    ImageHeader header;
    std::string reason;
};

// Passes the string's bytes and length, so an empty string reaches the reader with a size of zero.
Checked Check(const std::string& bytes) {
    Checked checked;
    checked.ok = ReadImageHeader(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                 &checked.header, &checked.reason);
    return checked;
}

struct Format {
    Kind kind;
    const char* name;
};

// Both TGA kinds, run-length and raw, must report the same name, "TGA".
const Format Formats[] = {{Kind::Png, "PNG"},
                          {Kind::Bmp, "BMP"},
                          {Kind::RleTga, "TGA"},
                          {Kind::RawTga, "TGA"},
                          {Kind::Jpeg, "JPEG"}};

} // namespace

TEST(ImageHeaderTest, WholeFilesGiveTheirFormatAndSize) {
    for (const Format& format : Formats) {
        const Checked checked = Check(Encode(format.kind, 37, 21));
        ASSERT_TRUE(checked.ok) << format.name << ": " << checked.reason;
        EXPECT_STREQ(checked.header.format, format.name);
        EXPECT_EQ(checked.header.width, 37u) << format.name;
        EXPECT_EQ(checked.header.height, 21u) << format.name;
    }
}

TEST(ImageHeaderTest, FilesCutShortAreRefusedWhereverTheCutFalls) {
    for (const Format& format : Formats) {
        const std::string whole = Encode(format.kind, 64, 64);
        // Keeps all but the last byte, half the file, or only the first 40 bytes, so a cut near
        // the end, in the middle and near the start must each be refused as cut short.
        for (const std::size_t kept : {whole.size() - 1, whole.size() / 2, std::size_t{40}}) {
            const Checked checked = Check(whole.substr(0, kept));
            EXPECT_FALSE(checked.ok) << format.name << " cut to " << kept << " of " << whole.size();
            EXPECT_NE(checked.reason.find("cut short"), std::string::npos)
                << format.name << " cut to " << kept << ": " << checked.reason;
        }
    }
}

TEST(ImageHeaderTest, HeadersClaimingMorePixelsThanTheFileHoldsAreRefused) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // The first TGA is 18 header bytes plus 1006 of data, 1024 bytes in all, while 16384 × 16384
    // pixels × 4 bytes plus the 18-byte header need 1073741842. The other cases claim sizes the
    // compressed data cannot fill, a side of 1 << 30 beyond the reader's limit, or a zero width.
    const Case cases[] = {
        {"1 KB TGA claiming 16384 by 16384", imagefixtures::LyingTga(16384, 16384, 1006),
         "its header claims 16384 by 16384 pixels of 32 bits, which take 1073741842 bytes, but the file has "
         "1024 (it is cut short or its header is wrong)"},
        {"PNG claiming 8000 by 8000", imagefixtures::LyingPng(8000, 8000),
         "its header claims 8000 by 8000 pixels of 32 bits, more than its"},
        {"JPEG claiming 8000 by 8000", imagefixtures::LyingJpeg(8000, 8000),
         "its header claims 8000 by 8000 pixels, more than its"},
        {"PNG claiming a side beyond the decoder's", imagefixtures::LyingPng(1u << 30, 1),
         "its header claims 1073741824 by 1 pixels (each side must be 1 to 16777216)"},
        {"TGA claiming no pixels", imagefixtures::LyingTga(0, 5, 0), "its header claims 0 by 5 pixels"},
    };
    for (const Case& c : cases) {
        const Checked checked = Check(c.bytes);
        EXPECT_FALSE(checked.ok) << c.what;
        EXPECT_NE(checked.reason.find(c.reason), std::string::npos) << c.what << ": " << checked.reason;
    }
}

TEST(ImageHeaderTest, OtherFilesAreNamedAsSuch) {
    EXPECT_EQ(Check("").reason, "the file is empty");
    EXPECT_EQ(Check("hello, this is text and no image").reason, "it is not a BMP, TGA, PNG or JPEG image");
    std::string rle = Encode(Kind::Bmp, 4, 4);
    // Byte 30 of a BMP is the info header's compression field.
    rle[30] = 1; // run-length compression
    EXPECT_NE(Check(rle).reason.find("compressed BMP"), std::string::npos) << Check(rle).reason;
}
