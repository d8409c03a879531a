// The settings dialog's cascade driven without any view, over scripted machines.
#include "TestShell.h"

#include "shell/SettingsDialog.h"

#include <gtest/gtest.h>

namespace {

using Texts = std::vector<std::string>;

// Display mode literal whose format defaults to X8R8G8B8, the format most modes in these tests
// use.
constexpr D3DDISPLAYMODE Mode(UINT width, UINT height, UINT rate, D3DFORMAT format = D3DFMT_X8R8G8B8) {
    return {width, height, rate, format};
}

/// A HAL device type with two multisample types: 2 samples with 3 quality levels (not with D24S8)
/// and 4 samples with one level; fullscreen also on an R5G6B5 display.
ScriptedDeviceType MultisamplingHal() {
    ScriptedDeviceType hal = ScriptedDirect3D::TypicalHal();
    hal.multisamples = {{D3DMULTISAMPLE_2_SAMPLES, 3}, {D3DMULTISAMPLE_4_SAMPLES, 1}};
    // Listing D24S8 here makes it conflict with both multisample types, so the dialog must hide
    // them whenever D24S8 is chosen.
    hal.depthFormatsWithoutMultisample = {D3DFMT_D24S8};
    // The extra pair makes R5G6B5 a second adapter format, offered only for fullscreen.
    hal.fullscreenPairs.push_back({D3DFMT_R5G6B5, D3DFMT_R5G6B5});
    return hal;
}

/// Two displays: the primary (1280 by 1024) offers only a reference device; the second
/// (desktop 1024 by 768 at 75 Hz) a multisampling HAL device with modes in two sizes and rates.
std::vector<ScriptedAdapter> TwoDisplays() {
    ScriptedAdapter primary;
    primary.description = "Primary display";
    primary.desktop = Mode(1280, 1024, 60);
    // Only the desktop mode is listed, so the primary display offers a single resolution.
    primary.modes = {primary.desktop};
    primary.deviceTypes = {ScriptedDirect3D::TypicalReference()};

    ScriptedAdapter second;
    second.description = "Second display";
    second.desktop = Mode(1024, 768, 75);
    // Three sizes, two rates at 1024 by 768, and one R5G6B5 mode at 800 by 600 that serves the
    // second adapter format.
    second.modes = {Mode(1024, 768, 60), Mode(1024, 768, 75), Mode(640, 480, 60), Mode(800, 600, 60),
                    Mode(800, 600, 60, D3DFMT_R5G6B5)};
    second.deviceTypes = {MultisamplingHal()};
    return {primary, second};
}

class SettingsDialogTest : public ::testing::Test {
protected:
    /// Enumerates the machine into the shell's catalogue and picks both halves of its choice.
    void Build(std::vector<ScriptedAdapter> adapters, bool wantsDepthBuffer = true) {
        // The shell and its catalogue both read this one machine.
        machine = new ScriptedDirect3D(std::move(adapters));
        shell.direct3d = machine;
        shell.catalog.direct3d = machine;
        shell.catalog.wantsDepthBuffer = wantsDepthBuffer;
        ASSERT_EQ(shell.catalog.Populate(), S_OK);
        // Both halves of the startup choice are picked from the catalogue that was just populated.
        ASSERT_EQ(shell.ChooseStartupSettings(), S_OK);
    }

    static std::string Selected(const SettingsDialog& dialog, int id) {
        const DialogControl* control = dialog.Control(id);
        // A missing control and a negative selection index both read as "(none)", so checks can
        // compare plain text.
        if (!control || control->selected < 0)
            return "(none)";
        return control->entries[static_cast<std::size_t>(control->selected)].text;
    }
    static Texts Entries(const SettingsDialog& dialog, int id) {
        Texts texts;
        for (const ComboEntry& entry : dialog.Control(id)->entries)
            texts.push_back(entry.text);
        return texts;
    }
    // Returns the position of the first entry with exactly this text, or -1.
    static int IndexOf(const SettingsDialog& dialog, int id, const std::string& text) {
        const Texts texts = Entries(dialog, id);
        const auto at = std::find(texts.begin(), texts.end(), text);
        return at == texts.end() ? -1 : static_cast<int>(at - texts.begin());
    }
    // Selects by visible text as a user would. If the text is not offered, the failed assertion
    // returns from this helper without selecting, and the test carries on.
    static void Pick(SettingsDialog& dialog, int id, const std::string& text) {
        const int index = IndexOf(dialog, id, text);
        ASSERT_GE(index, 0) << text << " is not offered by " << id;
        dialog.UserSelect(id, index);
    }

