// Frame statistics, the device description and the error reports.
#include "TestShell.h"

#include "shell/ClockControl.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

constexpr std::int64_t Second = FakeClock::Second;

/// A shell without window or device whose statistics read a hand-moved clock.
class AppShellReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // No Create runs here, so the fields the statistics read are set by hand: a windowed
        // X8R8G8B8 mode with D24S8 depth and a 700 by 575 back buffer.
        shell.choice.isWindowed = true;
        shell.choice.windowedMode = {1024, 768, 60, D3DFMT_X8R8G8B8};
        shell.choice.windowedDepthFormat = D3DFMT_D24S8;
        shell.catalog.wantsDepthBuffer = true;
        shell.backBufferDesc.Format = D3DFMT_X8R8G8B8;
        shell.backBufferDesc.Width = 700;
        shell.backBufferDesc.Height = 575;
    }
    /// Calls UpdateFrameStats once per frame for frames at the given rate, starting one frame on.
    void RunFrames(int frames, int perSecond) {
        for (int frame = 0; frame < frames; ++frame) {
            // Each step advances the fake clock by one frame's length before the frame is counted.
            FakeClock::now += Second / perSecond;
            shell.UpdateFrameStats();
        }
    }

    FakeClock clock;
    TestShell shell;
    CapturedBoxes boxes;
};

} // namespace

TEST_F(AppShellReportTest, StatisticsAtSixtyFramesPerSecond) {
    // The first call writes the text at once, before any rate is known, hence 0.00.
    shell.UpdateFrameStats();
    EXPECT_STREQ(shell.statsText, "0.00 fps (700x575), X8R8G8B8 (D24S8)") << "the first call updates at once";
    RunFrames(60, 60);
    // Sixty steps of a sixtieth bring the clock to exactly one second, and the text only changes
    // once more than one second has passed.
    EXPECT_STREQ(shell.statsText, "0.00 fps (700x575), X8R8G8B8 (D24S8)")
        << "exactly one second: no update yet";
    // One more step passes the second: 61 frames over 61/60 seconds gives 60.00 frames per second.
    RunFrames(1, 60);
    EXPECT_STREQ(shell.statsText, "60.00 fps (700x575), X8R8G8B8 (D24S8)");
    EXPECT_FLOAT_EQ(shell.frameRate, 60.0f);
}

TEST_F(AppShellReportTest, StatisticsFormatAndMultisampleParts) {
    struct Case {
        D3DFORMAT backBuffer;
        bool depth;
        D3DMULTISAMPLE_TYPE multisample;
        const char* expected;
    };
    // A back buffer format unlike the adapter's prints both; depth shows only when a depth buffer
    // is wanted; multisample shows with its count or as Nonmaskable; an unnamed multisample value
    // is left out and an unnamed format prints as Unknown format.
    const Case cases[] = {
        {D3DFMT_R5G6B5, true, D3DMULTISAMPLE_NONE,
         "30.00 fps (700x575), backbuf R5G6B5, adapter X8R8G8B8 (D24S8)"},
        {D3DFMT_X8R8G8B8, false, D3DMULTISAMPLE_NONMASKABLE,
         "30.00 fps (700x575), X8R8G8B8 (Nonmaskable Multisample)"},
        {D3DFMT_X8R8G8B8, true, D3DMULTISAMPLE_4_SAMPLES,
         "30.00 fps (700x575), X8R8G8B8 (D24S8) (4x Multisample)"},
        {D3DFMT_X8R8G8B8, false, D3DMULTISAMPLE_16_SAMPLES,
         "30.00 fps (700x575), X8R8G8B8 (16x Multisample)"},
        {D3DFMT_X8R8G8B8, false, static_cast<D3DMULTISAMPLE_TYPE>(17), "30.00 fps (700x575), X8R8G8B8"},
        {static_cast<D3DFORMAT>(82), false, D3DMULTISAMPLE_NONE,
         "30.00 fps (700x575), backbuf Unknown format, adapter X8R8G8B8"},
    };
    // The first call starts the count; each case then runs 31 frames of a thirtieth, just over one
    // second, so every case ends with a fresh 30.00 text.
    shell.UpdateFrameStats();
    for (const Case& c : cases) {
        shell.backBufferDesc.Format = c.backBuffer;
        shell.catalog.wantsDepthBuffer = c.depth;
        shell.choice.windowedMultisample = c.multisample;
        RunFrames(31, 30);
        EXPECT_STREQ(shell.statsText, c.expected);
    }
}

