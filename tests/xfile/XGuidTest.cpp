/*
 * Tests parsing XGuid text, formatting it back, and looking up standard template names.
 */
#include "xfile/XGuid.h"

#include <gtest/gtest.h>

TEST(XGuidTest, ParsesTheTextFormsAndFormatsBack) {
    // Bare, angle-bracketed and braced forms, in either case, all parse to the same value.
    for (const char* text : {"3D82AB44-62DA-11CF-AB39-0020AF71E433", "<3d82ab44-62da-11cf-ab39-0020af71e433>",
                             "{3D82AB44-62DA-11CF-AB39-0020AF71E433}"}) {
        XGuid guid;
        ASSERT_TRUE(ParseXGuid(text, &guid)) << text;
        EXPECT_EQ(guid, TID_D3DRMMesh) << text;
    }
    // Formatting gives the bare upper-case form.
    EXPECT_EQ(FormatXGuid(TID_D3DRMFrameTransformMatrix), "F6F23F41-7686-11CF-8F52-0040333594A3");
}

TEST(XGuidTest, RejectsTextThatIsNoGuid) {
    XGuid guid = TID_D3DRMFrame;
    for (const char* text :
         {"", "3D82AB44-62DA-11CF-AB39-0020AF71E43", "3D82AB44-62DA-11CF-AB39-0020AF71E43G",
          "3D82AB4462DA-11CF-AB39-0020AF71E433-"}) {
        EXPECT_FALSE(ParseXGuid(text, &guid)) << text;
    }
    // A failed parse leaves the output untouched, so guid still holds TID_D3DRMFrame.
    EXPECT_EQ(guid, TID_D3DRMFrame);
}

TEST(XGuidTest, KnowsTheStandardTemplatesByNameInAnyCase) {
    EXPECT_EQ(StandardTemplateGuid("Mesh"), TID_D3DRMMesh);
    EXPECT_EQ(StandardTemplateGuid("frametransformmatrix"), TID_D3DRMFrameTransformMatrix);
    // A name missing from the table gives the null GUID.
    EXPECT_TRUE(IsNullXGuid(StandardTemplateGuid("SkinWeights")));
}
