// Skinned meshes drawn for real on the OpenGL device, headless: frames read back and compared.
#include "animation/NodeManager.h"
#include "platform/gfx/HeadlessGlDevice.h"
#include "tests/animation/ModelFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr UINT Width = 160;
constexpr UINT Height = 120;
constexpr D3DCOLOR Blue = 0xFF0000FF;

/// A model of two bones (0 at the origin, 1 at (2, 0, 0), moving up 1.5 by frame 10 when asked)
/// and one mesh of two 2 by 2 squares: the left one at x -3..-1 and the right one at x 1..3,
/// both from y -1 to 1. Skinned, the left square follows bone 0 and the right one bone 1.
ModelFixture TwoSquares(bool skinned, bool boneMoves) {
    ModelFixture model;
    model.AddBone({0, 0, 0});
    ModelObject& moving = model.AddBone({2, 0, 0}, 0);
    if (boneMoves) {
        moving.m_track.pos = {{0, {2, 0, 0}}, {10, {2, 1.5f, 0}}};
    }
    ModelObject& mesh = model.AddSquare(-3, -1, 2, 0, skinned, 0);
    const ModelObject right = model.AddSquare(1, -1, 2, 0, skinned, 1);
    for (const SkinVertex& v : right.m_mergedvertex) {
        mesh.m_mergedvertex.push_back(v);
    }
    mesh.m_mergedindex.push_back({4, 5, 6});
    mesh.m_mergedindex.push_back({4, 6, 7});
    model.data.m_object.pop_back();
    model.data.m_objname.pop_back();
    mesh.m_bboxmax = D3DXVECTOR3(3, 1, 0);
    return model;
}

class SkinnedDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string message;
        if (FAILED(headless.Open(int(Width), int(Height), HeadlessGlDevice::Parameters(Width, Height),
                                 &message))) {
            GTEST_SKIP() << "no OpenGL device: " << message;
        }
        device = headless.Device();
    }

    /// Draws the model at a frame, 20 pixels per unit with the origin at the frame's centre, and
    /// returns the frame's RGBA pixels.
    std::vector<std::uint8_t> Draw(ModelFixture model, int skinningMode, float frame) {
        std::string error;
        auto manager = NodeManager::Create(device, model.data, skinningMode, &error);
        EXPECT_NE(manager, nullptr) << error;
        if (manager == nullptr) {
            return {};
        }
        D3DXMATRIX view, projection;
        D3DXMatrixOrthoOffCenterLH(&projection, -4, 4, -3, 3, 0.1f, 100);
        D3DXMatrixTranslation(&view, 0, 0, 10);
        device->SetTransform(D3DTS_VIEW, &view);
        device->SetTransform(D3DTS_PROJECTION, &projection);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Blue, 1.0f, 0);
        device->BeginScene();
        manager->Update(frame);
        manager->Render(RenderSet::Others);
        device->EndScene();
        std::vector<std::uint8_t> rgba;
        UINT w = 0, h = 0;
        EXPECT_EQ(device->ReadBackBuffer(&rgba, &w, &h), S_OK);
        EXPECT_EQ(w, Width);
        EXPECT_EQ(h, Height);
        return rgba;
    }

    /// Whether the pixel is the white of the squares (else it shows the blue background).
    static bool White(const std::vector<std::uint8_t>& rgba, UINT x, UINT y) {
        const std::uint8_t* p = &rgba[(std::size_t(y) * Width + x) * 4];
        return p[0] > 240 && p[1] > 240 && p[2] > 240;
    }

    /// The greatest channel difference between two frames.
    static int Difference(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
        int worst = a.size() == b.size() ? 0 : 255;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
            worst = std::max(worst, std::abs(int(a[i]) - int(b[i])));
        }
        return worst;
    }

    HeadlessGlDevice headless;
    Direct3DDevice* device = nullptr;
};

} // namespace

TEST_F(SkinnedDrawTest, SkinnedMeshesWhoseBonesDoNotMoveDrawWhereTheRigidMeshDraws) {
    const auto rigid = Draw(TwoSquares(false, false), 0, 5);
    ASSERT_FALSE(rigid.empty());
    EXPECT_TRUE(White(rigid, 40, 60));  // left square
    EXPECT_TRUE(White(rigid, 120, 60)); // right square
    EXPECT_FALSE(White(rigid, 80, 60)); // between them
    EXPECT_FALSE(White(rigid, 40, 10)); // above them

    const auto processor = Draw(TwoSquares(true, false), 0, 5);
    const auto blended = Draw(TwoSquares(true, false), 1, 5);
    EXPECT_LE(Difference(rigid, processor), 2);
    EXPECT_LE(Difference(rigid, blended), 2);
}

TEST_F(SkinnedDrawTest, MovingABoneMovesOnlyTheVerticesWeightedToIt) {
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        const auto still = Draw(TwoSquares(true, true), mode, 0);
        const auto moved = Draw(TwoSquares(true, true), mode, 10);
        ASSERT_FALSE(moved.empty());
        // The left square stays; the right one has risen 1.5 units (30 pixels): y 0.5 to 2.5.
        EXPECT_TRUE(White(moved, 40, 60));
        EXPECT_TRUE(White(moved, 40, 75));
        EXPECT_FALSE(White(moved, 40, 30));
        EXPECT_TRUE(White(moved, 120, 30));
        EXPECT_TRUE(White(moved, 120, 15));
        EXPECT_FALSE(White(moved, 120, 75));
        EXPECT_TRUE(White(still, 120, 75));
        EXPECT_FALSE(White(still, 120, 30));
        for (UINT y = 0; y < Height; ++y) {
            for (UINT x = 0; x < Width / 2; ++x) {
                ASSERT_EQ(White(still, x, y), White(moved, x, y)) << x << ", " << y;
            }
        }
    }
}
