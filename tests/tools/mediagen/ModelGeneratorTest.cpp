/*
 * Checks the scene ModelGenerator::BuildScene makes for the animated model, and its XML text. The
 * tests cover the root bone, parent ordering and bind pose, rotation keys, skin weights, material
 * grouping, and limits on the formatted text. gtest builds a fresh fixture for each test, so every
 * test gets its own scene.
 */
#include "tools/mediagen/ModelGenerator.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

bool NearMatrix(const D3DXMATRIX& a, const D3DXMATRIX& b) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Element-wise comparison with a 1e-4 tolerance absorbs float rounding in the products
            // being compared.
            if (std::fabs(a(r, c) - b(r, c)) > 1e-4f) {
                return false;
            }
        }
    }
    return true;
}

/// Angle in degrees of a unit quaternion's rotation.
float Degrees(const D3DXQUATERNION& q) {
    // The angle is 2·acos|w|. fabs makes q and -q give the same angle, and min keeps rounding
    // above 1 from making acos return NaN. For example, w = 0.9962 gives about 10°.
    return 2.0f * std::acos(std::min(1.0f, std::fabs(q.w))) * 180.0f / 3.14159265f;
}

class ModelGeneratorTest : public testing::Test {
protected:
    const ModelScene scene = ModelGenerator::BuildScene();
};

TEST_F(ModelGeneratorTest, RootIsAnUnanimatedIdentityBone) {
    ASSERT_FALSE(scene.objects.empty());
    const ModelObjectData& root = scene.objects[0];
    EXPECT_EQ(root.parent, -1);
    EXPECT_TRUE(NearMatrix(root.local, D3DXMATRIX()));
    EXPECT_TRUE(NearMatrix(root.world, D3DXMATRIX()));
    EXPECT_TRUE(root.positions.empty() && root.rotations.empty() && root.scales.empty());
    ASSERT_FALSE(scene.bones.empty());
    EXPECT_EQ(scene.bones[0], 0);
}

TEST_F(ModelGeneratorTest, BindPoseIsTheChainOfLocalTransforms) {
    int chain = 0;
    for (size_t id = 1; id < scene.objects.size(); ++id) {
        const ModelObjectData& o = scene.objects[id];
        ASSERT_GE(o.parent, 0) << o.name;
        // Parents must precede their children, so one forward pass can compute every world matrix.
        ASSERT_LT(o.parent, static_cast<int>(id)) << o.name << ": parents come first";
        // World matrices compose as local × parent world, the row-vector order used by these
        // matrices.
        EXPECT_TRUE(NearMatrix(o.world, o.local * scene.objects[o.parent].world)) << o.name;
        const bool bone =
            std::find(scene.bones.begin(), scene.bones.end(), static_cast<int>(id)) != scene.bones.end();
        const bool parentIsBone =
            std::find(scene.bones.begin(), scene.bones.end(), o.parent) != scene.bones.end();
        // This counts bones whose parent is a bone other than the root. At least two such links
        // means a chain of three bones below the root.
        chain += bone && parentIsBone && o.parent != 0 ? 1 : 0;
    }
    EXPECT_GE(chain, 2); // pelvis -> spine -> head at least
}

