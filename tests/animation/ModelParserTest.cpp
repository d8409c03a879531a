/*
 * Writes model XML texts to a scratch file, runs ModelParser over them and checks what lands in
 * ModelData, in the error list and in the captured log lines. Most tests start from the
 * well-formed Base text and change one spot with Replace, so each failing case differs from a
 * readable model in a single place. The fixture points the global logger at a listener that stores
 * every message, and removes the scratch file after each test. The value tests at the end call the
 * static tuple and colour readers directly, with no file or fixture.
 */
#include "animation/ModelParser.h"

#include "animation/ModelSummary.h"
#include "log/Logger.h"

#include "tests/ScratchFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

/// A small well-formed model: a bone and a skinned quad of four vertices and two triangles.
constexpr const char* Base = R"(<?xml version="1.0" encoding="UTF-8"?>
<Body>
  <Info>
    <ObjectCount>2</ObjectCount>
    <MeshCount>1</MeshCount>
    <AnimationStart>0</AnimationStart>
    <AnimationEnd>30</AnimationEnd>
    <KeyType>TCB</KeyType>
    <Object><Value>Bip01</Value><Value>Quad01</Value></Object>
    <Bone><Value ID="0">Bip01</Value></Bone>
  </Info>
  <Material>
    <Slot>
      <Diffuse>Color 255 51 0</Diffuse>
      <Ambient>[Color, 102, 153, 204]</Ambient>
      <Specular>Color 0 0 0</Specular>
      <Emissive>Color 0 0 0</Emissive>
      <Opacity>0.5</Opacity>
      <Power>12.5</Power>
      <DiffuseMap>C:\maps\quad.bmp</DiffuseMap>
    </Slot>
  </Material>
  <Object ID="0" Class="Bone">
    <Parent ID="-1"/>
    <BoundingBox><Max>1 2 3</Max><Min>-1 -2 -3</Min></BoundingBox>
    <LocalTM><Value>1 0 0 0</Value><Value>0 1 0 0</Value><Value>0 0 1 0</Value><Value>5 6 7 1</Value></LocalTM>
    <WorldTM><Value>[1, 0, 0, 0]</Value><Value>[0, 1, 0, 0]</Value><Value>[0, 0, 1, 0]</Value><Value>[5, 6, 7, 1]</Value></WorldTM>
    <Key>
      <Position><Value Frame="0">[0, 0, 0]</Value><Value Frame="2.5">[1.5, 0, 0]</Value></Position>
      <Quaternion><Value Frame="0">[0, 0, 0, 1]</Value></Quaternion>
      <Scale><Value Frame="0">1 1 1</Value></Scale>
    </Key>
  </Object>
  <Object ID="1" Class="Editable_mesh">
    <Parent ID="0"/>
    <BoundingBox><Max>1 1 0</Max><Min>0 0 0</Min></BoundingBox>
    <LocalTM><Value>1 0 0 0</Value><Value>0 1 0 0</Value><Value>0 0 1 0</Value><Value>0 0 0 1</Value></LocalTM>
    <WorldTM><Value>1 0 0 0</Value><Value>0 1 0 0</Value><Value>0 0 1 0</Value><Value>0 0 0 1</Value></WorldTM>
    <Vertex><Value>0 0 0</Value><Value>1 0 0</Value><Value>1 1 0</Value><Value>0 1 0</Value></Vertex>
    <VertexNormal><Value>0 0 -1</Value><Value>0 0 -1</Value><Value>0 0 -1</Value><Value>0 0 -1</Value></VertexNormal>
    <TexVertex><Value>0 0</Value><Value>1 0</Value><Value>1 1</Value><Value>0 1</Value></TexVertex>
    <TriIndex MaterialCount="1"><Value MaterialID="0">0 1 2</Value><Value MaterialID="0">0 2 3</Value></TriIndex>
    <TexIndex><Value>0 1 2</Value><Value>0 2 3</Value></TexIndex>
    <VertexWeight>
      <Vertex><Value BoneID="0">1.0</Value></Vertex>
      <Vertex><Value BoneID="0">0.75</Value><Value BoneID="0">0.25</Value></Vertex>
      <Vertex><Value BoneID="0">1.0</Value></Vertex>
      <Vertex><Value BoneID="0">1.0</Value></Vertex>
    </VertexWeight>
  </Object>
</Body>
)";

// Only the first occurrence of from is replaced. A needle that is not found is a non-fatal test
// failure, and the text comes back unchanged, so a stale edit shows up as a failed expectation
// rather than a test that quietly runs on Base.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "fixture has no " << from;
    if (at != std::string::npos) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Each test gets a fresh parser, model and log, and one scratch path that Parse overwrites on
