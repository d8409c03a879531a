// The start-up choice: the windowed and fullscreen picks over scripted machines.
#include "TestShell.h"

#include <gtest/gtest.h>

namespace {

// Aggregate order of D3DDISPLAYMODE: Width, Height, RefreshRate, Format.
D3DDISPLAYMODE Mode(UINT width, UINT height, UINT rate, D3DFORMAT format) {
    return {width, height, rate, format};
}

/// A shell over a scripted machine whose catalogue is populated, without window or device.
class AppShellChoiceTest : public ::testing::Test {
protected:
    // Builds only the catalogue: no window or device is made. The 700x575 client rect becomes the
    // windowed width and height. An ASSERT failing here returns only from this helper, so the
    // calling test keeps running.
    void Populate(std::vector<ScriptedAdapter> adapters) {
        shell.direct3d = new ScriptedDirect3D(std::move(adapters));
        shell.catalog.direct3d = shell.direct3d;
        shell.catalog.capsCheck = CapsCheckCallback;
        shell.catalog.wantsDepthBuffer = true;
        shell.clientRect = {0, 0, 700, 575};
        ASSERT_EQ(shell.catalog.Populate(), S_OK);
    }
    TestShell shell;
};

} // namespace

TEST_F(AppShellChoiceTest, StartsWindowedOnTheDesktopFormatWithHal) {
    // The reference device is listed before the HAL, yet the HAL is picked.
    Populate({ScriptedDesktop(Mode(1024, 768, 60, D3DFMT_X8R8G8B8),
                              {ScriptedDirect3D::TypicalReference(), ScriptedDirect3D::TypicalHal()})});
    ASSERT_EQ(shell.ChooseStartupSettings(), S_OK);
    const DeviceChoice& choice = shell.choice;
    EXPECT_TRUE(choice.isWindowed);
    ASSERT_NE(choice.windowedCombo, nullptr);
    EXPECT_EQ(choice.windowedCombo->deviceType, D3DDEVTYPE_HAL);
    EXPECT_EQ(choice.windowedCombo->backBufferFormat, D3DFMT_X8R8G8B8)
        << "back buffer in the desktop format wins";
    EXPECT_EQ(choice.windowedMode.Width, 1024u);
    EXPECT_EQ(choice.windowedWidth, 700);
    EXPECT_EQ(choice.windowedHeight, 575);
    EXPECT_EQ(choice.windowedDepthFormat, D3DFMT_D16);
    EXPECT_EQ(choice.windowedMultisample, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(choice.windowedVertexProcessing, VertexProcessing::Hardware);
    EXPECT_EQ(choice.windowedPresentInterval, D3DPRESENT_INTERVAL_IMMEDIATE) << "the first interval offered";
    ASSERT_NE(choice.fullscreenCombo, nullptr);
    EXPECT_EQ(choice.fullscreenPresentInterval, D3DPRESENT_INTERVAL_DEFAULT);
    EXPECT_EQ(choice.CurrentCombo(), choice.windowedCombo);
    EXPECT_EQ(choice.CurrentDeviceType(), D3DDEVTYPE_HAL);
}

TEST_F(AppShellChoiceTest, PreferFullscreenStartsFullscreen) {
    Populate({ScriptedDesktop(Mode(1024, 768, 60, D3DFMT_X8R8G8B8), {ScriptedDirect3D::TypicalHal()})});
    shell.preferFullscreen = true;
    ASSERT_EQ(shell.ChooseStartupSettings(), S_OK);
    EXPECT_FALSE(shell.choice.isWindowed);
    EXPECT_EQ(shell.choice.CurrentCombo(), shell.choice.fullscreenCombo);
    EXPECT_EQ(shell.choice.CurrentDisplayMode().Width, 1024u);
}

TEST_F(AppShellChoiceTest, SixteenBitDesktopPicksItsFormat) {
    ScriptedDeviceType hal = ScriptedDirect3D::TypicalHal();
    // Both pairs share the R5G6B5 adapter format. The pick takes the pair whose back buffer also
    // matches the 16-bit desktop, over A8R8G8B8.
    hal.windowedPairs = {{D3DFMT_R5G6B5, D3DFMT_A8R8G8B8}, {D3DFMT_R5G6B5, D3DFMT_R5G6B5}};
    hal.fullscreenPairs = hal.windowedPairs;
    Populate({ScriptedDesktop(Mode(1024, 768, 60, D3DFMT_R5G6B5), {hal})});
    ASSERT_EQ(shell.ChooseStartupSettings(), S_OK);
    EXPECT_TRUE(shell.choice.isWindowed);
    EXPECT_EQ(shell.choice.windowedCombo->adapterFormat, D3DFMT_R5G6B5);
    EXPECT_EQ(shell.choice.windowedCombo->backBufferFormat, D3DFMT_R5G6B5);
    EXPECT_EQ(shell.choice.fullscreenCombo->backBufferFormat, D3DFMT_R5G6B5);
}

TEST_F(AppShellChoiceTest, DesktopFormatOutsideTheListStartsFullscreenOnly) {
    // A 24-bit desktop is not an allowed adapter format: no windowed combination exists.
    ScriptedAdapter adapter =
        ScriptedDesktop(Mode(1024, 768, 60, D3DFMT_R8G8B8), {ScriptedDirect3D::TypicalHal()});
    adapter.modes.push_back(Mode(800, 600, 60, D3DFMT_X8R8G8B8));
    Populate({adapter});
    // With no windowed pick possible, ChooseStartupSettings falls back to fullscreen and leaves
    // windowedCombo null.
    EXPECT_FALSE(shell.PickWindowedChoice(false, false));
    ASSERT_EQ(shell.ChooseStartupSettings(), S_OK);
    EXPECT_FALSE(shell.choice.isWindowed);
    EXPECT_EQ(shell.choice.windowedCombo, nullptr);
    EXPECT_EQ(shell.choice.fullscreenMode.Width, 800u) << "the first mode when none has the desktop's width";
}

TEST_F(AppShellChoiceTest, NothingSuitableWhenNeitherHalfExists) {
    ScriptedDeviceType hal = ScriptedDirect3D::TypicalHal();
    // With the 24-bit desktop ruling out windowed and no fullscreen pairs left, neither pick
    // succeeds and NothingSuitable is returned.
    hal.fullscreenPairs.clear();
    Populate({ScriptedDesktop(Mode(1024, 768, 60, D3DFMT_R8G8B8), {hal})});
    EXPECT_EQ(shell.ChooseStartupSettings(), ShellError::NothingSuitable);
}

TEST_F(AppShellChoiceTest, FullscreenTakesTheExactDesktopMode) {
    ScriptedAdapter adapter =
        ScriptedDesktop(Mode(1024, 768, 75, D3DFMT_X8R8G8B8), {ScriptedDirect3D::TypicalHal()});
    // 1024x768 appears at 60, 75 and 85 Hz, and only the exact 75 Hz match is taken.
    adapter.modes = {Mode(800, 600, 60, D3DFMT_X8R8G8B8),   Mode(1024, 768, 60, D3DFMT_X8R8G8B8),
                     Mode(1024, 768, 75, D3DFMT_X8R8G8B8),  Mode(1024, 768, 85, D3DFMT_X8R8G8B8),
                     Mode(1024, 1024, 60, D3DFMT_X8R8G8B8), Mode(1280, 1024, 60, D3DFMT_X8R8G8B8)};
    Populate({adapter});
    ASSERT_TRUE(shell.PickFullscreenChoice(false, false));
    EXPECT_EQ(shell.choice.fullscreenMode.Width, 1024u);
    EXPECT_EQ(shell.choice.fullscreenMode.Height, 768u);
    EXPECT_EQ(shell.choice.fullscreenMode.RefreshRate, 75u);
    EXPECT_EQ(shell.choice.fullscreenMode.Format, D3DFMT_X8R8G8B8);
    EXPECT_FALSE(shell.choice.isWindowed);
}

TEST_F(AppShellChoiceTest, RefreshRateNotEnumeratedEndsOnTheLastModeOfTheDesktopWidth) {
    ScriptedAdapter adapter =
        ScriptedDesktop(Mode(1024, 768, 75, D3DFMT_X8R8G8B8), {ScriptedDirect3D::TypicalHal()});
    // No mode matches the desktop's 75 Hz. Trace: 1024x768@60, 1024x768@70 and 1024x1024@60 all
    // have width 1024, and the last of them, 1024x1024@60, is the one chosen.
    adapter.modes = {Mode(1024, 768, 60, D3DFMT_X8R8G8B8), Mode(1024, 768, 70, D3DFMT_X8R8G8B8),
                     Mode(1024, 1024, 60, D3DFMT_X8R8G8B8), Mode(1280, 1024, 60, D3DFMT_X8R8G8B8)};
    Populate({adapter});
    ASSERT_TRUE(shell.PickFullscreenChoice(false, false));
    EXPECT_EQ(shell.choice.fullscreenMode.Width, 1024u);
    EXPECT_EQ(shell.choice.fullscreenMode.Height, 1024u);
    EXPECT_EQ(shell.choice.fullscreenMode.RefreshRate, 60u);
}

TEST_F(AppShellChoiceTest, ReferenceRequirementPicksTheReferenceDevice) {
    Populate({ScriptedDesktop(Mode(1024, 768, 60, D3DFMT_X8R8G8B8),
                              {ScriptedDirect3D::TypicalHal(), ScriptedDirect3D::TypicalReference()})});
    // With the second argument true only the reference device qualifies, and it gets software
    // vertex processing. With the first argument true the HAL is picked.
    ASSERT_TRUE(shell.PickWindowedChoice(false, true));
    EXPECT_EQ(shell.choice.windowedDevice->deviceType, D3DDEVTYPE_REF);
    EXPECT_EQ(shell.choice.windowedCombo->deviceType, D3DDEVTYPE_REF);
    EXPECT_EQ(shell.choice.windowedVertexProcessing, VertexProcessing::Software);
    ASSERT_TRUE(shell.PickWindowedChoice(true, false));
    EXPECT_EQ(shell.choice.windowedDevice->deviceType, D3DDEVTYPE_HAL);
}

TEST_F(AppShellChoiceTest, WithoutReferenceDeviceTheReferenceRequirementFindsNothing) {
    Populate({ScriptedDesktop(Mode(1024, 768, 60, D3DFMT_X8R8G8B8), {ScriptedDirect3D::TypicalHal()})});
    // With only a HAL present, the reference requirement fails for both the windowed and the
    // fullscreen pick.
    EXPECT_FALSE(shell.PickWindowedChoice(false, true));
    EXPECT_FALSE(shell.PickFullscreenChoice(false, true));
}

TEST_F(AppShellChoiceTest, CapsCallbackRejectingSoftwareLeavesOnlyHardwareDevices) {
    // Set before Populate, because the caps callback filters devices while the catalogue is built,
    // as the device count checked right after Populate shows.
    shell.rejectSoftwareVP = true;
    Populate({ScriptedDesktop(Mode(1024, 768, 60, D3DFMT_X8R8G8B8),
                              {ScriptedDirect3D::TypicalHal(), ScriptedDirect3D::TypicalReference()})});
    ASSERT_EQ(shell.catalog.adapters[0]->devices.size(), 1u) << "the reference device has no hardware T&L";
    ASSERT_EQ(shell.ChooseStartupSettings(), S_OK);
    EXPECT_EQ(shell.choice.windowedVertexProcessing, VertexProcessing::Hardware);
    // Only hardware vertex processing survives the callback on the HAL combo.
    EXPECT_EQ(shell.choice.windowedCombo->vertexProcessingKinds,
              std::vector<VertexProcessing>{VertexProcessing::Hardware});
    EXPECT_FALSE(shell.PickWindowedChoice(false, true));
}

TEST_F(AppShellChoiceTest, TheWindowedPickUsesThePrimaryDesktopFormat) {
    // The second adapter's desktop is in R5G6B5, the primary's in X8R8G8B8: the windowed pick
    // looks for the primary's format on every adapter.
    ScriptedDeviceType sixteen = ScriptedDirect3D::TypicalHal();
    // The second adapter offers only R5G6B5, so it cannot serve the primary's X8R8G8B8 windowed
    // format.
    sixteen.windowedPairs = {{D3DFMT_R5G6B5, D3DFMT_R5G6B5}};
    sixteen.fullscreenPairs = sixteen.windowedPairs;
    ScriptedAdapter second = ScriptedDesktop(Mode(1280, 1024, 60, D3DFMT_R5G6B5), {sixteen});
    second.description = "Second";
    Populate(
        {ScriptedDesktop(Mode(1024, 768, 60, D3DFMT_X8R8G8B8), {ScriptedDirect3D::TypicalHal()}), second});
    ASSERT_TRUE(shell.PickWindowedChoice(false, false));
    EXPECT_EQ(shell.choice.windowedAdapter->ordinal, 0u);
    ASSERT_TRUE(shell.PickFullscreenChoice(false, false));
    EXPECT_EQ(shell.choice.fullscreenAdapter->ordinal, 0u) << "the walk stops at the first perfect HAL combo";
}

// Runs against the real Direct3D 9 runtime and needs a HAL device on the machine. No clientRect is
// set. The windowed back buffer must match the desktop mode's format.
TEST(AppShellChoiceRealTest, FindsAWindowedChoiceOnThisMachine) {
    TestShell shell;
    shell.direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(shell.direct3d, nullptr);
    shell.catalog.direct3d = shell.direct3d;
    shell.catalog.capsCheck = CapsCheckCallback;
    shell.catalog.wantsDepthBuffer = true;
    ASSERT_EQ(shell.catalog.Populate(), S_OK);
    ASSERT_EQ(shell.ChooseStartupSettings(), S_OK);
    EXPECT_TRUE(shell.choice.isWindowed);
    ASSERT_NE(shell.choice.windowedCombo, nullptr);
    EXPECT_EQ(shell.choice.windowedCombo->deviceType, D3DDEVTYPE_HAL);
    EXPECT_EQ(shell.choice.windowedCombo->backBufferFormat, shell.choice.windowedMode.Format);
    EXPECT_EQ(shell.choice.windowedPresentInterval, D3DPRESENT_INTERVAL_DEFAULT);
}
