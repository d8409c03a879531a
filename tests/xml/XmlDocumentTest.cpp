/*
 * Tests XmlDocument: loading files, selecting nodes by path, and copying text and attribute values
 * into caller buffers. Each test gets a fresh fixture document, loads Sample written by
 * scratch::Write, and calls SelectNodes on the document or on a node taken from an earlier list.
 * The tests separate a null list from an empty one. Null comes from null input, a malformed path
 * or a released document; empty comes from a path with no match or a document that failed to
 * parse.
 */
#include "xml/XmlDocument.h"

#include "tests/ScratchFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// ObjectCount has padded text, Name mixes a child element with a CDATA section, and Long holds
// exactly 10 characters. Each test below relies on one of these.
constexpr const char* Sample = R"(<?xml version="1.0"?>
<Body>
  <Info>
    <ObjectCount>  3  </ObjectCount>
    <Object><Value>Bip01</Value><Value>Box01</Value></Object>
  </Info>
  <Object ID="0" Class="Bone"><Parent ID="-1"/><Name>Bip<b>01</b> and <![CDATA[tail]]></Name></Object>
  <Object ID="1" Class="Editable_mesh" Long="0123456789"/>
</Body>
)";

class XmlDocumentTest : public ::testing::Test {
protected:
    // The buffer is pre-filled, so a GetText that fails without writing returns "untouched".
    std::string TextOf(const XmlNode& node) {
        char buffer[128] = "untouched";
        EXPECT_TRUE(document.GetText(node, buffer, sizeof buffer));
        return buffer;
    }

    XmlDocument document;
};

} // namespace

TEST_F(XmlDocumentTest, MissingFileFailsToLoad) {
    EXPECT_FALSE(document.Load(scratch::Path("absent.xml").c_str()));
    EXPECT_FALSE(document.Load(::testing::TempDir().c_str())); // a directory opens but cannot be read
}

TEST_F(XmlDocumentTest, FileThatIsNotWellFormedLoadsAsAnEmptyDocument) {
    // Load still returns true on malformed XML. The error goes to LoadError, and selections then
    // find no nodes.
    ASSERT_TRUE(document.Load(scratch::Write("broken.xml", "<Body><Info></Body>").c_str()));
    EXPECT_FALSE(document.LoadError().empty());
    const XmlNodeList list = document.SelectNodes("Body/Info");
    EXPECT_FALSE(list.IsNull());
    EXPECT_EQ(list.Length(), 0);
}

TEST_F(XmlDocumentTest, PathsSelectFromTheDocumentAndFromANodeInDocumentOrder) {
    ASSERT_TRUE(document.Load(scratch::Write("sample.xml", Sample).c_str()));
    EXPECT_TRUE(document.LoadError().empty());
    const XmlNodeList names = document.SelectNodes("Body/Info/Object/Value");
    ASSERT_EQ(names.Length(), 2);
    EXPECT_EQ(TextOf(names.Item(0)), "Bip01");
    EXPECT_EQ(TextOf(names.Item(1)), "Box01");
    // An index past either end gives a null node.
    EXPECT_TRUE(names.Item(2).IsNull());
    EXPECT_TRUE(names.Item(-1).IsNull());

    const XmlNodeList objects = document.SelectNodes("Body/Object");
    ASSERT_EQ(objects.Length(), 2);
    // A path relative to the first Object finds only that Object's Parent child.
    const XmlNodeList parent = document.SelectNodes(objects.Item(0), "Parent");
    ASSERT_EQ(parent.Length(), 1);
    // 8 bytes are enough for "-1" and its terminator.
    char id[8] = "";
    EXPECT_TRUE(document.GetAttribute(parent.Item(0), "ID", id, sizeof id));
    EXPECT_STREQ(id, "-1");
}

TEST_F(XmlDocumentTest, UnmatchedPathGivesAnEmptyListAndNullInputsANullList) {
    ASSERT_TRUE(document.Load(scratch::Write("sample.xml", Sample).c_str()));
    const XmlNodeList none = document.SelectNodes("Body/Material/Slot");
    EXPECT_FALSE(none.IsNull());
    EXPECT_EQ(none.Length(), 0);
    EXPECT_TRUE(document.SelectNodes(XmlNode(), "Parent").IsNull());
    EXPECT_TRUE(document.SelectNodes("Body/[").IsNull()); // malformed path
}