// every call.
class ModelParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        logger = std::make_unique<Logger>(0, "");
        // The listener copies each message into lines, so tests can compare exact log texts and
        // their order.
        logger->SetListener([this](const char* message) { lines.emplace_back(message); });
        // The parser logs through g_pLog. It must point at this test's logger before any Parse,
        // and TearDown clears it so no later code reaches the destroyed logger.
        g_pLog = logger.get();
        path = scratch::Path("model.xml");
    }
    void TearDown() override {
        g_pLog = nullptr;
        // In the missing-file test nothing was written at this path. The result of remove is
        // ignored, so that case does no harm.
        std::remove(path.c_str());
    }

    bool Parse(const std::string& text) {
        // The temporary stream is destroyed, and so flushed and closed, at the end of this
        // statement, before the parser opens the same path.
        std::ofstream(path) << text;
        return parser.Parse(data, path.c_str());
    }

    // Compares whole lines: a message that only contains the text does not count.
    bool Logged(const std::string& line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // There is no bounds check, so callers assert the object count first.
    const ModelObject& Object(size_t i) const {
        return **std::next(data.m_object.begin(), static_cast<long>(i));
    }

    std::unique_ptr<Logger> logger;
    std::vector<std::string> lines;
    std::string path;
    ModelParser parser;
    ModelData data;
};

} // namespace

TEST_F(ModelParserTest, WellFormedModelIsReadWhole) {
    // Base must parse with no errors; every later expectation reads the data it filled.
    ASSERT_TRUE(Parse(Base));
    EXPECT_TRUE(parser.Errors().empty());
    EXPECT_EQ(data.m_objcount, 2);
    EXPECT_EQ(data.m_meshcount, 1);
    EXPECT_EQ(data.m_animstart, 0.0f);
    EXPECT_EQ(data.m_animend, 30.0f);
    // TCB yields key type 1. KeyTypeWithAnyTextGivesKeyTypeOne shows that any KeyType text gives
    // the same value.
    EXPECT_EQ(data.m_keytype, 1);
    EXPECT_EQ(data.m_objname, (std::vector<std::string>{"Bip01", "Quad01"}));
    EXPECT_EQ(data.m_boneid, (std::vector<std::int32_t>{0}));

    ASSERT_EQ(data.m_material.size(), 1u);
    const MaterialSlot& slot = data.m_material[0];
    // Channels are byte values over 255, so 255 51 0 gives 1.0, 0.2 and 0.0. Ambient's bracketed,
    // comma-separated form 102, 153, 204 gives 0.4, 0.6 and 0.8.
    EXPECT_EQ(slot.diffuse, (MaterialSlot::Color{1.0f, 0.2f, 0.0f}));
    EXPECT_EQ(slot.ambient, (MaterialSlot::Color{0.4f, 0.6f, 0.8f}));
    EXPECT_EQ(slot.opacity, 0.5f);
    EXPECT_EQ(slot.power, 12.5f);
    EXPECT_EQ(slot.diffuseMap, "C:\\maps\\quad.bmp");
    // Maps missing from the slot stay empty strings.
    EXPECT_EQ(slot.specularMap, "");
    EXPECT_EQ(slot.bumpMap, "");
    EXPECT_EQ(slot.displacementMap, "");

    ASSERT_EQ(data.m_object.size(), 2u);
    const ModelObject& bone = Object(0);
    EXPECT_EQ(bone.m_class, "Bone");
    EXPECT_EQ(bone.m_id, 0);
    EXPECT_EQ(bone.m_parent, -1);
    EXPECT_EQ(bone.m_bboxmax, D3DXVECTOR3(1, 2, 3));
    EXPECT_EQ(bone.m_bboxmin, D3DXVECTOR3(-1, -2, -3));
    EXPECT_EQ(bone.m_localtm._41, 5.0f);
    EXPECT_EQ(bone.m_worldtm._43, 7.0f);
    EXPECT_FALSE(bone.m_skin);
    ASSERT_EQ(bone.m_track.pos.size(), 2u);
    EXPECT_EQ(bone.m_track.pos[1].frame, 2.5f);
    EXPECT_EQ(bone.m_track.pos[1].value, D3DXVECTOR3(1.5f, 0, 0));
    ASSERT_EQ(bone.m_track.rot.size(), 1u);
    EXPECT_EQ(bone.m_track.rot[0].value, D3DXQUATERNION(0, 0, 0, 1));
    EXPECT_EQ(bone.m_track.scl[0].value, D3DXVECTOR3(1, 1, 1));
    // The track's end is taken from AnimationEnd (30), not from the last key at frame 2.5.
    EXPECT_EQ(bone.m_track.end, 30.0f);
    // A bone has no vertices, so nothing is merged for it.
    EXPECT_TRUE(bone.m_mergedvertex.empty());

    const ModelObject& quad = Object(1);
    EXPECT_EQ(quad.m_parent, 0);
    EXPECT_TRUE(quad.m_skin);
    EXPECT_EQ(quad.m_vertex.size(), 4u);
    EXPECT_EQ(quad.m_texvertex[2], D3DXVECTOR2(1, 1));
    EXPECT_EQ(quad.m_triindex[1].index, (std::array<std::int32_t, 3>{0, 2, 3}));
    EXPECT_EQ(quad.m_vertweight[1].fWeight, (std::vector<float>{0.75f, 0.25f}));
    // The expected values show that a position already used by an earlier triangle gets a fresh
    // merged copy. Triangle 0 (0 1 2) keeps slots 0 to 2. Triangle 1 (0 2 3) uses slot 3 for
    // position 3 and appends copies 4 and 5 for positions 0 and 2, so the count is 4 + 2 = 6.
    ASSERT_EQ(quad.m_mergedvertex.size(), 6u);
    EXPECT_EQ(quad.m_mergedindex[1], (std::array<std::int32_t, 3>{4, 5, 3}));
    // Merged vertex 1 is position 1, whose two weights 0.75 and 0.25 fill the first two blend
    // entries.
    EXPECT_EQ(quad.m_mergedvertex[1].blend[1], 0.25f);
}

