/*
 * Checks BuildMergedVertices, which turns each ModelObject's vertices, normals and per-corner
 * texture indices into m_mergedvertex and m_mergedindex. A vertex takes the coordinates of the
 * first corner that uses it. Any later corner on a vertex that already has coordinates gets a copy
 * appended, even when the coordinates match. The pass also sets m_matid from the first triangle
 * and packs skin weights through PackWeights. An out-of-range index or count fails it with a
 * message naming the object, and leaves no merged vertices. SkinVertex's size, format constant and
 * unset coordinate are pinned too.
 */
#include "animation/BuildMergedVertices.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Triple = std::array<std::int32_t, 3>;

TriFace Face(Triple index, int matId = 0) {
    TriFace face;
    face.matID = matId;
    face.index = index;
    return face;
}

/// A quad of four vertices with the triangles (0, 1, 2) and (0, 2, 3) and texture indices.
ModelData Quad() {
    ModelData data;
    data.m_objname = {"Quad"};
    auto object = std::make_unique<ModelObject>();
    object->m_id = 0;
    object->m_vertex = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    object->m_normal.assign(4, D3DXVECTOR3(0, 0, -1));
    // Five texture vertices against four positions: the fifth, (0.5, 0.5), is used only by the
    // second triangle's first corner.
    object->m_texvertex = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}};
    object->m_triindex = {Face({0, 1, 2}), Face({0, 2, 3})};
    object->m_texindex = {TexFace{{0, 1, 2}}, TexFace{{4, 2, 3}}};
    data.m_object.push_back(std::move(object));
    return data;
}

ModelObject& First(ModelData& data) {
    return *data.m_object.front();
}

} // namespace

TEST(BuildMergedVerticesTest, CornerOfAVertexThatAlreadyHasCoordinatesGetsACopy) {
    ModelData data = Quad();
    ASSERT_TRUE(BuildMergedVertices(data));
    const ModelObject& quad = First(data);
    ASSERT_EQ(quad.m_mergedvertex.size(), 6u);
    ASSERT_EQ(quad.m_mergedindex.size(), 2u);
    EXPECT_EQ(quad.m_mergedindex[0], (Triple{0, 1, 2}));
    // Triangle 1 reuses vertices 0 and 2, which both have coordinates by then, so they become
    // copies 4 and 5. Vertex 3 is still unset and is filled in place.
    EXPECT_EQ(quad.m_mergedindex[1], (Triple{4, 5, 3}));
    // Copies keep position and normal and take the corner's coordinates.
    EXPECT_EQ(quad.m_mergedvertex[4].position, D3DXVECTOR3(0, 0, 0));
    EXPECT_EQ(quad.m_mergedvertex[4].normal, D3DXVECTOR3(0, 0, -1));
    EXPECT_EQ(quad.m_mergedvertex[4].tu, 0.5f);
    EXPECT_EQ(quad.m_mergedvertex[5].tu, 1.0f); // same coordinates as vertex 2, copied all the same
    EXPECT_EQ(quad.m_mergedvertex[3].tv, 1.0f);
    EXPECT_EQ(quad.m_matid, 0);
}

TEST(BuildMergedVerticesTest, WithoutTextureIndicesEveryVertexKeepsTheUnsetCoordinate) {
    ModelData data = Quad();
    First(data).m_texindex.clear();
    ASSERT_TRUE(BuildMergedVertices(data));
    const ModelObject& quad = First(data);
    ASSERT_EQ(quad.m_mergedvertex.size(), 4u);
    for (const SkinVertex& vertex : quad.m_mergedvertex) {
        EXPECT_EQ(vertex.tu, UnsetTexCoord);
        EXPECT_EQ(vertex.tv, UnsetTexCoord);
    }
    // With no texture indices no corner sets coordinates, so no copies are made and the indices
    // stay as given.
    EXPECT_EQ(quad.m_mergedindex[1], (Triple{0, 2, 3}));
}

