/*
 * Drives ModelViewer against a RecordingDevice, which records device calls as text lines, with the
 * quad model written to a scratch file. Load attaches the device and calls Reload to create the
 * camera and the global logger. It then hooks the logger to collect lines and loads the model.
 * Frame plays one game frame, Animate then DrawModel inside a scene, and counts the
 * DrawIndexedPrimitive calls recorded. The tests cover the initial flags, device state set on
 * attach, behaviour without a model, load logging and errors, and a single playback pass from
 * start to end frame. They also cover bounds drawing, view, projection and lighting setup, FPS
 * logging and a device reset.
 */
#include "viewer/ModelViewer.h"

#include "log/Logger.h"
#include "platform/gfx/RecordingDevice.h"
#include "tests/ScratchFiles.h"
#include "tests/viewer/QuadModel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

/// The quad model played up to lastFrame, its bone moving along x by one unit a frame from frame 0 to 4.
std::string Model(int lastFrame = 4) {
    return QuadModelXml(
        lastFrame, R"(<Position><Value Frame="0">0 0 0</Value><Value Frame="4">4 0 0</Value></Position>)");
}

class ModelViewerTest : public ::testing::Test {
protected:
    ~ModelViewerTest() override {
        // The viewer is torn down before the device is unbound and released.
        viewer.Destroy();
        // A device released with objects still bound touches its resource table after destroying it.
        device->SetStreamSource(0, nullptr, 0, 0);
        device->SetIndices(nullptr);
        // The fixture created the device with new; this Release is its last reference.
        device->Release();
    }

    /// Attaches the device, makes the viewer's logger (default.xml is not in the test directory)
    /// and loads the test model, capturing the log from then on.
    void Load() {
        viewer.AttachDevice(device);
        // Reload returns E_FAIL here for lack of default.xml, but it still creates the logger and
        // camera that LoadModel and the tests rely on.
        viewer.Reload();
        ASSERT_NE(g_pLog, nullptr);
        // The listener is set after Reload, so only lines logged from LoadModel on are collected.
        g_pLog->SetListener([this](const char* line) { log.emplace_back(line); });
        ASSERT_EQ(viewer.LoadModel(path.c_str()), S_OK);
    }

    /// One frame as the game runs it; returns the number of mesh draws and remembers the frame
    /// that was drawn.
    int Frame() {
        // The frame is read before Animate advances it, so drawnFrames records the frame this call
        // draws.
        const float frame = viewer.CurrentFrame();
        viewer.Animate(0, 0, 0);
        device->BeginScene();
        // Clearing after BeginScene leaves only DrawModel's calls to count.
        device->ClearCalls();
        viewer.DrawModel();
        const auto& calls = device->Calls();
        const int draws =
            static_cast<int>(std::count_if(calls.begin(), calls.end(), [](const std::string& c) {
                // rfind(prefix, 0) matches only at position 0, a starts-with test.
                // DrawIndexedPrimitiveUP calls are not counted, because their text differs before
                // the opening parenthesis.
                return c.rfind("DrawIndexedPrimitive(", 0) == 0;
            }));
        device->EndScene();
        // Frames with no mesh draws are left out, so drawnFrames lists only frames that drew.
        if (draws > 0) {
            drawnFrames.push_back(frame);
        }
        return draws;
    }

    // Members initialise in declaration order, so the model file exists before the viewer does. A
    // test may overwrite it before calling Load, as the zero-length animation test does.
    const std::string path = scratch::Write("model.xml", Model());
    RecordingDevice* device = new RecordingDevice();
    ModelViewer viewer;
    std::vector<std::string> log;
    std::vector<float> drawnFrames;
};

} // namespace

TEST_F(ModelViewerTest, StartsWithTheInitialValues) {
    EXPECT_FALSE(viewer.playing);
    EXPECT_EQ(viewer.renderSet, 2);
    EXPECT_FALSE(viewer.showBounds);
    EXPECT_TRUE(viewer.enabled);
    EXPECT_FALSE(viewer.lighting);
    EXPECT_EQ(viewer.CurrentFrame(), 0.0f);
    // Construction alone creates no manager and no camera.
    EXPECT_EQ(viewer.Manager(), nullptr);
    EXPECT_EQ(viewer.Camera(), nullptr);
}