TEST_F(ModelParserTest, ProgressIsLoggedStepByStep) {
    ASSERT_TRUE(Parse(Base));
    // The first six messages cover the Info and Material blocks, with one line per object name and
    // per bone entry.
    const std::vector<std::string> opening(lines.begin(), lines.begin() + 6);
    EXPECT_EQ(opening,
              (std::vector<std::string>{"Parsing Info", "Objects[0] = Bip01", "Objects[1] = Quad01",
                                        "Bone[0] = Bip01", "Parsing Material", "Parsing Objects..."}));
    const std::vector<std::string> steps = {
        "Parsing [Bip01]...", "Parsing Parent",       "Parsing BoundingBox", "Parsing TM",
        "Parsing Vertex",     "Parsing VertexNormal", "Parsing TexVertex",   "Parsing TriIndex",
        "Parsing TexIndex",   "Parsing VertexWeight", "Parsing Key"};
    // std::search needs these steps contiguous and in this order. Bip01 is a bone with no Vertex,
    // TexIndex or VertexWeight elements, so each step is logged whether or not its element is
    // present.
    EXPECT_TRUE(std::search(lines.begin(), lines.end(), steps.begin(), steps.end()) != lines.end());
    // Frames are printed with six decimals (2.500000), while the key's numbers keep their text.
    EXPECT_TRUE(Logged("[1]th [2.500000]frame key=[1.5, 0, 0]")); // the text before it is split
    EXPECT_TRUE(Logged("vertex[1] Bone ID=0"));
    // Weights are printed with six decimals as well.
    EXPECT_TRUE(Logged("vertex[1] Bone Weight=0.250000"));
}