    TestShell shell;
    ScriptedDirect3D* machine = nullptr; ///< owned by the shell
};

// The Current accessors follow isWindowed, so each copy is forced into both modes in turn. This
// way both halves of the choice are compared, not only the active one.
void ExpectSameChoice(const DeviceChoice& a, const DeviceChoice& b) {
    EXPECT_EQ(a.isWindowed, b.isWindowed);
    for (bool windowed : {true, false}) {
        DeviceChoice x = a;
        DeviceChoice y = b;
        x.isWindowed = y.isWindowed = windowed;
        SCOPED_TRACE(windowed ? "windowed half" : "fullscreen half");
        EXPECT_EQ(x.CurrentAdapter(), y.CurrentAdapter());
        EXPECT_EQ(x.CurrentDevice(), y.CurrentDevice());
        EXPECT_EQ(x.CurrentCombo(), y.CurrentCombo());
        const D3DDISPLAYMODE mx = x.CurrentDisplayMode();
        const D3DDISPLAYMODE my = y.CurrentDisplayMode();
        EXPECT_EQ(mx.Width, my.Width);
        EXPECT_EQ(mx.Height, my.Height);
        EXPECT_EQ(mx.RefreshRate, my.RefreshRate);
        EXPECT_EQ(mx.Format, my.Format);
        EXPECT_EQ(x.CurrentDepthFormat(), y.CurrentDepthFormat());
        EXPECT_EQ(x.CurrentMultisample(), y.CurrentMultisample());
        EXPECT_EQ(x.CurrentMultisampleQuality(), y.CurrentMultisampleQuality());
        EXPECT_EQ(x.CurrentVertexProcessing(), y.CurrentVertexProcessing());
        EXPECT_EQ(x.CurrentPresentInterval(), y.CurrentPresentInterval());
    }
    // The windowed size has no accessor per half, so it is compared once, directly.
    EXPECT_EQ(a.windowedWidth, b.windowedWidth);
    EXPECT_EQ(a.windowedHeight, b.windowedHeight);
}

} // namespace

// Each name function maps the values in its table to the constant's name and anything else to a
// fixed "Unknown" text.
TEST(SettingsDialogNamesTest, NameTables) {
    using Row = std::pair<std::string, std::string>;
    const std::vector<Row> rows = {
        {DeviceTypeName(D3DDEVTYPE_HAL), "D3DDEVTYPE_HAL"},
        {DeviceTypeName(D3DDEVTYPE_REF), "D3DDEVTYPE_REF"},
        {DeviceTypeName(D3DDEVTYPE_SW), "D3DDEVTYPE_SW"},
        {DeviceTypeName(D3DDEVTYPE_NULLREF), "Unknown devType"},
        {MultisampleName(D3DMULTISAMPLE_NONE), "D3DMULTISAMPLE_NONE"},
        {MultisampleName(D3DMULTISAMPLE_NONMASKABLE), "D3DMULTISAMPLE_NONMASKABLE"},
        {MultisampleName(D3DMULTISAMPLE_2_SAMPLES), "D3DMULTISAMPLE_2_SAMPLES"},
        {MultisampleName(D3DMULTISAMPLE_16_SAMPLES), "D3DMULTISAMPLE_16_SAMPLES"},
        {MultisampleName(static_cast<D3DMULTISAMPLE_TYPE>(17)), "Unknown Multisample Type"},
        {VertexProcessingName(VertexProcessing::Software), "SOFTWARE_VP"},
        {VertexProcessingName(VertexProcessing::Mixed), "MIXED_VP"},
        {VertexProcessingName(VertexProcessing::Hardware), "HARDWARE_VP"},
        {VertexProcessingName(VertexProcessing::PureHardware), "PURE_HARDWARE_VP"},
        {VertexProcessingName(static_cast<VertexProcessing>(9)), "Unknown VertexProcessingType"},
        {PresentIntervalName(D3DPRESENT_INTERVAL_DEFAULT), "D3DPRESENT_INTERVAL_DEFAULT"},
        {PresentIntervalName(D3DPRESENT_INTERVAL_ONE), "D3DPRESENT_INTERVAL_ONE"},
        {PresentIntervalName(D3DPRESENT_INTERVAL_TWO), "D3DPRESENT_INTERVAL_TWO"},
        {PresentIntervalName(D3DPRESENT_INTERVAL_THREE), "D3DPRESENT_INTERVAL_THREE"},
        {PresentIntervalName(D3DPRESENT_INTERVAL_FOUR), "D3DPRESENT_INTERVAL_FOUR"},
        {PresentIntervalName(D3DPRESENT_INTERVAL_IMMEDIATE), "D3DPRESENT_INTERVAL_IMMEDIATE"},
        {PresentIntervalName(3), "Unknown PresentInterval"},
    };
    for (const auto& [name, expected] : rows)
        EXPECT_EQ(name, expected);
}