TEST_F(ModelGeneratorTest, RotationDeltasAccumulateToAPassThatEndsAtRest) {
    int animated = 0;
    for (const ModelObjectData& o : scene.objects) {
        if (o.rotations.empty()) {
            continue;
        }
        ++animated;
        D3DXQUATERNION pose;
        float largest = 0.0f;
        // Deltas from the second key on are composed in order into `pose`, tracking the largest
        // angle reached.
        for (size_t i = 1; i < o.rotations.size(); ++i) {
            ASSERT_GT(o.rotations[i].frame, o.rotations[i - 1].frame) << o.name;
            const D3DXQUATERNION& d = o.rotations[i].delta;
            ASSERT_NEAR(d.x * d.x + d.y * d.y + d.z * d.z + d.w * d.w, 1.0f, 1e-4f) << o.name;
            D3DXQuaternionMultiply(&pose, &pose, &d);
            largest = std::max(largest, Degrees(pose));
        }
        EXPECT_GT(largest, 8.0f) << o.name << " barely moves";
        // Adding 1° before fmod lets both ends pass: a final angle near 0° or near 360° gives a
        // value under 2.
        EXPECT_LT(std::fmod(Degrees(pose) + 1.0f, 360.0f), 2.0f) << o.name << " does not come back to rest";
        EXPECT_EQ(o.rotations.back().frame, static_cast<float>(scene.animationEnd)) << o.name;
    }
    EXPECT_GE(animated, 3);
    EXPECT_EQ(scene.animationStart, 0);
    EXPECT_EQ(scene.animationEnd, ModelGenerator::kAnimationEnd);
}

TEST_F(ModelGeneratorTest, SkinWeightsSumToOneOverBonesOfTheList) {
    int skinned = 0;
    for (const ModelObjectData& o : scene.objects) {
        if (o.weights.empty()) {
            continue;
        }
        ++skinned;
        // Each skinned vertex must have one to three influences, each indexing the scene's bone
        // list, with weights summing to one.
        ASSERT_EQ(o.weights.size(), o.vertices.size());
        for (const auto& vertex : o.weights) {
            ASSERT_FALSE(vertex.empty());
            ASSERT_LE(vertex.size(), 3u);
            float sum = 0.0f;
            for (const auto& [bone, weight] : vertex) {
                ASSERT_GE(bone, 0);
                ASSERT_LT(bone, static_cast<int>(scene.bones.size()));
                sum += weight;
            }
            ASSERT_NEAR(sum, 1.0f, 1e-5f);
        }
    }
    EXPECT_EQ(skinned, 1);
}

TEST_F(ModelGeneratorTest, TwoMaterialObjectGroupsItsTrianglesBySlot) {
    int split = 0;
    for (const ModelObjectData& o : scene.objects) {
        ASSERT_EQ(o.triangleMaterials.size(), o.triangles.size());
        ASSERT_EQ(o.texTriangles.size(), o.triangles.size());
        int runs = o.triangles.empty() ? 0 : 1;
        for (size_t t = 1; t < o.triangleMaterials.size(); ++t) {
            // This counts runs of equal material ids. For example, 0,0,1,1 is 2 runs, which must
            // equal materialCount, so each slot's triangles are contiguous.
            runs += o.triangleMaterials[t] != o.triangleMaterials[t - 1] ? 1 : 0;
        }
        EXPECT_EQ(runs, o.materialCount) << o.name;
        for (int slot : o.triangleMaterials) {
            ASSERT_LT(slot, static_cast<int>(scene.materials.size()));
        }
        split += o.materialCount == 2 ? 1 : 0;
    }
    EXPECT_EQ(split, 1);
}

TEST_F(ModelGeneratorTest, FileTextStaysWithinTheValueLimitAndNamesTexturesByWindowsPaths) {
    const std::string xml = ModelGenerator::FormatXml(scene);
    size_t longest = 0;
    // This scans the text between each '>' and the next '<'. close - open - 1 is the count of
    // characters strictly between them, and the longest may be at most 127.
    for (size_t open = xml.find('>'); open != std::string::npos; open = xml.find('>', open + 1)) {
        const size_t close = xml.find('<', open);
        if (close != std::string::npos) {
            longest = std::max(longest, close - open - 1);
        }
    }
    EXPECT_LE(longest, 127u);
    for (const ModelMaterial& m : scene.materials) {
        // Finding ":\\" at index 1 requires a drive-letter path such as "C:\\maps\\a.tga".
        EXPECT_EQ(m.diffuseMap.find(":\\"), 1u) << m.diffuseMap;
    }
}

} // namespace
