/*
 * Tests LocateFont, which turns a typeface name and a bold and italic wish into a font file
 * through fontconfig on this machine. Arial comes back as the matching Liberation Sans file, and
 * installed or generic names resolve, all without writing to standard error. Unknown names, names
 * in fontconfig's own syntax, empty names and null still find a font, and a note on standard error
 * names the substitute. The last two tests run in death-test children, because they point
 * fontconfig at another configuration for the rest of the process. In those children, no fonts at
 * all, or a cut-short file, makes the call fail with a message that says why.
 */
#include "font/FontLocator.h"

#include "tests/font/NoFonts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

using ::testing::HasSubstr;

namespace {

/// Locates a face and returns what went to standard error meanwhile.
std::string Locate(const char* family, bool bold, bool italic, FontFile* file, bool* found) {
    // LocateFont needs somewhere to put its message, but only what it writes to standard error is
    // returned and compared.
    std::string message;
    ::testing::internal::CaptureStderr();
    *found = LocateFont(family, bold, italic, file, &message);
    return ::testing::internal::GetCapturedStderr();
}

// Each style has its own Liberation Sans file, so the substitute is never made bold or slanted by
// hand.
TEST(FontLocatorTest, ArialIsItsMetricCompatibleSubstituteWithoutComplaint) {
    const struct {
        bool bold;
        bool italic;
        const char* file;
    } cases[] = {{false, false, "LiberationSans-Regular"},
                 {true, false, "LiberationSans-Bold"},
                 {false, true, "LiberationSans-Italic"},
                 {true, true, "LiberationSans-BoldItalic"}};
    for (const auto& c : cases) {
        FontFile file;
        bool found = false;
        EXPECT_EQ(Locate("Arial", c.bold, c.italic, &file, &found), "");
        ASSERT_TRUE(found);
        EXPECT_EQ(file.family, "Liberation Sans");
        // HasSubstr, because the folder and the extension vary from machine to machine.
        EXPECT_THAT(file.path, HasSubstr(c.file));
        EXPECT_FALSE(file.embolden);
        EXPECT_FALSE(file.oblique);
    }
}

TEST(FontLocatorTest, InstalledAndGenericNamesAreTakenAsTheyAre) {
    for (const char* name : {"Liberation Serif", "DejaVu Sans", "sans-serif", "monospace"}) {
        FontFile file;
        bool found = false;
        EXPECT_EQ(Locate(name, false, false, &file, &found), "") << name;
        EXPECT_TRUE(found) << name;
        EXPECT_FALSE(file.path.empty()) << name;
    }
}

// Every name is asked for in bold, and the found file's family must appear in the note, so the
// reader learns which face stood in.
TEST(FontLocatorTest, UnknownNamesFallBackToSansSerifWithAMessage) {
    // ':' and '-' belong to fontconfig's name syntax; a typeface name is never parsed as one.
    for (const char* name : {"Nonexistent Face", "Arial:bold", "Arial-12", ""}) {
        FontFile file;
        bool found = false;
        const std::string errors = Locate(name, true, false, &file, &found);
        ASSERT_TRUE(found) << name;
        EXPECT_THAT(errors, HasSubstr(std::string("typeface \"") + name + "\" is not installed")) << name;
        EXPECT_THAT(errors, HasSubstr(file.family));
        EXPECT_FALSE(file.path.empty());
    }
    FontFile file;
    bool found = false;
    // A null family must still yield a font; its standard error is not checked.
    Locate(nullptr, false, false, &file, &found);
    EXPECT_TRUE(found);
}

// The child exits 0 only when the lookup fails, and its message, printed to standard error, must
// match the pattern.
TEST(FontLocatorTest, NoFontsAtAllIsAFailureThatSaysWhatToInstall) {
    EXPECT_EXIT(
        {
            UseNoFonts();
            FontFile file;
            std::string message;
            const bool found = LocateFont("Arial", true, false, &file, &message);
            std::fprintf(stderr, "%s", message.c_str());
            std::exit(found ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "no font found for typeface \"Arial\".*install fonts-liberation2");
}

// Exit 2 means the whole file was not found, 1 means the damaged copy was accepted, and 0 means it
// was refused. Reinitialising before the truncation lets fontconfig scan and cache the whole copy,
// so the later lookup finds a listing that no longer matches the file.
TEST(FontLocatorTest, ADamagedFontFileIsRefusedWithItsNameAndTheReason) {
    // fontconfig lists the file from its scan while the file is whole; then it is cut short, as a
    // cache made before the damage lists it.
    EXPECT_EXIT(
        {
            FontFile whole;
            std::string message;
            if (!LocateFont("Liberation Sans", true, false, &whole, &message))
                std::exit(2);
            const std::string folder = scratch::Path("damaged-fonts");
            std::filesystem::create_directories(folder);
            const std::string copy = folder + "/Damaged-Bold.ttf";
            std::filesystem::copy_file(whole.path, copy);
            const std::string config = scratch::Write(
                "damaged-fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + folder +
                                          "</dir><cachedir>" + folder + "/cache</cachedir></fontconfig>\n");
            setenv("FONTCONFIG_FILE", config.c_str(), 1);
            FcInitReinitialize();
            std::filesystem::resize_file(copy, 3000);
            FontFile file;
            const bool found = LocateFont("Liberation Sans", true, false, &file, &message);
            std::fprintf(stderr, "%s", message.c_str());
            std::exit(found ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "the font file .*/Damaged-Bold.ttf is damaged: FreeType cannot");
}

} // namespace