// Construction alone builds every control, so the layout can be read without calling Open.
TEST_F(SettingsDialogTest, ControlsOfTheResourceWithLabelsAndGroups) {
    Build(TwoDisplays());
    SettingsDialog dialog(&shell.catalog, shell.choice);
    EXPECT_STREQ(SettingsDialog::Caption, "Direct3D Settings");
    std::vector<std::tuple<int, std::string, std::string>> layout;
    for (const DialogControl& control : dialog.Controls())
        layout.emplace_back(control.id, control.label, control.group);
    using Row = std::tuple<int, std::string, std::string>;
    // Controls come in dialog order, grouped by box rather than sorted by id. The two buttons
    // belong to no group.
    EXPECT_EQ(layout, (std::vector<Row>{
                          {1002, "Display &Adapter:", "Adapter and device"},
                          {1000, "Render &Device:", "Adapter and device"},
                          {1016, "&Windowed", "Display mode settings"},
                          {1018, "&Fullscreen", "Display mode settings"},
                          {1003, "Adapter F&ormat:", "Display mode settings"},
                          {1004, "&Resolution:", "Display mode settings"},
                          {1006, "R&efresh Rate:", "Display mode settings"},
                          {1007, "&Back Buffer Format:", "Device settings"},
                          {1008, "De&pth/Stencil Buffer Format:", "Device settings"},
                          {1005, "&Multisample Type:", "Device settings"},
                          {1011, "Multisample &Quality:", "Device settings"},
                          {1009, "&Vertex Processing:", "Device settings"},
                          {1010, "Present &Interval:", "Device settings"},
                          {IDOK, "OK", ""},
                          {IDCANCEL, "Cancel", ""},
                      }));
    EXPECT_EQ(dialog.Control(IDOK)->kind, ControlKind::DefaultPushButton);
    // Constructing the dialog registers it as activeSettingsDialog.
    EXPECT_EQ(activeSettingsDialog, &dialog);
}

