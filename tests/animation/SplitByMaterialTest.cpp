/*
 * Checks SplitByMaterial on hand-built ModelData. An object whose MaterialCount is above one
 * becomes that many consecutive objects, filled in order by its runs of equal material ids, and
 * every later id, parent, bone entry and name shifts to match. Add builds each object with three
 * vertices and one triangle per listed material id, and FiveObjects gives a five-object chain with
 * two bones. Objects flattens the result so that positions can be compared with ids. The failing
 * cases check that bad ids, counts or texture tables leave the data as it was.
 */
#include "animation/SplitByMaterial.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each triangle reuses vertices 0, 1 and 2, so only its matID tells triangles apart. The returned
// reference stays valid after later Adds because the object lives behind its unique_ptr.
ModelObject& Add(ModelData& data, int id, int parent, int matcount = 1, std::vector<int> matIds = {}) {
    auto object = std::make_unique<ModelObject>();
    object->m_id = id;
    object->m_parent = parent;
    object->m_matcount = matcount;
    object->m_vertex = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    for (int matId : matIds) {
        TriFace face;
        face.matID = matId;
        face.index = {0, 1, 2};
        object->m_triindex.push_back(face);
    }
    data.m_object.push_back(std::move(object));
    return *data.m_object.back();
}

// Raw pointers in container order, so that a position in the result can be checked against the id
// the split should give it.
std::vector<ModelObject*> Objects(ModelData& data) {
    std::vector<ModelObject*> objects;
    for (auto& object : data.m_object) {
        objects.push_back(object.get());
    }
    return objects;
}

/// Five objects, ids 0 to 4: object 2 uses two materials; object 4 is a bone whose parent is 3.
ModelData FiveObjects() {
    ModelData data;
    data.m_objname = {"Root", "Bip01", "Body", "Hand", "Bone04"};
    data.m_boneid = {1, 4};
    data.m_material.resize(2);
    Add(data, 0, -1);
    Add(data, 1, 0);
    // Body's runs are 0,0,0 and 1,1, so it becomes two objects and every id above 2 moves up by
    // one.
    Add(data, 2, 1, 2, {0, 0, 0, 1, 1});
    Add(data, 3, 2);
    Add(data, 4, 3);
    data.m_objcount = 5;
    return data;
}

} // namespace

TEST(SplitByMaterialTest, TwoMaterialObjectAmongFiveRenumbersIdsParentsBonesAndNames) {
    ModelData data = FiveObjects();
    ASSERT_TRUE(SplitByMaterial(data));

    const std::vector<ModelObject*> objects = Objects(data);
    ASSERT_EQ(objects.size(), 6u);
    EXPECT_EQ(data.m_objcount, 6);
    // Body's second part is inserted as id 3 with Body's own parent 1. Hand goes from 3 to 4 and
    // hangs on the first part (2), and Bone04 follows Hand to parent 4.
    const int ids[] = {0, 1, 2, 3, 4, 5};
    const int parents[] = {-1, 0, 1, 1, 2, 4}; // object 3 (was a child of 2) keeps the first part
    for (size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(objects[i]->m_id, ids[i]) << i;
        EXPECT_EQ(objects[i]->m_parent, parents[i]) << i;
    }
    // Bone entry 4 becomes 4 + 1 = 5 for the one inserted part, while bone 1 lies before the split
    // and keeps its id.
    EXPECT_EQ(data.m_boneid, (std::vector<std::int32_t>{1, 5}));
    // The inserted part is named with a single space and placed right after the object it came
    // from.
    EXPECT_EQ(data.m_objname, (std::vector<std::string>{"Root", "Bip01", "Body", " ", "Hand", "Bone04"}));

    // Runs 0,0,0 and 1,1 go to the two parts, which carry every vertex.
    EXPECT_EQ(objects[2]->m_triindex.size(), 3u);
    EXPECT_EQ(objects[3]->m_triindex.size(), 2u);
    EXPECT_EQ(objects[3]->m_triindex[0].matID, 1);
    EXPECT_EQ(objects[2]->m_matcount, 1);
    EXPECT_EQ(objects[3]->m_matcount, 1);
    EXPECT_EQ(objects[3]->m_vertex.size(), 3u);
}

TEST(SplitByMaterialTest, NeighboursAreBothSplitAndTextureIndicesFollowTheirTriangles) {
    ModelData data;
    data.m_objname = {"A", "B"};
    data.m_material.resize(3);
    // Material ids 5 and 7 lie outside the three materials, yet the two triangles still give one
    // part per run.
    ModelObject& a = Add(data, 0, -1, 2, {5, 7});
    a.m_texindex = {TexFace{{0, 0, 0}}, TexFace{{1, 1, 1}}};
    Add(data, 1, 0, 3, {0, 1, 2});
    ASSERT_TRUE(SplitByMaterial(data));

    const std::vector<ModelObject*> objects = Objects(data);
    ASSERT_EQ(objects.size(), 5u);
    EXPECT_EQ(data.m_objname, (std::vector<std::string>{"A", " ", "B", " ", " "}));
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(objects[static_cast<size_t>(i)]->m_id, i);
        EXPECT_EQ(objects[static_cast<size_t>(i)]->m_triindex.size(), 1u);
    }
    // The second part takes the texture face of the second triangle, {1,1,1}, so texture faces
    // move with their triangles; B had none and gets none.
    EXPECT_EQ(objects[1]->m_texindex.size(), 1u);
    EXPECT_EQ(objects[1]->m_texindex[0].index[0], 1);
    EXPECT_TRUE(objects[2]->m_texindex.empty());
    // B keeps parent 0 because A's first part keeps A's id.
    EXPECT_EQ(objects[2]->m_parent, 0);
}