TEST_F(XmlDocumentTest, GeneralXPathWorksBeyondPlainChildPaths) {
    ASSERT_TRUE(document.Load(scratch::Write("sample.xml", Sample).c_str()));
    const XmlNodeList mesh = document.SelectNodes("Body/Object[@Class='Editable_mesh']");
    ASSERT_EQ(mesh.Length(), 1);
    // Only the two top-level Objects have an ID, so the Object under Info adds nothing. GetText on
    // an attribute node gives its value.
    const XmlNodeList ids = document.SelectNodes("//Object/@ID");
    ASSERT_EQ(ids.Length(), 2);
    EXPECT_EQ(TextOf(ids.Item(1)), "1");
    EXPECT_EQ(document.SelectNodes("Body/Object[Parent]").Length(), 1);
    EXPECT_EQ(document.SelectNodes("Body/Info/Object[Value='Bip01']").Length(), 1);
    // An element keeps its text as its value: no text node stands for it.
    const XmlNodeList texts = document.SelectNodes("Body/Info/Object/Value/text()");
    EXPECT_FALSE(texts.IsNull());
    EXPECT_EQ(texts.Length(), 0);
}

TEST_F(XmlDocumentTest, TextIsTheTrimmedTextOfTheWholeElement) {
    ASSERT_TRUE(document.Load(scratch::Write("sample.xml", Sample).c_str()));
    EXPECT_EQ(TextOf(document.SelectNodes("Body/Info/ObjectCount").Item(0)), "3");
    // Text gathers all descendant text, including the 01 inside b and the CDATA, and trims both
    // ends, so "  3  " becomes "3".
    EXPECT_EQ(TextOf(document.SelectNodes("Body/Object/Name").Item(0)), "Bip01 and tail");
}

TEST_F(XmlDocumentTest, TextOrValueLongerThanTheBufferFailsAndLeavesItUntouched) {
    ASSERT_TRUE(document.Load(scratch::Write("sample.xml", Sample).c_str()));
    const XmlNode mesh = document.SelectNodes("Body/Object").Item(1);
    // The value needs 11 bytes with its terminator, so a 10-byte buffer fails and an 11-byte
    // buffer fits.
    char small[10] = "keep";
    EXPECT_FALSE(document.GetAttribute(mesh, "Long", small, sizeof small)); // 10 characters
    EXPECT_STREQ(small, "keep");
    EXPECT_TRUE(document.HasAttribute(mesh, "Long"));
    char exact[11] = "";
    EXPECT_TRUE(document.GetAttribute(mesh, "Long", exact, sizeof exact));
    EXPECT_STREQ(exact, "0123456789");

    char tiny[5] = "keep";
    // Bip01 needs 6 bytes, so 5 fail and leave the buffer as it was.
    EXPECT_FALSE(document.GetText(document.SelectNodes("Body/Info/Object/Value").Item(0), tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "keep");
    // A null node fails the same way.
    EXPECT_FALSE(document.GetText(XmlNode(), tiny, sizeof tiny));
    EXPECT_STREQ(tiny, "keep");
}

TEST_F(XmlDocumentTest, MissingAttributeFailsAndLeavesTheBufferUntouched) {
    ASSERT_TRUE(document.Load(scratch::Write("sample.xml", Sample).c_str()));
    char buffer[16] = "previous";
    EXPECT_FALSE(
        document.GetAttribute(document.SelectNodes("Body/Object").Item(0), "Frame", buffer, sizeof buffer));
    EXPECT_FALSE(document.HasAttribute(document.SelectNodes("Body/Object").Item(0), "Frame"));
    EXPECT_FALSE(document.GetAttribute(XmlNode(), "ID", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "previous");
}

TEST_F(XmlDocumentTest, ReleasedDocumentAnswersEverySelectionWithNull) {
    const std::string path = scratch::Write("sample.xml", Sample);
    ASSERT_TRUE(document.Load(path.c_str()));
    // After release, selections return null and Load returns false.
    EXPECT_TRUE(document.ReleaseDocument());
    EXPECT_TRUE(document.SelectNodes("Body/Object").IsNull());
    EXPECT_FALSE(document.Load(path.c_str()));
}