TEST_F(SettingsDialogTest, OpeningShowsTheCurrentChoiceSelected) {
    Build(TwoDisplays());
    shell.choice.isWindowed = false;
    const DeviceChoice before = shell.choice;
    // The startup fullscreen mode took the 75 Hz rate of the second display's desktop, and the
    // refresh rate combo must show it selected.
    ASSERT_EQ(before.fullscreenMode.RefreshRate, 75u);
    SettingsDialog dialog(&shell.catalog, shell.choice);
    dialog.Open(nullptr);

    EXPECT_EQ(Entries(dialog, IDC_ADAPTER), (Texts{"Primary display", "Second display"}));
    // The selections mirror the startup choice, the HAL device of the second display.
    EXPECT_EQ(Selected(dialog, IDC_ADAPTER), "Second display");
    EXPECT_EQ(Selected(dialog, IDC_DEVICE), "D3DDEVTYPE_HAL");
    EXPECT_TRUE(dialog.Control(IDC_FULLSCREEN)->checked);
    EXPECT_FALSE(dialog.Control(IDC_WINDOWED)->checked);
    EXPECT_TRUE(dialog.Control(IDC_WINDOWED)->enabled);
    // R5G6B5 is offered because MultisamplingHal adds a fullscreen R5G6B5 pair.
    EXPECT_EQ(Entries(dialog, IDC_ADAPTER_FORMAT), (Texts{"D3DFMT_X8R8G8B8", "D3DFMT_R5G6B5"}));
    EXPECT_EQ(Selected(dialog, IDC_ADAPTER_FORMAT), "D3DFMT_X8R8G8B8");
    // Resolutions are the distinct sizes of the selected adapter format in ascending order, so the
    // R5G6B5 mode at 800 by 600 adds no entry here.
    EXPECT_EQ(Entries(dialog, IDC_RESOLUTION), (Texts{"640 by 480", "800 by 600", "1024 by 768"}));
    EXPECT_EQ(Selected(dialog, IDC_RESOLUTION), "1024 by 768");
    EXPECT_EQ(Entries(dialog, IDC_REFRESH_RATE), (Texts{"60 Hz", "75 Hz"}));
    EXPECT_EQ(Selected(dialog, IDC_REFRESH_RATE), "75 Hz");
    EXPECT_EQ(Entries(dialog, IDC_BACK_BUFFER_FORMAT), (Texts{"D3DFMT_A8R8G8B8", "D3DFMT_X8R8G8B8"}));
    EXPECT_EQ(Selected(dialog, IDC_BACK_BUFFER_FORMAT), "D3DFMT_X8R8G8B8");
    EXPECT_EQ(Entries(dialog, IDC_DEPTH_STENCIL_FORMAT), (Texts{"D3DFMT_D16", "D3DFMT_D24S8"}));
    EXPECT_EQ(Selected(dialog, IDC_DEPTH_STENCIL_FORMAT), "D3DFMT_D16");
    EXPECT_EQ(Selected(dialog, IDC_MULTISAMPLE_TYPE), "D3DMULTISAMPLE_NONE");
    // NONE has a quality count of one, so its single level is listed as 0. Levels run from 0 to
    // the count minus one.
    EXPECT_EQ(Entries(dialog, IDC_MULTISAMPLE_QUALITY), (Texts{"0"}));
    EXPECT_EQ(Entries(dialog, IDC_VERTEX_PROCESSING), (Texts{"HARDWARE_VP", "SOFTWARE_VP"}));
    EXPECT_EQ(Selected(dialog, IDC_VERTEX_PROCESSING), "HARDWARE_VP");
    EXPECT_EQ(
        Entries(dialog, IDC_PRESENT_INTERVAL),
        (Texts{"D3DPRESENT_INTERVAL_IMMEDIATE", "D3DPRESENT_INTERVAL_DEFAULT", "D3DPRESENT_INTERVAL_ONE"}));
    EXPECT_EQ(Selected(dialog, IDC_PRESENT_INTERVAL), "D3DPRESENT_INTERVAL_DEFAULT");
    for (const DialogControl& control : dialog.Controls())
        EXPECT_TRUE(control.enabled) << control.label;
    // The dialog keeps running until OK or Cancel is clicked, and opening it must not alter the
    // choice.
    EXPECT_EQ(dialog.Result(), SettingsDialog::Running);
    ExpectSameChoice(dialog.Choice(), before);
}

TEST_F(SettingsDialogTest, WindowedDisablesTheModeCombosAndShowsTheDesktopMode) {
    Build(TwoDisplays());
    shell.choice.isWindowed = false;
    SettingsDialog dialog(&shell.catalog, shell.choice);
    dialog.Open(nullptr);

    // Switching to windowed disables the three mode combos. It refills them with the windowed
    // half's single stored mode instead of the fullscreen list.
    dialog.UserClick(IDC_WINDOWED);
    EXPECT_TRUE(dialog.Control(IDC_WINDOWED)->checked);
    EXPECT_FALSE(dialog.Control(IDC_FULLSCREEN)->checked);
    EXPECT_TRUE(dialog.Choice().isWindowed);
    for (int id : {IDC_ADAPTER_FORMAT, IDC_RESOLUTION, IDC_REFRESH_RATE})
        EXPECT_FALSE(dialog.Control(id)->enabled) << id;
    EXPECT_EQ(Entries(dialog, IDC_ADAPTER_FORMAT), (Texts{"D3DFMT_X8R8G8B8"}));
    EXPECT_EQ(Entries(dialog, IDC_RESOLUTION), (Texts{"1280 by 1024"})) << "the primary display's desktop";
    EXPECT_EQ(Entries(dialog, IDC_REFRESH_RATE), (Texts{"60 Hz"}));
    EXPECT_EQ(Selected(dialog, IDC_RESOLUTION), "1280 by 1024");
    EXPECT_TRUE(dialog.Choice().windowedCombo->isWindowedCombo);
    // The windowed half still points at the HAL device of the second display, even though the
    // listed mode is the primary display's desktop.
    EXPECT_EQ(dialog.Choice().windowedDevice, shell.catalog.adapters[1]->devices[0].get());

    dialog.UserSelect(IDC_RESOLUTION, 0);
    EXPECT_EQ(dialog.Choice().windowedMode.Width, 1280u) << "a disabled combo ignores the user";

    dialog.UserClick(IDC_FULLSCREEN);
    EXPECT_FALSE(dialog.Choice().isWindowed);
    EXPECT_TRUE(dialog.Control(IDC_RESOLUTION)->enabled);
    // Returning to fullscreen re-enables the combos and restores the fullscreen half's own
    // resolution.
    EXPECT_EQ(Selected(dialog, IDC_RESOLUTION), "1024 by 768");
}

