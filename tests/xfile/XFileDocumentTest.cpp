/*
 * Checks that the X file reader builds the same object tree from text, from binary with 32- or
 * 64-bit floats, and from their MSZip-compressed forms. It also checks that references resolve by
 * name or by identifier, and that bad or missing input fails with an error. Parse loads from
 * memory under a file name, which starts every error message. Damaged inputs are cut at every
 * length and randomly overwritten to check that each failure sets an error.
 */
#include "xfile/XFileDocument.h"

#include "XFileFixtures.h"

#include <random>

#include <gtest/gtest.h>

namespace {

using xfixtures::BinaryWriter;

HRESULT Parse(XFileDocument& document, const std::string& file, const char* name = "test.x") {
    // The name only labels errors; nothing is read from disk.
    return document.LoadFromMemory(file.data(), file.size(), name);
}

// The template declares a type rather than an object. The Frame's five children are a matrix, a
// Custom object and three references: one by name, one by identifier in lower case, and one to a
// name that does not exist.
const char* kFramesText = R"(xof 0302txt 0064
template Custom {
 <11111111-2222-3333-4444-555555555555>
 DWORD value;
 [...]
}
# comment
Material shared { 1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
Frame root {
 FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 5,6,7,1;; }
 Custom tagged { <AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE> 42; "label"; }
 { shared }
 { <aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee> }
 { missing }
}
)";

} // namespace

TEST(XFileDocumentTest, ReadsObjectsNamesGuidsAndReferencesFromText) {
    XFileDocument document;
    ASSERT_EQ(Parse(document, kFramesText), S_OK) << document.Error();
    // The template declaration is not counted, leaving the material and the frame.
    ASSERT_EQ(document.GetTopLevel().size(), 2u);
    const XFileData* frame = document.GetTopLevel()[1];
    EXPECT_EQ(frame->GetType(), TID_D3DRMFrame);
    EXPECT_EQ(frame->GetName(), "root");
    ASSERT_EQ(frame->GetChildren().size(), 5u);

    const XFileData* matrix = frame->GetChildren()[0].object;
    EXPECT_EQ(matrix->GetType(), TID_D3DRMFrameTransformMatrix);
    ASSERT_EQ(matrix->GetNumbers().size(), 16u);
    // Index 12 is the first number of the fourth matrix row, here 5.
    EXPECT_EQ(matrix->GetNumbers()[12], 5.0);

    // A template declared in the file gives its identifier to its objects.
    const XFileData* custom = frame->GetChildren()[1].object;
    XGuid declared, own;
    ASSERT_TRUE(ParseXGuid("11111111-2222-3333-4444-555555555555", &declared));
    ASSERT_TRUE(ParseXGuid("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE", &own));
    EXPECT_EQ(custom->GetType(), declared);
    EXPECT_EQ(custom->GetId(), own);
    EXPECT_EQ(custom->GetNumbers(), std::vector<double>{42});
    EXPECT_EQ(custom->GetStrings(), std::vector<std::string>{"label"});

    // References by name and by identifier; one that matches nothing keeps its text.
    EXPECT_TRUE(frame->GetChildren()[2].isReference);
    EXPECT_EQ(frame->GetChildren()[2].object, document.GetTopLevel()[0]);
    // The reference is written in lower case and the identifier in upper case, so identifiers
    // match regardless of case.
    EXPECT_EQ(frame->GetChildren()[3].object, custom);
    // An unresolved reference has a null object but keeps its name.
    EXPECT_EQ(frame->GetChildren()[4].object, nullptr);
    EXPECT_EQ(frame->GetChildren()[4].referenceName, "missing");
}

TEST(XFileDocumentTest, BinaryWith32And64BitFloatsAndCompressedFormsReadAlike) {
    // 64-bit floats put 0064 in the header, and 32-bit floats put 0032.
    for (bool doubles : {false, true}) {
        BinaryWriter body(doubles);
        body.Name("Frame").Name("root").Open();
        body.Name("FrameTransformMatrix")
            .Open()
            .Floats({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0.1, 2.5, -3, 1})
            .Close();
        body.Name("TextureFilename").Open().String("wood.bmp").Close();
        // An Open–Name–Close block with no type name is a reference; this one names the enclosing
        // frame.
        body.Open().Name("root").Close();
        body.Close();
        for (bool compressed : {false, true}) {
            // A block size of 7 splits the body into many tiny blocks.
            const std::string file = compressed ? xfixtures::MsZipFile(body.File(), 7) : body.File();
            XFileDocument document;
            ASSERT_EQ(Parse(document, file), S_OK) << document.Error();
            ASSERT_EQ(document.GetTopLevel().size(), 1u);
            const XFileData* frame = document.GetTopLevel()[0];
            EXPECT_EQ(frame->GetName(), "root");
            ASSERT_EQ(frame->GetChildren().size(), 3u);
            const std::vector<double>& m = frame->GetChildren()[0].object->GetNumbers();
            ASSERT_EQ(m.size(), 16u);
            // With 32-bit floats, 0.1 arrives rounded to float, so it equals 0.1f widened to
            // double, not 0.1.
            EXPECT_EQ(m[12], doubles ? 0.1 : double(0.1f));
            EXPECT_EQ(frame->GetChildren()[1].object->GetStrings(), std::vector<std::string>{"wood.bmp"});
            // The reference to root resolves to the very frame that contains it.
            EXPECT_EQ(frame->GetChildren()[2].object, frame);
        }
    }
}