TEST_F(ModelViewerTest, AttachDeviceSetsCullingDepthAndLinearFilters) {
    viewer.AttachDevice(device);
    DWORD value = 0;
    device->GetRenderState(D3DRS_CULLMODE, &value);
    EXPECT_EQ(value, DWORD(D3DCULL_CCW));
    device->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, DWORD(D3DZB_TRUE));
    // The filters are checked on sampler stages 0 to 3.
    for (DWORD i = 0; i < 4; ++i) {
        device->GetSamplerState(i, D3DSAMP_MINFILTER, &value);
        EXPECT_EQ(value, DWORD(D3DTEXF_LINEAR));
        device->GetSamplerState(i, D3DSAMP_MAGFILTER, &value);
        EXPECT_EQ(value, DWORD(D3DTEXF_LINEAR));
    }
}

TEST_F(ModelViewerTest, WithoutAModelEveryOperationDoesNothing) {
    viewer.AttachDevice(device);
    // Even though Reload fails, the logger it creates exists until Destroy removes it at the end.
    EXPECT_EQ(viewer.Reload(), E_FAIL); // no default.xml here
    EXPECT_NE(g_pLog, nullptr);
    device->ClearCalls();
    viewer.playing = true;
    viewer.showBounds = true;
    viewer.ResetMouse();
    viewer.SetupView();
    viewer.Animate(1, 2, 3);
    viewer.DrawModel();
    viewer.HandleInput();
    viewer.InvalidateDeviceObjects();
    EXPECT_EQ(viewer.RestoreDeviceObjects(), S_OK);
    // With no model loaded, none of these calls reaches the device, even with playing and
    // showBounds set.
    EXPECT_TRUE(device->Calls().empty());
    EXPECT_EQ(viewer.CurrentFrame(), 0.0f);
    viewer.Destroy();
    EXPECT_EQ(g_pLog, nullptr);
}

TEST_F(ModelViewerTest, LoadingLogsASummaryPerObjectBeforeParentsAreRewritten) {
    Load();
    // Each object's summary is framed by a run of 37 dashes. Comparison starts at the first such
    // line, so earlier log lines do not matter.
    const std::string rule(37, '-');
    const std::vector<std::string> expected = {
        rule,        "ID:[0,Bip01]",     "Parent:[-1,undefined]", "Vertex:[0]",
        "Index:[0]", "MergedVertex:[0]", "Skin:[false]",          rule,
        rule,        "ID:[1,Quad01]",    "Parent:[0,Bip01]",      "Vertex:[4]",
        "Index:[2]", "MergedVertex:[4]", "Skin:[false]",          rule};
    const auto first = std::find(log.begin(), log.end(), rule);
    ASSERT_NE(first, log.end());
    EXPECT_EQ(std::vector<std::string>(first, first + expected.size()), expected);
    ASSERT_NE(viewer.Manager(), nullptr);
    EXPECT_EQ(viewer.Manager()->Nodes().size(), 2u);
}

TEST_F(ModelViewerTest, AFailedLoadKeepsThePreviousModel) {
    Load();
    const NodeManager* before = viewer.Manager();
    viewer.playing = true;
    // A missing file fails and leaves both the loaded manager and the playing flag as they were.
    EXPECT_EQ(viewer.LoadModel("no_such_model.xml"), E_FAIL);
    EXPECT_EQ(viewer.Manager(), before);
    EXPECT_TRUE(viewer.playing);
}