TEST_F(SettingsDialogTest, ADeviceWithOnlyFullscreenCombinationsChecksFullscreen) {
    ScriptedDeviceType hal = ScriptedDirect3D::TypicalHal();
    // Without windowed pairs, the HAL device can only run fullscreen.
    hal.windowedPairs.clear();
    ScriptedAdapter adapter =
        ScriptedDesktop(Mode(1024, 768, 60), {hal, ScriptedDirect3D::TypicalReference()});
    Build({adapter});
    ASSERT_TRUE(shell.choice.isWindowed) << "windowed on the reference device";
    SettingsDialog dialog(&shell.catalog, shell.choice);
    dialog.Open(nullptr);
    EXPECT_EQ(Selected(dialog, IDC_DEVICE), "D3DDEVTYPE_REF");
    EXPECT_TRUE(dialog.Control(IDC_WINDOWED)->checked);

    // Choosing a device with only fullscreen combinations disables and clears the Windowed radio
    // button. The choice moves to its fullscreen half, on that device.
    Pick(dialog, IDC_DEVICE, "D3DDEVTYPE_HAL");
    EXPECT_FALSE(dialog.Control(IDC_WINDOWED)->enabled);
    EXPECT_FALSE(dialog.Control(IDC_WINDOWED)->checked);
    EXPECT_TRUE(dialog.Control(IDC_FULLSCREEN)->checked);
    EXPECT_FALSE(dialog.Choice().isWindowed);
    EXPECT_EQ(dialog.Choice().fullscreenDevice->deviceType, D3DDEVTYPE_HAL);
    EXPECT_EQ(dialog.Choice().fullscreenCombo->deviceType, D3DDEVTYPE_HAL);

    dialog.UserClick(IDC_WINDOWED);
    EXPECT_FALSE(dialog.Choice().isWindowed) << "a disabled radio button ignores the user";
}

TEST_F(SettingsDialogTest, ADeviceWithOnlyWindowedCombinationsChecksWindowed) {
    ScriptedDeviceType reference = ScriptedDirect3D::TypicalReference();
    // Without fullscreen pairs, the reference device can only run windowed.
    reference.fullscreenPairs.clear();
    Build({ScriptedDesktop(Mode(1024, 768, 60), {ScriptedDirect3D::TypicalHal(), reference})});
    shell.choice.isWindowed = false;
    SettingsDialog dialog(&shell.catalog, shell.choice);
    dialog.Open(nullptr);

    // Picking it disables Fullscreen and switches the choice to windowed, even though fullscreen
    // was active.
    Pick(dialog, IDC_DEVICE, "D3DDEVTYPE_REF");
    EXPECT_FALSE(dialog.Control(IDC_FULLSCREEN)->enabled);
    EXPECT_TRUE(dialog.Control(IDC_WINDOWED)->checked);
    EXPECT_TRUE(dialog.Choice().isWindowed);
    ASSERT_NE(dialog.Choice().windowedCombo, nullptr);
    EXPECT_EQ(dialog.Choice().windowedCombo->deviceType, D3DDEVTYPE_REF);
    // The new windowed combination's back buffer format is shown selected.
    EXPECT_EQ(Selected(dialog, IDC_BACK_BUFFER_FORMAT), "D3DFMT_X8R8G8B8");
}