TEST_F(ModelParserTest, EachBlockFailsWithItsMessageNamingTheFile) {
    // block names which of the four summary messages ends the error list.
    struct Case {
        const char* what;
        std::string text;
        const char* block; // "open", "info", "material" or "object"
        const char* detail;
    };
    // Each case breaks Base in one spot. Ill-formed XML is reported as an info failure because
    // Info is the first block read. Bone ID 2 is out of range when only two names (0 and 1) exist.
    // The 200 added spaces push a VertexNormal value past 127 characters. Removing Quad01 leaves
    // one name for two Object elements.
    const Case cases[] = {
        {"not well-formed", Replace(Base, "</Body>", ""), "info", "not well-formed XML"},
        {"no ObjectCount", Replace(Base, "<ObjectCount>2</ObjectCount>", ""), "info",
         "ObjectCount is missing"},
        {"no KeyType", Replace(Base, "<KeyType>TCB</KeyType>", ""), "info", "KeyType is missing"},
        {"bone id past the names", Replace(Base, R"(<Value ID="0">Bip01)", R"(<Value ID="2">Bip01)"), "info",
         "Body/Info/Bone/Value 0 has ID 2, but Body/Info/Object names 2 objects"},
        {"three-number colour", Replace(Base, "Color 255 51 0", "255 51 0"), "material",
         "Body/Material/Slot 0: Diffuse \"255 51 0\" is not a colour"},
        {"no Power", Replace(Base, "<Power>12.5</Power>", ""), "material", "Power is missing"},
        {"no bounding box", Replace(Base, "<Max>1 2 3</Max>", ""), "object",
         "object [Bip01] (Body/Object 0, ID 0): BoundingBox/Max is missing"},
        {"short vertex",
         Replace(Base, "<Value>1 1 0</Value><Value>0 1 0</Value></Vertex>",
                 "<Value>1 1</Value><Value>0 1 0</Value></Vertex>"),
         "object",
         "object [Quad01] (Body/Object 1, ID 1): Vertex/Value 2 \"1 1\" does not hold three numbers"},
        {"five-row transform",
         Replace(Base, "<Value>5 6 7 1</Value></LocalTM>",
                 "<Value>5 6 7 1</Value><Value>0 0 0 0</Value></LocalTM>"),
         "object", "LocalTM/Value has 5 rows; a transform has 4"},
        {"more objects than names", Replace(Base, "<Value>Quad01</Value>", ""), "object",
         "Body/Object 1: no name: Body/Info/Object names 1 objects"},
        {"value too long",
         Replace(Base, "<Value>0 0 -1</Value>", "<Value>0 0 -1" + std::string(200, ' ') + "0</Value>"),
         "object", "VertexNormal/Value 0: the text is longer than 127 characters"},
        {"no bone number", Replace(Base, R"(<Value BoneID="0">0.75)", R"(<Value>0.75)"), "object",
         "VertexWeight/Vertex 1: Value 0 has no attribute BoneID"},
    };
    for (const Case& c : cases) {
        // A fresh parser and model for each case keep errors and objects from an earlier case out
        // of the comparisons.
        ModelParser fresh;
        ModelData model;
        std::ofstream(path) << c.text;
        // Cleared so that lines.back() is the last message of this case alone.
        lines.clear();
        EXPECT_FALSE(fresh.Parse(model, path.c_str())) << c.what;
        const std::string expected = std::string("can't parse ") + c.block + " block in [" + path + "] file.";
        ASSERT_FALSE(fresh.Errors().empty()) << c.what;
        // The last error is the block summary, and it is also the last logged line.
        EXPECT_EQ(fresh.Errors().back(), expected) << c.what;
        EXPECT_EQ(lines.back(), expected) << c.what;
        // The first error carries the detail, so the list runs from the specific cause to the
        // summary.
        EXPECT_NE(fresh.Errors().front().find(c.detail), std::string::npos)
            << c.what << ": " << fresh.Errors().front();
    }
}

TEST_F(ModelParserTest, MissingFileFailsToOpenAndLeavesTheDataEmpty) {
    const std::string absent = scratch::Path("no_such_model.xml");
    // The file is never created, so opening fails before any block is read.
    EXPECT_FALSE(parser.Parse(data, absent.c_str()));
    EXPECT_EQ(lines.back(), "can't open [" + absent + "] file.");
    // Nothing was read, so neither names nor objects were added.
    EXPECT_TRUE(data.m_objname.empty());
    EXPECT_TRUE(data.m_object.empty());
}

TEST_F(ModelParserTest, FailedObjectStaysInTheListWithWhatItHadReceived) {
    // The second texture vertex is short: the list keeps the first, then default entries up to
    // the node count.
    EXPECT_FALSE(Parse(Replace(Base, "<TexVertex><Value>0 0</Value><Value>1 0</Value>",
                               "<TexVertex><Value>0.5 0.25</Value><Value>1</Value>")));
    // Both objects are in the list even though the second failed part-way.
    ASSERT_EQ(data.m_object.size(), 2u);
    // Positions come before TexVertex in the file, so all four were read.
    EXPECT_EQ(Object(1).m_vertex.size(), 4u);
    ASSERT_EQ(Object(1).m_texvertex.size(), 4u);
    EXPECT_EQ(Object(1).m_texvertex[0], D3DXVECTOR2(0.5f, 0.25f));
    EXPECT_EQ(Object(1).m_texvertex[3], D3DXVECTOR2());
    // Reading stopped at TexVertex, which comes before TriIndex, so no triangles were stored.
    EXPECT_TRUE(Object(1).m_triindex.empty());
    // Merged vertices are built only after a successful parse, so the failed object has none.
    EXPECT_TRUE(Object(1).m_mergedvertex.empty());
}

TEST_F(ModelParserTest, KeyTypeWithAnyTextGivesKeyTypeOne) {
    // The list includes an empty element and a text with a number and spaces; each must still
    // parse and give 1.
    for (const char* keyType : {"<KeyType>TCB</KeyType>", "<KeyType/>", "<KeyType>  Bezier 7 </KeyType>"}) {
        ModelData model;
        std::ofstream(path) << Replace(Base, "<KeyType>TCB</KeyType>", keyType);
        EXPECT_TRUE(ModelParser().Parse(model, path.c_str())) << keyType;
        EXPECT_EQ(model.m_keytype, 1) << keyType;
    }
}

TEST_F(ModelParserTest, AnimationStartKeepsTheIntegerPartAndKeyFramesTheirFraction) {
    ASSERT_TRUE(
        Parse(Replace(Base, "<AnimationStart>0</AnimationStart>", "<AnimationStart>7.9</AnimationStart>")));
    EXPECT_EQ(data.m_animstart, 7.0f);
    EXPECT_EQ(Object(0).m_track.start, 7.0f);
    // Key frames are not cut: 2.5 stays 2.5.
    EXPECT_EQ(Object(0).m_track.pos[1].frame, 2.5f);
}