TEST_F(ModelViewerTest, AModelOrTextureThatCannotBeLoadedIsNamedInOneLineOnStandardError) {
    viewer.AttachDevice(device);
    viewer.Reload(); // the camera and the log (default.xml is not in the test directory)
    std::string textured = Model();
    // Inserting a DiffuseMap before <Opacity> gives the material a texture that does not exist.
    // The model still loads with S_OK, and only the texture is reported, by file name without its
    // directory.
    textured.replace(textured.find("<Opacity>"), 0,
                     "<DiffuseMap>C:\\maps\\olmadra-missing-texture.tga</DiffuseMap>");
    const struct {
        std::string path;
        HRESULT result;
        std::string line; ///< the start of the one line expected
    } cases[] = {
        {scratch::Write("cut-short.xml", Model().substr(0, 300)), E_FAIL,
         "cannot load the model " + scratch::Path("cut-short.xml") + ": "},
        {scratch::Path("no-such-model.xml"), E_FAIL,
         "cannot load the model " + scratch::Path("no-such-model.xml")},
        {scratch::Write("textured.xml", textured), S_OK, "cannot open olmadra-missing-texture.tga"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(viewer.LoadModel(c.path.c_str()), c.result) << c.path;
        const std::string errors = ::testing::internal::GetCapturedStderr();
        // The capture must start with the expected text and hold exactly one newline, that is one
        // line.
        EXPECT_EQ(errors.rfind(c.line, 0), 0u) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
}

TEST_F(ModelViewerTest, NothingIsDrawnUntilAShotThenExactlyOnePass) {
    Load();
    for (int i = 0; i < 10; ++i) {
        // While not playing, frames draw nothing.
        EXPECT_EQ(Frame(), 0);
    }
    viewer.playing = true;
    int frames = 0;
    // The cap of 100 ends the loop if playing never clears.
    while (viewer.playing && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 5); // updates at frames 0 to 4; the last one clears playing and draws nothing
    EXPECT_EQ(drawnFrames, (std::vector<float>{0, 1, 2, 3}));
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(Frame(), 0);
    }
    // After the pass, the frame is back to 0 and frames draw nothing until playing is set again.
    EXPECT_EQ(viewer.CurrentFrame(), 0.0f);
}

TEST_F(ModelViewerTest, RenderSetFourDrawsNothingButTheFrameAdvances) {
    Load();
    // With renderSet 4 the frame still advances one per update. Three updates reach 3, and two
    // more end the pass as with the default set.
    viewer.renderSet = 4;
    viewer.playing = true;
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Frame(), 0);
    }
    EXPECT_EQ(viewer.CurrentFrame(), 3.0f);
    Frame();
    Frame();
    EXPECT_FALSE(viewer.playing);
}

TEST_F(ModelViewerTest, BoundsStayVisibleWhenNotPlaying) {
    Load();
    viewer.showBounds = true;
    viewer.renderSet = 0;
    viewer.Animate(0, 0, 0);
    device->ClearCalls();
    viewer.DrawModel();
    const auto& calls = device->Calls();
    // With showBounds and renderSet 0, the bounds are drawn while not playing, with two
    // DrawIndexedPrimitiveUP calls. The first call DrawModel makes sets fill mode 2,
    // D3DFILL_WIREFRAME.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                            [](const std::string& c) { return c.rfind("DrawIndexedPrimitiveUP(", 0) == 0; }),
              2);
    EXPECT_EQ(calls.front(), "SetRenderState(D3DRS_FILLMODE, 2)");
}

TEST_F(ModelViewerTest, AModelWhoseStartEqualsItsEndPlaysOneUpdate) {
    // Overwrites the fixture's model with one whose animation ends at frame 0, before Load reads
    // it.
    scratch::Write("model.xml", Model(0));
    Load();
    viewer.playing = true;
    EXPECT_EQ(Frame(), 0);
    // A single update ends the pass without drawing, like the last update of a longer pass.
    EXPECT_FALSE(viewer.playing);
}