TEST(BuildMergedVerticesTest, TextureVertexOfExactlyTheUnsetValueCountsAsUnset) {
    ModelData data = Quad();
    First(data).m_texvertex[4] = {UnsetTexCoord, 0.25f};
    // Corner 0 of triangle 0 gives vertex 0 (9999, 0.25); triangle 1 uses vertex 0 again and overwrites.
    First(data).m_texindex = {TexFace{{4, 1, 2}}, TexFace{{0, 2, 3}}};
    ASSERT_TRUE(BuildMergedVertices(data));
    const ModelObject& quad = First(data);
    // Only the corner on vertex 2 makes a copy, giving five vertices. Vertex 0 was overwritten in
    // place, so its tu is 0.
    EXPECT_EQ(quad.m_mergedvertex.size(), 5u);
    EXPECT_EQ(quad.m_mergedindex[1], (Triple{0, 4, 3}));
    EXPECT_EQ(quad.m_mergedvertex[0].tu, 0.0f);
}

TEST(BuildMergedVerticesTest, MaterialOfTheFirstTriangleWithNegativeIdsAsZero) {
    struct Case {
        std::vector<TriFace> faces;
        int matid;
    };
    // The first triangle's id 3 wins over the second's 1, a negative id becomes 0, and no
    // triangles gives 0. Each of these replaces the preset 77.
    const Case cases[] = {{{Face({0, 1, 2}, 3), Face({0, 2, 3}, 1)}, 3}, {{Face({0, 1, 2}, -4)}, 0}, {{}, 0}};
    for (const Case& c : cases) {
        ModelData data = Quad();
        First(data).m_triindex = c.faces;
        // The texture indices are cleared so that a changed triangle count does not fail the check
        // of triangles against texture entries.
        First(data).m_texindex.clear();
        First(data).m_matid = 77;
        ASSERT_TRUE(BuildMergedVertices(data));
        EXPECT_EQ(First(data).m_matid, c.matid);
        EXPECT_EQ(First(data).m_mergedindex.size(), c.faces.size());
    }
}

TEST(BuildMergedVerticesTest, SkinnedVerticesCarryTheirPackedWeights) {
    ModelData data = Quad();
    // Three bone ids, so bone numbers 2 and 1 fall inside the bone list.
    data.m_boneid = {0, 0, 0};
    ModelObject& quad = First(data);
    quad.m_skin = true;
    quad.m_vertweight.assign(4, VertWeight{{2, 1}, {0.75f, 0.25f}});
    ASSERT_TRUE(BuildMergedVertices(data));
    for (const SkinVertex& vertex : quad.m_mergedvertex) {
        // Bone 2 goes to the low byte and bone 1 to the next one, giving 0x0102.
        EXPECT_EQ(vertex.indices, 0x0102u);
        EXPECT_EQ(vertex.blend[0], 0.75f);
    }
}