TEST_F(ModelParserTest, OptionalElementsLeaveTheirListsEmpty) {
    // Empties the first vertex's weight element, leaving <Vertex></Vertex> with no values.
    std::string text =
        Replace(Base, "<Value BoneID=\"0\">1.0</Value></Vertex>\n      <Vertex><Value BoneID=\"0\">0.75",
                "</Vertex>\n      <Vertex><Value BoneID=\"0\">0.75");
    // Without a Parent element the parent stays -1.
    text = Replace(text, "<Parent ID=\"-1\"/>", "");
    // LocalTM keeps only three rows, the third now 0 0 2 0. A transform with fewer than four rows
    // is accepted and fills just the rows given.
    text = Replace(text, "<Value>0 0 1 0</Value><Value>5 6 7 1</Value></LocalTM>",
                   "<Value>0 0 2 0</Value></LocalTM>");
    ASSERT_TRUE(Parse(text));
    EXPECT_EQ(Object(0).m_parent, -1);
    EXPECT_EQ(Object(0).m_localtm._33, 2.0f);
    EXPECT_EQ(Object(0).m_localtm._41, 0.0f); // the fourth row stays as it was
    EXPECT_EQ(Object(0).m_localtm._44, 1.0f);
    EXPECT_TRUE(Object(1).m_vertweight[0].ID.empty());
    // A vertex with no weights has its bone indices padded with zeros.
    EXPECT_EQ(Object(1).m_mergedvertex[0].indices, 0u); // padded with zeros
}

TEST_F(ModelParserTest, WeightBlockWithoutVerticesIsNoSkin) {
    const size_t begin = std::string(Base).find("<VertexWeight>");
    const size_t end = std::string(Base).find("</VertexWeight>");
    std::string text = Base;
    // Replaces everything from the opening tag up to the closing tag with the opening tag, leaving
    // an empty <VertexWeight></VertexWeight>.
    text.replace(begin, end - begin, "<VertexWeight>");
    ASSERT_TRUE(Parse(text));
    EXPECT_FALSE(Object(1).m_skin);
    EXPECT_TRUE(Object(1).m_vertweight.empty());
}

// These texts parse block by block, and they are refused later, when the objects are prepared. The
// message names the object and the offending value.
TEST_F(ModelParserTest, BadIndicesFailThePreparationNamingTheObjectAndTheValue) {
    struct Case {
        const char* what;
        std::string text;
        const char* detail;
    };
    // Each case puts one index out of range: vertex 9 of 4, a negative texture vertex, bone number
    // 300, parent id INT_MAX, an object ID too large for the two names, and a MaterialCount of a
    // million on a single run of triangles.
    const Case cases[] = {
        {"vertex index",
         Replace(Base, R"(<Value MaterialID="0">0 2 3</Value>)", R"(<Value MaterialID="0">0 2 9</Value>)"),
         "object [Quad01] (ID 1): triangle 1 uses vertex 9, but the object has 4 vertices"},
        {"texture index",
         Replace(Base, "<Value>0 2 3</Value></TexIndex>", "<Value>0 2 -3</Value></TexIndex>"),
         "triangle 1 uses texture vertex -3"},
        {"bone number", Replace(Base, R"(<Value BoneID="0">0.75)", R"(<Value BoneID="300">0.75)"),
         "vertex 1 uses bone number 300"},
        {"parent id", Replace(Base, R"(<Parent ID="0"/>)", R"(<Parent ID="2147483647"/>)"),
         "has parent 2147483647, which is neither -1 nor one of the 2 object ids"},
        {"object id", Replace(Base, R"(<Object ID="1")", R"(<Object ID="99999999999")"),
         "has an id outside the 2 object names"},
        {"material count", Replace(Base, R"(MaterialCount="1")", R"(MaterialCount="1000000")"),
         "has MaterialCount 1000000 (1 material run): its sub-objects would take"},
    };
    for (const Case& c : cases) {
        ModelParser fresh;
        ModelData model;
        std::ofstream(path) << c.text;
        EXPECT_FALSE(fresh.Parse(model, path.c_str())) << c.what;
        ASSERT_FALSE(fresh.Errors().empty()) << c.what;
        const std::string& message = fresh.Errors().back();
        // rfind with position 0 can only match at the start, so this checks that the message
        // begins with the prefix.
        EXPECT_EQ(message.rfind("can't prepare the objects of [" + path + "] file: ", 0), 0u) << message;
        EXPECT_NE(message.find(c.detail), std::string::npos) << c.what << ": " << message;
    }
}