TEST(XFileDocumentTest, TextCompressedReadsLikeText) {
    XFileDocument plain, packed;
    ASSERT_EQ(Parse(plain, kFramesText), S_OK);
    // A text file compresses to the tzip form, and block size 50 splits it across many blocks.
    ASSERT_EQ(Parse(packed, xfixtures::MsZipFile(kFramesText, 50)), S_OK) << packed.Error();
    ASSERT_EQ(packed.GetAllObjects().size(), plain.GetAllObjects().size());
    for (std::size_t i = 0; i < plain.GetAllObjects().size(); ++i)
        EXPECT_EQ(packed.GetAllObjects()[i]->GetNumbers(), plain.GetAllObjects()[i]->GetNumbers());
}

TEST(XFileDocumentTest, MalformedFilesFailWithTheFileAndTheProblem) {
    BinaryWriter pastEnd;
    pastEnd.Name("Mesh").Open();
    // Per the expected message, the appended bytes start a float list whose declared length
    // reaches past the end of the data.
    std::string pastEndFile = pastEnd.File() + std::string("\x07\x00\xff\xff\xff\x0f", 6);
    BinaryWriter unknownToken;
    // The writer uses no token 99, so the reader must reject it.
    unknownToken.Name("Mesh").Open().Token(99).Close();
    std::string deep = "xof 0303txt 0032\n";
    // 300 nested frames trip the nesting limit; the expected message names that limit, not the
    // missing closing braces.
    for (int i = 0; i < 300; ++i)
        deep += "Frame {\n";
    struct Case {
        std::string file;
        const char* message;
    };
    const Case cases[] = {
        {"xof 0303txt", "too short"},
        {"xyz 0303txt 0032 Mesh {}", "no \"xof \" signature"},
        {"xof 0303abc 0032 Mesh {}", "unknown X file format"},
        {"xof 0303txt 0016 Mesh {}", "unknown float size"},
        {"xof 0303txt 0032\nMesh m { 1; 2;", "is not closed"},
        {"xof 0303txt 0032\nTextureFilename { \"open", "string without closing quote"},
        {"xof 0303txt 0032\ntemplate T { <3D82AB44-62DA-11CF-AB39-0020AF71E433>", "template T is not closed"},
        {"xof 0303txt 0032\nMesh m { ( }", "unexpected punctuation"},
        {"xof 0303txt 0032\n}", "unexpected '}' at top level"},
        {pastEndFile, "float list runs past the end"},
        {unknownToken.File(), "unknown binary token 99"},
        {deep, "nested deeper than"},
        {"xof 0303bzip0032\xff\xff\xff\x7f", "more than"},
    };
    for (const Case& c : cases) {
        XFileDocument document;
        // Every case must fail with E_FAIL, start its error with the file name, and leave no
        // top-level objects behind.
        EXPECT_EQ(Parse(document, c.file, "bad.x"), E_FAIL) << c.message;
        EXPECT_EQ(document.Error().rfind("bad.x: ", 0), 0u) << document.Error();
        EXPECT_NE(document.Error().find(c.message), std::string::npos) << document.Error();
        EXPECT_TRUE(document.GetTopLevel().empty());
    }
}

TEST(XFileDocumentTest, MissingFileIsFileNotFoundWithItsName) {
    XFileDocument document;
    EXPECT_EQ(document.LoadFromFile("./no/such/mesh.x"), E_FILE_NOT_FOUND);
    // The message joins the path with the system's description of the error.
    EXPECT_EQ(document.Error(), "cannot open ./no/such/mesh.x: No such file or directory");
}

TEST(XFileDocumentTest, DirectoryIsNoFile) {
    XFileDocument document;
    EXPECT_EQ(document.LoadFromFile("."), E_FAIL);
    EXPECT_EQ(document.Error(), ".: not a regular file");
}

TEST(XFileDocumentTest, TruncatedAndDamagedFilesNeverCrash) {
    BinaryWriter body;
    // In binary encoding: a mesh of three positions and one triangle, with a material list holding
    // one textured material.
    body.Name("Mesh").Name("m").Open().Ints({3}).Floats({0, 0, 0, 0, 1, 0, 1, 1, 0}).Ints({1, 3, 0, 1, 2});
    body.Name("MeshMaterialList")
        .Open()
        .Ints({1, 1, 0})
        .Name("Material")
        .Open()
        .Floats({1, 1, 1, 1, 5, 0, 0, 0, 0, 0, 0});
    body.Name("TextureFilename").Open().String("t.png").Close().Close().Close().Close();
    const std::string files[] = {std::string(xfixtures::kQuadText), body.File(),
                                 xfixtures::MsZipFile(body.File(), 16)};
    // A fixed seed makes the damaged bytes the same on every run.
    std::mt19937 random(12345);
    for (const std::string& file : files) {
        // Every prefix from empty to the whole file is tried; a prefix may parse, but any failure
        // must say why.
        for (std::size_t length = 0; length <= file.size(); ++length) {
            XFileDocument document;
            const HRESULT hr = Parse(document, file.substr(0, length));
            if (FAILED(hr)) {
                EXPECT_FALSE(document.Error().empty());
            }
        }
        for (int trial = 0; trial < 2000; ++trial) {
            std::string damaged = file;
            for (int k = 0; k < 3; ++k)
                damaged[16 + random() % (damaged.size() - 16)] = static_cast<char>(random());
            XFileDocument document;
            if (FAILED(Parse(document, damaged))) {
                EXPECT_FALSE(document.Error().empty());
            }
        }
    }
}