TEST_F(AppShellReportTest, StatisticsTextIsCutTo89Characters) {
    // Every part at its longest, with the widest possible sizes, and the text is still held to 89
    // characters.
    shell.backBufferDesc.Format = D3DFMT_A16B16G16R16;
    shell.choice.windowedMode.Format = D3DFMT_A2W10V10U10;
    shell.choice.windowedDepthFormat = D3DFMT_D32F_LOCKABLE;
    shell.choice.windowedMultisample = D3DMULTISAMPLE_16_SAMPLES;
    shell.backBufferDesc.Width = 4294967295u;
    shell.backBufferDesc.Height = 4294967295u;
    shell.UpdateFrameStats();
    EXPECT_EQ(std::strlen(shell.statsText), 89u);
}

TEST_F(AppShellReportTest, EveryCodeHasItsMessage) {
    const struct {
        HRESULT code;
        const char* message;
    } cases[] = {
        {ShellError::NothingSuitable, "Could not find any compatible Direct3D\ndevices."},
        {ShellError::DesktopModeUnusable,
         "This sample cannot run in a desktop\nwindow with the current display "
         "settings.\nPlease change your desktop settings to a\n16- or 32-bit display "
         "mode and re-run this\nsample."},
        {ShellError::NoAccelerator, "No hardware-accelerated Direct3D devices\nwere found."},
        {ShellError::AcceleratorTooWeak,
         "This sample requires functionality that is\nnot available on your Direct3D hardware\naccelerator."},
        {ShellError::AcceleratorNotWindowable,
         "Your Direct3D hardware accelerator cannot\nrender into a window.\n"
         "Press F2 while the app is running to see a\nlist of available devices "
         "and modes."},
        {ShellError::AcceleratorNotWindowableHere,
         "Your Direct3D hardware accelerator cannot\nrender into a window with the current\ndesktop display "
         "settings.\nPress F2 while the app is running to see a\nlist of available devices and modes."},
        {ShellError::AcceleratorTooWeakHere, "This sample requires functionality that is\nnot available on "
                                             "your Direct3D hardware\naccelerator with the "
                                             "current desktop display\nsettings.\nPress F2 while the app is "
                                             "running to see a\nlist of available devices "
                                             "and modes."},
        {ShellError::ObjectsLeaked,
         "A D3D object has a non-zero reference\ncount (meaning things were not properly\ncleaned up)."},
        {ShellError::MediaMissing, "Could not load required media."},
        {ShellError::DeviceResetFailed, "Could not reset the Direct3D device."},
        {E_FILE_NOT_FOUND, "Could not load required media."},
        {E_OUTOFMEMORY, "Not enough memory."},
        {D3DERR_OUTOFVIDEOMEMORY, "Not enough video memory."},
        {E_INVALIDARG, "Generic application error. Enable\ndebug output for detailed information."},
    };
    shell.title = "Olmadra";
    // Warning reports return the code given, show the bare message without the exit line, and use
    // the title as caption; the media code and E_FILE_NOT_FOUND share one message.
    for (const auto& c : cases) {
        EXPECT_EQ(shell.ReportError(c.code, ReportKind::Warning), c.code);
        ASSERT_FALSE(boxes.boxes.empty());
        EXPECT_EQ(boxes.boxes.back().text, c.message);
        EXPECT_EQ(boxes.boxes.back().caption, "Olmadra");
        EXPECT_EQ(boxes.boxes.back().type, MB_ICONWARNING | MB_OK);
    }
}

TEST_F(AppShellReportTest, ReferenceNoteFollowsTheMessage) {
    // The fallback kind appends the reference rasterizer note after a blank line.
    shell.ReportError(E_NOTIMPL, ReportKind::FallbackToReference);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text,
              "Generic application error. Enable\ndebug output for detailed information.\n\n"
              "Switching to the reference rasterizer,\na software device that implements the "
              "entire\nDirect3D feature set, but runs very slowly.");
}