namespace {

/// Base with a second material slot, the quad's second triangle on it, and `materialCount` as the
/// quad's MaterialCount.
std::string TwoMaterialQuad(int materialCount) {
    // The slot added below starts its colours with the word C. ReadColor takes any leading word,
    // as "RGB" in DecimalTuplesAndColours shows. The slot has no maps.
    std::string text =
        Replace(Base, R"(MaterialCount="1")", "MaterialCount=\"" + std::to_string(materialCount) + "\"");
    text = Replace(text, R"(<Value MaterialID="0">0 2 3</Value>)", R"(<Value MaterialID="1">0 2 3</Value>)");
    return Replace(text, "</Material>",
                   "<Slot><Diffuse>C 0 0 0</Diffuse><Ambient>C 0 0 0</Ambient>"
                   "<Specular>C 0 0 0</Specular><Emissive>C 0 0 0</Emissive>"
                   "<Opacity>1</Opacity><Power>0</Power></Slot></Material>");
}

} // namespace

TEST_F(ModelParserTest, TwoMaterialObjectIsSplitAfterReading) {
    // Two materials on one mesh give a new object for the second run of triangles.
    ASSERT_TRUE(Parse(TwoMaterialQuad(2)));
    EXPECT_EQ(data.m_objcount, 3);
    // The added part is named with a single space and takes the next id, so the object count rises
    // from 2 to 3.
    EXPECT_EQ(data.m_objname, (std::vector<std::string>{"Bip01", "Quad01", " "}));
    EXPECT_EQ(Object(2).m_id, 2);
    // The split part carries its run's material id, 1.
    EXPECT_EQ(Object(2).m_matid, 1);
    // Each part has one triangle and all four vertices; the second part's corners are all fresh.
    EXPECT_EQ(Object(1).m_mergedvertex.size(), 4u);
    EXPECT_EQ(Object(2).m_mergedvertex.size(), 4u);
}

TEST_F(ModelParserTest, MaterialCountAboveTheRunsAndSlotsParsesWithEmptySubObjects) {
    // Three materials named, two runs of triangles and two slots: the third part has no triangles.
    ASSERT_TRUE(Parse(TwoMaterialQuad(3))) << (parser.Errors().empty() ? "" : parser.Errors().back());
    // MaterialCount 3 gives parts 1, 2 and 3, so the object count is 2 + 2 = 4, even though only
    // two runs of triangles exist.
    EXPECT_EQ(data.m_objcount, 4);
    EXPECT_EQ(data.m_objname, (std::vector<std::string>{"Bip01", "Quad01", " ", " "}));
    EXPECT_EQ(Object(1).m_triindex.size(), 1u);
    EXPECT_EQ(Object(2).m_triindex.size(), 1u);
    EXPECT_EQ(Object(3).m_id, 3);
    EXPECT_TRUE(Object(3).m_triindex.empty());
    EXPECT_TRUE(Object(3).m_mergedindex.empty());
    // The empty part still copies all four positions, and its material id is 0.
    EXPECT_EQ(Object(3).m_mergedvertex.size(), 4u);
    EXPECT_EQ(Object(3).m_matid, 0);
}

TEST_F(ModelParserTest, WithoutALoggerTheParserStillWorks) {
    // Overrides SetUp's logger, so every message is dropped.
    g_pLog = nullptr;
    EXPECT_TRUE(Parse(Base));
    // Failure is still reported by the return value, and the error list still fills without a
    // logger.
    EXPECT_FALSE(Parse(Replace(Base, "<Power>12.5</Power>", "")));
    EXPECT_EQ(parser.Errors().back(), "can't parse material block in [" + path + "] file.");
}

TEST_F(ModelParserTest, MediaKitModelParsesIntoAConsistentSummary) {
    const std::string media = std::string(OLMADRA_MEDIA_DIR) + "/default.xml";
    // The media file is produced by a separate step, so its absence skips this test rather than
    // failing it.
    if (!std::filesystem::exists(media)) {
        GTEST_SKIP() << media << " has not been generated";
    }
    ASSERT_TRUE(parser.Parse(data, media.c_str()))
        << (parser.Errors().empty() ? "" : parser.Errors().front());
    ASSERT_FALSE(data.m_object.empty());
    // The object count must match the objects actually built, including any parts added by
    // splitting.
    EXPECT_EQ(data.m_objcount, static_cast<std::int32_t>(data.m_object.size()));
    const std::vector<std::string> summary = ModelSummary(data);
    // ModelSummary writes eight lines per object; ModelSummaryTest gives their layout.
    ASSERT_EQ(summary.size(), 8 * data.m_object.size());
    size_t line = 0;
    for (const auto& object : data.m_object) {
        // The second line of each block is the ID line, naming the object through m_objname at its
        // id.
        EXPECT_EQ(summary[line + 1],
                  "ID:[" + std::to_string(object->m_id) + "," + data.m_objname[object->m_id] + "]");
        EXPECT_EQ(summary[line + 5], "MergedVertex:[" + std::to_string(object->m_mergedvertex.size()) + "]");
        // Merging never drops a position and adds at most one copy per triangle corner, which
        // gives these lower and upper bounds.
        EXPECT_GE(object->m_mergedvertex.size(), object->m_vertex.size());
        EXPECT_LE(object->m_mergedvertex.size(), object->m_vertex.size() + 3 * object->m_triindex.size());
        line += 8;
    }
}