TEST_F(SettingsDialogTest, ConflictingDepthFormatHidesTheMultisampleTypeAndQualityLevelsAreListed) {
    Build(TwoDisplays());
    SettingsDialog dialog(&shell.catalog, shell.choice);
    dialog.Open(nullptr);
    // The selected depth format D16 has no conflict, so all three types are offered.
    EXPECT_EQ(Entries(dialog, IDC_MULTISAMPLE_TYPE),
              (Texts{"D3DMULTISAMPLE_NONE", "D3DMULTISAMPLE_2_SAMPLES", "D3DMULTISAMPLE_4_SAMPLES"}));

    Pick(dialog, IDC_MULTISAMPLE_TYPE, "D3DMULTISAMPLE_2_SAMPLES");
    // Three quality levels give the entries 0 to 2, and the first one is selected.
    EXPECT_EQ(Entries(dialog, IDC_MULTISAMPLE_QUALITY), (Texts{"0", "1", "2"}));
    EXPECT_EQ(Selected(dialog, IDC_MULTISAMPLE_QUALITY), "0");
    dialog.UserSelect(IDC_MULTISAMPLE_QUALITY, 2);
    EXPECT_EQ(dialog.Choice().windowedMultisample, D3DMULTISAMPLE_2_SAMPLES);
    EXPECT_EQ(dialog.Choice().windowedMultisampleQuality, 2u);

    // D24S8 conflicts with both multisample types, so only NONE is left, and the choice falls back
    // to NONE with quality 0.
    Pick(dialog, IDC_DEPTH_STENCIL_FORMAT, "D3DFMT_D24S8");
    EXPECT_EQ(Entries(dialog, IDC_MULTISAMPLE_TYPE), (Texts{"D3DMULTISAMPLE_NONE"}));
    EXPECT_EQ(dialog.Choice().windowedDepthFormat, D3DFMT_D24S8);
    EXPECT_EQ(dialog.Choice().windowedMultisample, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(dialog.Choice().windowedMultisampleQuality, 0u);
}

TEST_F(SettingsDialogTest, FullscreenResolutionRefreshAndDeviceSettingsReachTheChoice) {
    Build(TwoDisplays());
    shell.choice.isWindowed = false;
    SettingsDialog dialog(&shell.catalog, shell.choice);
    dialog.Open(nullptr);

    // At 800 by 600 only the 60 Hz mode exists.
    Pick(dialog, IDC_RESOLUTION, "800 by 600");
    EXPECT_EQ(Entries(dialog, IDC_REFRESH_RATE), (Texts{"60 Hz"}));
    // Under R5G6B5 only the single 800 by 600 mode and the matching R5G6B5 back buffer exist, and
    // the fullscreen combination switches with them.
    Pick(dialog, IDC_ADAPTER_FORMAT, "D3DFMT_R5G6B5");
    EXPECT_EQ(Entries(dialog, IDC_RESOLUTION), (Texts{"800 by 600"}));
    EXPECT_EQ(Entries(dialog, IDC_BACK_BUFFER_FORMAT), (Texts{"D3DFMT_R5G6B5"}));
    EXPECT_EQ(dialog.Choice().fullscreenCombo->adapterFormat, D3DFMT_R5G6B5);
    // Going back to X8R8G8B8 keeps 800 by 600 at 60 Hz, as the final choice shows.
    Pick(dialog, IDC_ADAPTER_FORMAT, "D3DFMT_X8R8G8B8");
    Pick(dialog, IDC_BACK_BUFFER_FORMAT, "D3DFMT_A8R8G8B8");
    Pick(dialog, IDC_VERTEX_PROCESSING, "SOFTWARE_VP");
    Pick(dialog, IDC_PRESENT_INTERVAL, "D3DPRESENT_INTERVAL_ONE");
    // OK ends the dialog, and its choice then holds every selection made along the way.
    dialog.UserClick(IDOK);

    EXPECT_EQ(dialog.Result(), IDOK);
    const DeviceChoice& chosen = dialog.Choice();
    EXPECT_FALSE(chosen.isWindowed);
    EXPECT_EQ(chosen.fullscreenMode.Width, 800u);
    EXPECT_EQ(chosen.fullscreenMode.Height, 600u);
    EXPECT_EQ(chosen.fullscreenMode.RefreshRate, 60u);
    EXPECT_EQ(chosen.fullscreenMode.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(chosen.fullscreenCombo->backBufferFormat, D3DFMT_A8R8G8B8);
    EXPECT_FALSE(chosen.fullscreenCombo->isWindowedCombo);
    EXPECT_EQ(chosen.fullscreenVertexProcessing, VertexProcessing::Software);
    EXPECT_EQ(chosen.fullscreenPresentInterval, D3DPRESENT_INTERVAL_ONE);
}

TEST_F(SettingsDialogTest, CancelAfterChangesLeavesTheChoiceUntouched) {
    Build(TwoDisplays());
    // This snapshot is compared with shell.choice after Cancel to show that the dialog's changes
    // did not reach it.
    const DeviceChoice before = shell.choice;
    SettingsDialog dialog(&shell.catalog, shell.choice);
    dialog.Open(nullptr);
    Pick(dialog, IDC_MULTISAMPLE_TYPE, "D3DMULTISAMPLE_4_SAMPLES");
    dialog.UserClick(IDC_FULLSCREEN);
    dialog.UserClick(IDCANCEL);
    // Clicks after the dialog has ended change nothing.
    dialog.UserClick(IDOK);
    EXPECT_EQ(dialog.Result(), IDCANCEL) << "the first ending counts";
    ExpectSameChoice(shell.choice, before);
}

TEST_F(SettingsDialogTest, WithoutADepthBufferTheDepthComboSaysNotUsedOnce) {
    Build(TwoDisplays(), false);
    SettingsDialog dialog(&shell.catalog, shell.choice);
    dialog.Open(nullptr);
    // With no depth buffer wanted, the combo holds a single disabled placeholder entry.
    EXPECT_EQ(Entries(dialog, IDC_DEPTH_STENCIL_FORMAT), (Texts{"(not used)"}));
    EXPECT_FALSE(dialog.Control(IDC_DEPTH_STENCIL_FORMAT)->enabled);
    Pick(dialog, IDC_BACK_BUFFER_FORMAT, "D3DFMT_A8R8G8B8");
    Pick(dialog, IDC_BACK_BUFFER_FORMAT, "D3DFMT_X8R8G8B8");
    // Refilling the combo after back buffer changes must not add a second placeholder.
    EXPECT_EQ(Entries(dialog, IDC_DEPTH_STENCIL_FORMAT), (Texts{"(not used)"}));
    EXPECT_EQ(Entries(dialog, IDC_MULTISAMPLE_TYPE).size(), 3u) << "no depth format, no conflict";
}

TEST_F(SettingsDialogTest, ComboHelpers) {
    Build(TwoDisplays());
    SettingsDialog dialog(&shell.catalog, shell.choice);
    const std::string longText(200, 'x');
    // Each entry pairs a text with a data value, and values need not be unique.
    dialog.AddEntry(IDC_RESOLUTION, "a", 7);
    dialog.AddEntry(IDC_RESOLUTION, longText.c_str(), 8);
    dialog.AddEntry(IDC_RESOLUTION, "b", 7);
    EXPECT_EQ(dialog.EntryCount(IDC_RESOLUTION), 3);
    EXPECT_FALSE(dialog.HasSelection(IDC_RESOLUTION));
    // SelectedData reads 0 when nothing is selected.
    EXPECT_EQ(dialog.SelectedData(IDC_RESOLUTION), 0u);
    EXPECT_TRUE(dialog.HasText(IDC_RESOLUTION, "a"));
    EXPECT_FALSE(dialog.HasText(IDC_RESOLUTION, "A"));
    EXPECT_FALSE(dialog.HasText(IDC_RESOLUTION, longText.c_str()))
        << "texts of 200 characters are not compared";
    // A value that no entry carries leaves the combo without a selection.
    dialog.SelectByData(IDC_RESOLUTION, 9);
    EXPECT_FALSE(dialog.HasSelection(IDC_RESOLUTION));
    dialog.SelectByData(IDC_RESOLUTION, 7);
    EXPECT_EQ(dialog.Control(IDC_RESOLUTION)->selected, 0) << "the first entry carrying the value";
    dialog.SelectAt(IDC_RESOLUTION, 1);
    EXPECT_EQ(dialog.SelectedData(IDC_RESOLUTION), 8u);
    // Index 3 is past the three entries, so the selection stays at index 1.
    dialog.SelectAt(IDC_RESOLUTION, 3);
    EXPECT_EQ(dialog.SelectedData(IDC_RESOLUTION), 8u) << "out of range: unchanged";
    dialog.ClearEntries(IDC_RESOLUTION);
    EXPECT_EQ(dialog.EntryCount(IDC_RESOLUTION), 0);
    EXPECT_FALSE(dialog.HasSelection(IDC_RESOLUTION));
    // An id with no control counts as having zero entries.
    EXPECT_EQ(dialog.EntryCount(4711), 0);
}