TEST(BuildMergedVerticesTest, IndicesOutOfRangeFailThePassNamingTheObjectAndTheValue) {
    struct Case {
        const char* what;
        void (*spoil)(ModelData&);
        const char* reason;
    };
    const Case cases[] = {
        {"vertex index", [](ModelData& d) { First(d).m_triindex[1].index[2] = 4; },
         "object [Quad] (ID 0): triangle 1 uses vertex 4, but the object has 4 vertices"},
        {"negative vertex index", [](ModelData& d) { First(d).m_triindex[0].index[0] = -1; },
         "uses vertex -1"},
        {"texture index", [](ModelData& d) { First(d).m_texindex[0].index[1] = 5; },
         "triangle 0 uses texture vertex 5, but the object has 5 texture vertices"},
        {"texture faces", [](ModelData& d) { First(d).m_texindex.pop_back(); },
         "has 2 triangles but 1 texture index entries"},
        {"normals", [](ModelData& d) { First(d).m_normal.pop_back(); }, "has 4 vertices but 3 normals"},
        {"weights",
         [](ModelData& d) {
             First(d).m_skin = true;
             First(d).m_vertweight.resize(2);
         },
         "has 4 vertices but 2 vertex weight entries"},
        {"bone number over 255",
         [](ModelData& d) {
             // With 400 bone ids, 300 lies inside the list, so only the one-byte limit rejects it.
             d.m_boneid.resize(400);
             First(d).m_skin = true;
             First(d).m_vertweight.assign(4, VertWeight{{0, 300}, {0.5f, 0.5f}});
         },
         "vertex 0 uses bone number 300"},
        {"bone number past the bone list",
         [](ModelData& d) {
             // One bone id, so bone number 1 is past the end of the list.
             d.m_boneid = {7};
             First(d).m_skin = true;
             First(d).m_vertweight.assign(4, VertWeight{{1}, {1.0f}});
         },
         "uses bone number 1, but the model has 1 bones"},
    };
    for (const Case& c : cases) {
        ModelData data = Quad();
        c.spoil(data);
        std::string error;
        EXPECT_FALSE(BuildMergedVertices(data, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        // A failure leaves no partial merged output behind.
        EXPECT_TRUE(First(data).m_mergedvertex.empty()) << c.what;
    }
}

TEST(PackWeightsTest, TwoWeightsGiveTwoBlendsAndTwoBoneBytes) {
    SkinVertex vertex;
    ASSERT_TRUE(PackWeights(vertex, VertWeight{{3, 7}, {0.6f, 0.4f}}));
    EXPECT_EQ(vertex.blend[0], 0.6f);
    EXPECT_EQ(vertex.blend[1], 0.4f);
    EXPECT_EQ(vertex.blend[2], 0.0f);
    // Bone 3 in byte 0 and bone 7 in byte 1 give 0x0703. Blend slots with no weight are 0.
    EXPECT_EQ(vertex.indices, 0x00000703u);
}

TEST(PackWeightsTest, EntriesPastTheFourthAreDroppedAndWeightsAreNotNormalised) {
    SkinVertex vertex;
    ASSERT_TRUE(PackWeights(vertex, VertWeight{{1, 2, 3, 255, 9}, {0.5f, 0.5f, 0.5f, 0.5f, 0.5f}}));
    // The fifth entry, bone 9, is dropped, and 255 still fits a byte. The four 0.5 weights add up
    // to 2 and are kept as they are.
    EXPECT_EQ(vertex.indices, 0xFF030201u);
    EXPECT_EQ(vertex.blend[2], 0.5f);

    SkinVertex empty;
    // Empty weights succeed and leave the indices and blends zero.
    ASSERT_TRUE(PackWeights(empty, VertWeight{}));
    EXPECT_EQ(empty.indices, 0u);
    EXPECT_EQ(empty.blend[0], 0.0f);
}

TEST(PackWeightsTest, BoneNumberThatDoesNotFitAByteLeavesTheVertexUntouched) {
    // 256 and -1 both fall outside 0 to 255, and the call returns false before writing anything.
    for (std::int32_t bone : {256, -1}) {
        SkinVertex vertex;
        vertex.indices = 0xABCDu;
        EXPECT_FALSE(PackWeights(vertex, VertWeight{{1, bone}, {0.5f, 0.5f}})) << bone;
        EXPECT_EQ(vertex.indices, 0xABCDu);
        EXPECT_EQ(vertex.blend[0], 0.0f);
    }
}

TEST(SkinVertexTest, LayoutIsTheFortyEightByteVertexFormat) {
    EXPECT_EQ(sizeof(SkinVertex), 48u);
    EXPECT_EQ(SkinVertexFVF, 0x111Cu);
    const SkinVertex vertex;
    // A default vertex starts with the same unset coordinate the merge tests check against.
    EXPECT_EQ(vertex.tu, 9999.0f);
}