// ReadInts3 reads the first three integers the way atoi does, clamped to 32 bits, and fails when
// fewer than three numbers are found.
TEST(ModelParserValueTest, IntegerTuples) {
    struct Case {
        const char* text;
        bool ok;
        std::array<std::int32_t, 3> value;
    };
    // A non-numeric token still counts as a number and reads as 0, as "a" shows. Values past the
    // int32 range clamp to INT_MAX or INT_MIN. "[ , ]" holds no numbers at all and fails.
    const Case cases[] = {
        {"1 2 3", true, {1, 2, 3}},
        {"[4, -5, +6]", true, {4, -5, 6}},
        {"7.9 8x 9 10", true, {7, 8, 9}}, // atoi stops at the first other character
        {"\t1\r 2\r 3", true, {1, 2, 3}}, // tab and carriage return are no delimiters
        {"99999999999 -99999999999 a", true, {2147483647, -2147483647 - 1, 0}},
        // Digit runs across eight-character blocks, leading zeros, the limits of 32 bits.
        {"00000000000012 012345678 -0000000001", true, {12, 12345678, -1}},
        {"2147483647 2147483648 -2147483648", true, {2147483647, 2147483647, -2147483647 - 1}},
        {"[4294967296,12345678901,1234567890]", true, {2147483647, 2147483647, 1234567890}},
        {"1 2", false, {}},
        {"[ , ]", false, {}},
    };
    for (const Case& c : cases) {
        // The sentinel -7 shows that a failed read leaves the output untouched.
        std::array<std::int32_t, 3> value{-7, -7, -7};
        EXPECT_EQ(ModelParser::ReadInts3(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.ok ? c.value : (std::array<std::int32_t, 3>{-7, -7, -7})) << c.text;
    }
}

TEST(ModelParserValueTest, DecimalsReadAsTheCLibraryReadsThem) {
    // Exporter-style texts and odd ones, each checked against atof.
    std::vector<std::string> texts = {"0",
                                      "-0",
                                      "1.",
                                      ".5",
                                      "-.5",
                                      "00012.5000",
                                      "1.2.3",
                                      "12abc",
                                      "5x",
                                      "0x1p3",
                                      "1e5",
                                      "-1E-3",
                                      "123456789012345",
                                      "1234567890123456789",
                                      "0.30000000000000004",
                                      "33333333333333333333333",
                                      "0.000000000000000000000000001",
                                      "inf",
                                      "nan",
                                      "+7.25",
                                      "+-1",
                                      ""};
    // Generated values alternate in sign, spread their digits with i * 7919 % 100003, and are
    // scaled by 10^(i % 13 - 6), from 1e-6 up to 1e6. For example, i = 1 gives -7919e-5 =
    // -0.07919.
    for (int i = 0; i < 20000; ++i) {
        const double value = (i % 2 == 0 ? 1 : -1) * (i * 7919 % 100003) * std::pow(10.0, i % 13 - 6);
        char text[64];
        // Three formats (six decimals, nine significant digits, fifteen decimals) cover both short
        // and long texts of each value.
        std::snprintf(text, sizeof text, i % 3 == 0 ? "%.6f" : (i % 3 == 1 ? "%.9g" : "%.15f"), value);
        texts.emplace_back(text);
    }
    for (const std::string& text : texts) {
        D3DXVECTOR3 v;
        // The trailing " 0 0" makes three numbers, so only x depends on the text. For the empty
        // text, only two numbers remain, and the read may fail.
        ASSERT_TRUE(ModelParser::ReadFloats3((text + " 0 0").c_str(), v) || text.empty()) << text;
        if (text.empty()) {
            continue;
        }
        // The reference is atof's double rounded to float, so the reader must give the same bits.
        const float expected = static_cast<float>(std::atof(text.c_str()));
        // NaN never compares equal, so NaN texts are checked by kind instead.
        if (std::isnan(expected)) {
            EXPECT_TRUE(std::isnan(v.x)) << text;
        } else {
            EXPECT_EQ(v.x, expected) << text;
        }
    }
}

TEST(ModelParserValueTest, ColourChannelsAreDividedBeforeTheyAreRounded) {
    // Each channel is (float)(atof(text) / 255.0): the text's double is divided, and only the
    // quotient is rounded to float. Rounding the channel to float first would be a unit in the
    // last place off for about a quarter of the fractional channels below.
    std::vector<std::string> channels = {"0", "255", "1e2", "-0.5", "254.999", "0x1p3", "12.5px", "300"};
    // Tenths from 0.0 to 255.0 in steps of 0.7, written like "25.5".
    for (int tenths = 0; tenths <= 2550; tenths += 7) {
        char text[16];
        std::snprintf(text, sizeof text, "%d.%d", tenths / 10, tenths % 10);
        channels.emplace_back(text);
    }
    // Values with three decimals printed in six-decimal form, spread over 0 to 255 by the 7919
    // multiplier.
    for (int i = 0; i < 500; ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "%.6f", (i * 7919 % 255000) / 1000.0);
        channels.emplace_back(text);
    }
    int roundedFirstDiffers = 0;
    for (const std::string& channel : channels) {
        // The -1 sentinels show that all three channels were written.
        MaterialSlot::Color colour{-1, -1, -1};
        // The channel under test sits in green, between a 0 channel and a 255 channel whose
        // results are fixed.
        ASSERT_TRUE(ModelParser::ReadColor("Color 0 " + channel + " 255", colour)) << channel;
        const double value = std::strtod(channel.c_str(), nullptr);
        EXPECT_EQ(colour.g, static_cast<float>(value / 255.0)) << channel;
        EXPECT_EQ(colour.r, 0.0f);
        EXPECT_EQ(colour.b, 1.0f);
        // Counts the channels where rounding to float before dividing would give a different
        // value.
        roundedFirstDiffers +=
            static_cast<float>(static_cast<double>(static_cast<float>(value)) / 255.0) != colour.g;
    }
    EXPECT_GT(roundedFirstDiffers, 50); // the table tells the two roundings apart
}

