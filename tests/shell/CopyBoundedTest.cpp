/*
 * Checks that CopyBounded copies a string into a buffer of the given length. It keeps at most
 * length minus one characters and always writes a terminator, reporting S_OK even when it
 * truncates. Null pointers and lengths of zero or below are refused without touching the buffer.
 */
#include "shell/CopyBounded.h"

#include <gtest/gtest.h>

TEST(CopyBoundedTest, CopiesAndAlwaysTerminates) {
    struct Case {
        const char* source;
        int length;
        const char* expected;
    };
    const Case cases[] = {
        {"abc", 10, "abc"}, {"abcdef", 4, "abc"}, {"abc", 4, "abc"}, {"abc", 1, ""}, {"", 5, ""},
    };
    for (const Case& c : cases) {
        char buffer[16];
        // The 'x' fill ensures that the terminator found by EXPECT_STREQ was written by
        // CopyBounded.
        std::fill(std::begin(buffer), std::end(buffer), 'x');
        EXPECT_EQ(CopyBounded(buffer, c.source, c.length), S_OK);
        EXPECT_STREQ(buffer, c.expected) << c.source << " into " << c.length;
    }
}

TEST(CopyBoundedTest, RejectsNullPointersAndEmptyBuffers) {
    char buffer[4] = "zz";
    EXPECT_EQ(CopyBounded(nullptr, "a", 4), E_INVALIDARG);
    EXPECT_EQ(CopyBounded(buffer, nullptr, 4), E_INVALIDARG);
    EXPECT_EQ(CopyBounded(buffer, "a", 0), E_INVALIDARG);
    EXPECT_EQ(CopyBounded(buffer, "a", -3), E_INVALIDARG);
    EXPECT_STREQ(buffer, "zz");
}