TEST_F(AppShellReportTest, OnlyTheFirstFatalReportShows) {
    // Each report returns its code; after the first fatal one, later reports of any kind show no
    // box.
    EXPECT_EQ(shell.ReportError(ShellError::DeviceResetFailed, ReportKind::Fatal),
              ShellError::DeviceResetFailed);
    EXPECT_EQ(shell.ReportError(E_OUTOFMEMORY, ReportKind::Fatal), E_OUTOFMEMORY);
    EXPECT_EQ(shell.ReportError(E_OUTOFMEMORY, ReportKind::Warning), E_OUTOFMEMORY);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Could not reset the Direct3D device.\n\nThis sample will now exit.");
    EXPECT_EQ(boxes.boxes[0].type, MB_ICONERROR | MB_OK);
}

TEST(AppShellDeviceTextTest, NamesTypeProcessingAndAdapter) {
    const struct {
        D3DDEVTYPE type;
        DWORD devCaps;
        VertexProcessing processing;
        const char* expected;
    } cases[] = {
        {D3DDEVTYPE_HAL, D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE,
         VertexProcessing::PureHardware, "HAL (pure hw vp): Scripted adapter"},
        {D3DDEVTYPE_HAL, D3DDEVCAPS_HWTRANSFORMANDLIGHT, VertexProcessing::Mixed,
         "HAL (mixed vp): Scripted adapter"},
        {D3DDEVTYPE_REF, D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_PUREDEVICE,
         VertexProcessing::PureHardware, "REF (simulated pure hw vp)"},
        {D3DDEVTYPE_REF, D3DDEVCAPS_HWTRANSFORMANDLIGHT, VertexProcessing::Hardware, "REF (simulated hw vp)"},
        {D3DDEVTYPE_SW, D3DDEVCAPS_HWTRANSFORMANDLIGHT, VertexProcessing::Mixed, "SW (simulated mixed vp)"},
        {D3DDEVTYPE_SW, 0, VertexProcessing::Software, "SW (sw vp)"},
    };
    for (const auto& c : cases) {
        // Each case starts from the typical HAL and changes only its type and device caps.
        ScriptedDeviceType type = ScriptedDirect3D::TypicalHal();
        type.type = c.type;
        type.caps.DevCaps = c.devCaps;
        TestShell shell;
        shell.direct3d = new ScriptedDirect3D({ScriptedDesktop({1024, 768, 60, D3DFMT_X8R8G8B8}, {type})});
        // The mixed cases need mixed vertex processing to be allowed.
        shell.catalog.wantsMixedVP = true;
        ASSERT_EQ(shell.Create(nullptr), S_OK);
        shell.choice.windowedVertexProcessing = c.processing;
        // Releasing and initialising again builds the device with the processing set just above,
        // which is what the text then names.
        shell.ReleaseDevice();
        ASSERT_EQ(shell.InitializeDevice(), S_OK);
        // HAL names the adapter after a colon; REF and SW do not, and say simulated for any
        // processing other than software.
        EXPECT_STREQ(shell.deviceText, c.expected);
    }
}

TEST(AppShellDeviceTextTest, LongAdapterNamesAreCut) {
    ScriptedAdapter adapter =
        ScriptedDesktop({1024, 768, 60, D3DFMT_X8R8G8B8}, {ScriptedDirect3D::TypicalHal()});
    // A 600-character description is far longer than the text can hold.
    adapter.description = std::string(600, 'a');
    TestShell shell;
    shell.direct3d = new ScriptedDirect3D({adapter});
    ASSERT_EQ(shell.Create(nullptr), S_OK);
    EXPECT_EQ(std::strlen(shell.deviceText), 89u);
    // The prefix "HAL (hw vp): " takes 13 characters, leaving 89 - 13 = 76 for the name.
    EXPECT_EQ(std::string(shell.deviceText), "HAL (hw vp): " + std::string(89 - 13, 'a'));
}