TEST_F(ModelViewerTest, AnimatePlacesTheModelFortyUnitsAlongMinusZ) {
    Load();
    viewer.playing = true;
    viewer.Animate(1, 2, 3);
    device->BeginScene();
    viewer.DrawModel();
    device->EndScene();
    D3DXMATRIX world;
    device->GetTransform(D3DTS_WORLD, &world);
    // The manager set the model world; the quad multiplied its own world (the bone's, at frame 0).
    EXPECT_EQ(world._41, 1.0f);
    EXPECT_EQ(world._42, 2.0f);
    // Animate's 1, 2, 3 appear as the translation, with z moved 40 units along −z: 3 − 40 = −37.
    EXPECT_EQ(world._43, -37.0f);
}

TEST_F(ModelViewerTest, SetupViewLooksAtTheModelFromTwiceItsRadius) {
    Load();
    const float r = viewer.Manager()->Radius();
    EXPECT_FLOAT_EQ(r, 5.0f); // the quad's far corner (3, 4, 0)
    // The eye sits r above and 2r behind the origin: (0, 5, −10).
    EXPECT_EQ(viewer.Camera()->Eye(), D3DXVECTOR3(0, r, -2 * r));
    EXPECT_EQ(viewer.Camera()->Target(), D3DXVECTOR3(0, 0, 0));
    D3DXMATRIX view, projection;
    device->GetTransform(D3DTS_VIEW, &view);
    device->GetTransform(D3DTS_PROJECTION, &projection);
    EXPECT_EQ(view, viewer.View());
    EXPECT_EQ(projection, viewer.Projection());
    // For a left-handed perspective _11 is cot(fov/2)/aspect, here cot(pi/8); _33 is
    // far/(far−near), here 5000/4999.
    EXPECT_FLOAT_EQ(projection._11, 1.0f / std::tan(std::acos(-1.0f) / 8));
    EXPECT_FLOAT_EQ(projection._33, 5000.0f / 4999.0f);
}

TEST_F(ModelViewerTest, SetupLightSwitchesBetweenWhiteAmbientAndOneDirectionalLight) {
    Load();
    DWORD value = 0;
    viewer.Animate(0, 0, 0);
    device->GetRenderState(D3DRS_LIGHTING, &value);
    EXPECT_EQ(value, DWORD(FALSE));
    device->GetRenderState(D3DRS_AMBIENT, &value);
    // Without lighting, ambient is full white with alpha 0.
    EXPECT_EQ(value, 0x00FFFFFFu);

    viewer.lighting = true;
    viewer.Animate(0, 0, 0);
    device->GetRenderState(D3DRS_LIGHTING, &value);
    EXPECT_EQ(value, DWORD(TRUE));
    device->GetRenderState(D3DRS_AMBIENT, &value);
    // With lighting on, ambient drops to 0xA0 per channel, and light 0 is a white directional
    // light along +z with range 1000, enabled.
    EXPECT_EQ(value, 0x00A0A0A0u);
    D3DLIGHT9 light;
    device->GetLight(0, &light);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(light.Direction, D3DXVECTOR3(0, 0, 1));
    EXPECT_EQ(light.Diffuse.r, 1.0f);
    EXPECT_EQ(light.Diffuse.a, 0.0f);
    EXPECT_EQ(light.Range, 1000.0f);
    BOOL enabled = FALSE;
    device->GetLightEnable(0, &enabled);
    EXPECT_TRUE(enabled);
}

TEST_F(ModelViewerTest, CountFpsReportsAtMostOnceASecond) {
    Load();
    for (int i = 0; i < 50; ++i) {
        viewer.CountFps();
    }
    // Fifty back-to-back calls are expected to fall within one second, so at most one line
    // starting with FPS: may appear.
    EXPECT_LE(
        std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.rfind("FPS:", 0) == 0; }),
        1);
}

TEST_F(ModelViewerTest, TheModelSurvivesADeviceReset) {
    Load();
    // Device objects are dropped before Reset and rebuilt after it; the model must then draw once
    // in a played frame.
    viewer.InvalidateDeviceObjects();
    D3DPRESENT_PARAMETERS params;
    ASSERT_EQ(device->Reset(&params), S_OK);
    EXPECT_EQ(viewer.RestoreDeviceObjects(), S_OK);
    viewer.playing = true;
    EXPECT_EQ(Frame(), 1);
}
