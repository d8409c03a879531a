/*
 * Builds small ModelData values by hand and compares ModelSummary's text lines against them. Each
 * object yields a rule line, then its id, parent, vertex count, triangle count, merged-vertex
 * count and skin flag, then a closing rule, so the output has exactly eight lines per object.
 */
#include "animation/ModelSummary.h"

#include <gtest/gtest.h>

TEST(ModelSummaryTest, EightLinesPerObjectWithNamesOfIdAndParent) {
    ModelData data;
    data.m_objname = {"Bip01", "Quad01"};
    auto bone = std::make_unique<ModelObject>();
    bone->m_id = 0;
    auto quad = std::make_unique<ModelObject>();
    quad->m_id = 1;
    quad->m_parent = 0;
    quad->m_skin = true;
    quad->m_vertex.resize(4);
    quad->m_triindex.resize(2);
    quad->m_mergedvertex.resize(6);
    data.m_object.push_back(std::move(bone));
    data.m_object.push_back(std::move(quad));

    // Each object's block opens and closes with a rule of 37 dashes.
    const std::string rule(37, '-');
    const std::vector<std::string> expected = {
        rule,        "ID:[0,Bip01]",     "Parent:[-1,undefined]", "Vertex:[0]",
        "Index:[0]", "MergedVertex:[0]", "Skin:[false]",          rule,
        rule,        "ID:[1,Quad01]",    "Parent:[0,Bip01]",      "Vertex:[4]",
        "Index:[2]", "MergedVertex:[6]", "Skin:[true]",           rule};
    EXPECT_EQ(ModelSummary(data), expected);
}

// Neither id 5 nor parent 7 has a name in the empty name list, so both show an empty name.
TEST(ModelSummaryTest, IdWithoutANameShowsAnEmptyName) {
    ModelData data;
    auto object = std::make_unique<ModelObject>();
    object->m_id = 5;
    object->m_parent = 7;
    data.m_object.push_back(std::move(object));
    const std::vector<std::string> lines = ModelSummary(data);
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[1], "ID:[5,]");
    EXPECT_EQ(lines[2], "Parent:[7,]");
}