TEST(ModelParserValueTest, DecimalTuplesAndColours) {
    D3DXVECTOR3 v;
    ASSERT_TRUE(ModelParser::ReadFloats3("[1.5,-2e1,.25]", v));
    EXPECT_EQ(v, D3DXVECTOR3(1.5f, -20.0f, 0.25f));
    // Hex text reads as 16, and "abc" reads as 0 but still counts as the third number.
    ASSERT_TRUE(ModelParser::ReadFloats3("+3 0x10 abc", v));
    EXPECT_EQ(v, D3DXVECTOR3(3.0f, 16.0f, 0.0f));
    // Magnitudes beyond float range become infinities, and ones below it become 0.
    ASSERT_TRUE(ModelParser::ReadFloats3("1e999 -1e999 1e-999", v));
    EXPECT_EQ(v.x, std::numeric_limits<float>::infinity());
    EXPECT_EQ(v.y, -std::numeric_limits<float>::infinity());
    EXPECT_EQ(v.z, 0.0f);

    D3DXVECTOR2 uv{9, 9};
    // With only one number, the read fails and uv keeps its 9, 9.
    EXPECT_FALSE(ModelParser::ReadFloats2("0.5", uv));
    EXPECT_EQ(uv, D3DXVECTOR2(9, 9));

    std::array<float, 4> q{};
    ASSERT_TRUE(ModelParser::ReadFloats4("0 0 0 1", q));
    EXPECT_EQ(q, (std::array<float, 4>{0, 0, 0, 1}));

    MaterialSlot::Color colour;
    // "RGB" is accepted as the leading word, 127.5 gives 0.5, and "0px" reads as 0.
    ASSERT_TRUE(ModelParser::ReadColor("RGB 255 127.5 0px", colour));
    EXPECT_EQ(colour, (MaterialSlot::Color{1.0f, 0.5f, 0.0f}));
    // Three bare numbers are refused: a colour needs a leading word before its channels.
    EXPECT_FALSE(ModelParser::ReadColor("255 0 0", colour));
    EXPECT_FALSE(ModelParser::ReadColor("", colour));

    // A text is read up to its end and no further, whatever follows it.
    EXPECT_FALSE(ModelParser::ReadFloats3(std::string_view("1 2 3", 3), v));
    std::array<std::int32_t, 3> ints{};
    // The view ends after "56", so the third number reads as 56, not 5678.
    ASSERT_TRUE(ModelParser::ReadInts3(std::string_view("12 34 5678", 8), ints));
    EXPECT_EQ(ints, (std::array<std::int32_t, 3>{12, 34, 56}));
    // The ten characters end at "3.5", so the exponent "e2" is not read.
    ASSERT_TRUE(ModelParser::ReadFloats3(std::string_view("1.25 2 3.5e2", 10), v));
    EXPECT_EQ(v, D3DXVECTOR3(1.25f, 2.0f, 3.5f));
}