TEST(SplitByMaterialTest, OneOrNoMaterialIsNotSplitAndPartsPastTheLastRunAreEmpty) {
    ModelData data;
    data.m_objname = {"Zero", "One", "Three"};
    data.m_material.resize(3);
    // MaterialCount 0 and 1 leave an object whole, even with two different material ids in One.
    // Three has a single run of matID 4 but MaterialCount 3, so it still splits into three.
    Add(data, 0, -1, 0, {});
    Add(data, 1, -1, 1, {0, 1});
    Add(data, 2, -1, 3, {4, 4});
    ASSERT_TRUE(SplitByMaterial(data));
    const std::vector<ModelObject*> objects = Objects(data);
    ASSERT_EQ(objects.size(), 5u);
    EXPECT_EQ(objects[1]->m_triindex.size(), 2u);
    // Three's first part takes both triangles of its only run, and the two parts after it stay
    // empty, giving five objects in all.
    EXPECT_EQ(objects[2]->m_triindex.size(), 2u);
    EXPECT_TRUE(objects[3]->m_triindex.empty());
    EXPECT_TRUE(objects[4]->m_triindex.empty());
}

TEST(SplitByMaterialTest, MaterialCountAboveTheRunsAndSlotsGivesEmptySubObjects) {
    ModelData data;
    data.m_objname = {"Body", "Hand"};
    data.m_material.resize(2);
    // Runs 0,0 and 1 fill the first two parts, and the third MaterialCount slot has no run left,
    // so it stays empty.
    Add(data, 0, -1, 3, {0, 0, 1});
    Add(data, 1, 0);
    ASSERT_TRUE(SplitByMaterial(data));
    const std::vector<ModelObject*> objects = Objects(data);
    ASSERT_EQ(objects.size(), 4u);
    EXPECT_EQ(data.m_objcount, 4);
    EXPECT_EQ(data.m_objname, (std::vector<std::string>{"Body", " ", " ", "Hand"}));
    const size_t triangles[] = {2, 1, 0, 0};
    for (size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(objects[i]->m_id, static_cast<int>(i)) << i;
        EXPECT_EQ(objects[i]->m_triindex.size(), triangles[i]) << i;
    }
    EXPECT_EQ(objects[2]->m_vertex.size(), 3u); // every sub-object carries the vertices
    // Hand moved to id 3, but its parent stays 0, the first part of Body.
    EXPECT_EQ(objects[3]->m_parent, 0);
}

TEST(SplitByMaterialTest, SubObjectsBeyondTheMemoryLimitFailTheSplit) {
    // One sub-object of this object takes at least its vertices: 3 × (12 + 48) bytes.
    const std::int32_t within = 1000;
    // At 180 bytes each, this count's vertices alone come to SplitMemoryLimit, and the split is
    // expected to refuse it. 1000 parts pass and leave 1000 objects.
    const auto beyond = static_cast<std::int32_t>(SplitMemoryLimit / 180);
    for (const std::int32_t count : {within, beyond}) {
        ModelData data;
        data.m_objname = {"Body"};
        Add(data, 0, -1, count, {0});
        std::string error;
        EXPECT_EQ(SplitByMaterial(data, &error), count == within) << count;
        // A refused split leaves the single original object in place.
        EXPECT_EQ(data.m_object.size(), count == within ? static_cast<size_t>(count) : 1u) << error;
        if (count != within) {
            EXPECT_NE(error.find("object [Body] (ID 0) has MaterialCount " + std::to_string(count) +
                                 " (1 material run): its sub-objects would take"),
                      std::string::npos)
                << error;
            EXPECT_NE(error.find("more than the 256 MiB"), std::string::npos) << error;
        }
    }
}

TEST(SplitByMaterialTest, IdsOutOfRangeFailTheSplitWithTheDataUntouched) {
    struct Case {
        const char* what;
        void (*spoil)(ModelData&);
        const char* reason;
    };
    // Each case spoils one value of a fresh FiveObjects, and Body is the third object, reached by
    // std::next. Parent -1 marks a root, but -2 is rejected. Bone index 2 is the entry pushed
    // after ids 1 and 4, and id 5 is past the five names.
    const Case cases[] = {
        {"object id", [](ModelData& d) { d.m_object.back()->m_id = 9; },
         "has an id outside the 5 object names"},
        {"parent id", [](ModelData& d) { d.m_object.back()->m_parent = -2; }, "has parent -2"},
        {"bone entry", [](ModelData& d) { d.m_boneid.push_back(5); }, "bone 2 has object id 5"},
        {"material count", [](ModelData& d) { (*std::next(d.m_object.begin(), 2))->m_matcount = 2000000000; },
         "object [Body] (ID 2) has MaterialCount 2000000000 (2 material runs): its sub-objects would take "},
        {"texture faces", [](ModelData& d) { (*std::next(d.m_object.begin(), 2))->m_texindex.resize(4); },
         "object [Body] (ID 2) has 5 triangles but 4 texture index entries"},
    };
    for (const Case& c : cases) {
        ModelData data = FiveObjects();
        c.spoil(data);
        std::string error;
        EXPECT_FALSE(SplitByMaterial(data, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        // Unchanged counts show that the failure is found before any object is split or renamed.
        EXPECT_EQ(data.m_object.size(), 5u) << c.what;
        EXPECT_EQ(data.m_objname.size(), 5u) << c.what;
        EXPECT_EQ(data.m_objcount, 5) << c.what;
    }
}
