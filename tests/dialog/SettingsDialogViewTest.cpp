// The dialog's view driven by messages, without a device: keyboard and mouse reach the dialog's
// cascade as a user's actions would.
#include "TestShell.h"

#include "dialog/SettingsDialogView.h"

#include <gtest/gtest.h>

namespace {

// Bit 29 of lParam is set, as with Alt held, on the WM_SYSKEYDOWN messages only.
constexpr LPARAM AltBit = static_cast<LPARAM>(1) << 29;

class SettingsDialogViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ScriptedDeviceType hal = ScriptedDirect3D::TypicalHal();
        // The HAL type offers 2 samples with 3 quality levels and 4 samples with 1 level, so 2
        // samples has qualities 0 to 2.
        hal.multisamples = {{D3DMULTISAMPLE_2_SAMPLES, 3}, {D3DMULTISAMPLE_4_SAMPLES, 1}};
        // The scripted adapter has a 1024 by 768 desktop, and an 800 by 600 mode is added so the
        // fullscreen display-mode lists have more than one entry.
        ScriptedAdapter adapter = ScriptedDesktop({1024, 768, 60, D3DFMT_X8R8G8B8}, {hal});
        adapter.modes.push_back({800, 600, 60, D3DFMT_X8R8G8B8});
        machine = new ScriptedDirect3D({adapter});
        shell.direct3d = machine;
        shell.catalog.direct3d = machine;
        shell.catalog.wantsDepthBuffer = true;
        ASSERT_EQ(shell.catalog.Populate(), S_OK);
        ASSERT_EQ(shell.ChooseStartupSettings(), S_OK);
        // The dialog is built from the catalog and the startup choice, and no device is created.
        dialog = std::make_unique<SettingsDialog>(&shell.catalog, shell.choice);
        dialog->Open(nullptr);
        Frame(); // an auto-sized window is measured in its first frame and drawn from the second
        Frame();
    }

    // Each frame is laid out in a 700 by 575 client area at a 60th of a second; the bounds test
    // checks against these numbers.
    void Frame() { view.Frame(*dialog, 700.0f, 575.0f, 1.0f / 60.0f); }
    // A key press is a down message followed by an up message, with the Alt bit only on the down,
    // and then a frame so the view acts on it.
    void Key(int key, bool alt = false) {
        view.HandleInput(
            *dialog, {nullptr, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, static_cast<WPARAM>(key), alt ? AltBit : 0});
        view.HandleInput(*dialog, {nullptr, alt ? WM_SYSKEYUP : WM_KEYUP, static_cast<WPARAM>(key), 0});
        Frame();
    }
    /// A left click at the centre of a control as the last frame laid it out.
    void Click(int id) {
        const ImVec4 r = view.ControlRect(id);
        ASSERT_GT(r.z, r.x) << "control " << id << " was not drawn";
        const LPARAM at = MAKELPARAM(static_cast<int>((r.x + r.z) / 2), static_cast<int>((r.y + r.w) / 2));
        // Each of the hover, press and release messages gets a frame of its own, as real mouse
        // input would.
        for (UINT message : {WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP}) {
            view.HandleInput(*dialog, {nullptr, message, 0, at});
            Frame();
        }
    }
    std::string Selected(int id) const {
        const DialogControl* control = dialog->Control(id);
        // An empty string means nothing is selected.
        return control->selected < 0 ? ""
                                     : control->entries[static_cast<std::size_t>(control->selected)].text;
    }

    TestShell shell;
    ScriptedDirect3D* machine = nullptr;
    SettingsDialogView view;
    std::unique_ptr<SettingsDialog> dialog;
};

} // namespace

TEST_F(SettingsDialogViewTest, EveryControlIsLaidOutInsideTheClientArea) {
    for (const DialogControl& control : dialog->Controls()) {
        const ImVec4 r = view.ControlRect(control.id);
        EXPECT_GT(r.z, r.x) << control.label;
        EXPECT_GE(r.x, 0.0f) << control.label;
        EXPECT_GE(r.y, 0.0f) << control.label;
        EXPECT_LE(r.z, 700.0f) << control.label;
        EXPECT_LE(r.w, 575.0f) << control.label;
    }
    // The layout order is adapter above windowed, refresh rate above back-buffer format, and OK to
    // the left of Cancel.
    EXPECT_LT(view.ControlRect(IDC_ADAPTER).y, view.ControlRect(IDC_WINDOWED).y);
    EXPECT_LT(view.ControlRect(IDC_REFRESH_RATE).y, view.ControlRect(IDC_BACK_BUFFER_FORMAT).y);
    EXPECT_LT(view.ControlRect(IDOK).x, view.ControlRect(IDCANCEL).x);
    ASSERT_NE(view.DrawData(), nullptr);
    EXPECT_GT(view.DrawData()->TotalVtxCount, 0);
}

TEST_F(SettingsDialogViewTest, MnemonicArrowAndEnterPickAMultisampleTypeAndAccept) {
    // Alt+M focuses the multisample type combo.
    Key('M', true);
    EXPECT_EQ(view.FocusedControl(), IDC_MULTISAMPLE_TYPE);
    Key(VK_DOWN);
    EXPECT_EQ(Selected(IDC_MULTISAMPLE_TYPE), "D3DMULTISAMPLE_2_SAMPLES");
    // Two more Down presses past the last entry leave it selected.
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_EQ(Selected(IDC_MULTISAMPLE_TYPE), "D3DMULTISAMPLE_4_SAMPLES") << "the last entry holds";
    // Up returns to 2 samples, and then Alt+Q and Down pick quality 1 of its three levels.
    Key(VK_UP);
    Key('Q', true);
    Key(VK_DOWN);
    EXPECT_EQ(Selected(IDC_MULTISAMPLE_QUALITY), "1");
    EXPECT_EQ(dialog->Result(), SettingsDialog::Running);
    Key(VK_RETURN);
    EXPECT_EQ(dialog->Result(), IDOK);
    EXPECT_EQ(dialog->Choice().windowedMultisample, D3DMULTISAMPLE_2_SAMPLES);
    EXPECT_EQ(dialog->Choice().windowedMultisampleQuality, 1u);
}

TEST_F(SettingsDialogViewTest, TabSkipsDisabledControlsAndSpacePressesRadioButtons) {
    ASSERT_TRUE(dialog->Control(IDC_WINDOWED)->checked);
    EXPECT_EQ(view.FocusedControl(), IDC_ADAPTER);
    // Three Tabs from the adapter reach the fullscreen radio button, because the disabled controls
    // are skipped.
    Key(VK_TAB);
    Key(VK_TAB);
    Key(VK_TAB);
    EXPECT_EQ(view.FocusedControl(), IDC_FULLSCREEN);
    Key(VK_SPACE);
    EXPECT_FALSE(dialog->Choice().isWindowed);
    Key(VK_TAB);
    EXPECT_EQ(view.FocusedControl(), IDC_ADAPTER_FORMAT) << "enabled once fullscreen";
    Key('W', true);
    EXPECT_TRUE(dialog->Choice().isWindowed);
    EXPECT_EQ(view.FocusedControl(), IDC_WINDOWED);
    Key(VK_TAB);
    Key(VK_TAB);
    EXPECT_EQ(view.FocusedControl(), IDC_BACK_BUFFER_FORMAT) << "the three display-mode combos are disabled";
    // Shift is pressed and never released, so the next Tab moves focus backwards.
    view.HandleInput(*dialog, {nullptr, WM_KEYDOWN, VK_SHIFT, 0});
    Key(VK_TAB);
    EXPECT_EQ(view.FocusedControl(), IDC_FULLSCREEN);
}

TEST_F(SettingsDialogViewTest, EscapeCancels) {
    Key(VK_ESCAPE);
    EXPECT_EQ(dialog->Result(), IDCANCEL);
}

TEST_F(SettingsDialogViewTest, MouseChecksARadioButtonAndOpensAList) {
    Click(IDC_FULLSCREEN);
    EXPECT_FALSE(dialog->Choice().isWindowed);
    EXPECT_TRUE(dialog->Control(IDC_RESOLUTION)->enabled);

    Click(IDC_RESOLUTION);
    EXPECT_TRUE(view.ListOpen());
    // Esc with the list open only closes the list.
    Key(VK_ESCAPE);
    EXPECT_FALSE(view.ListOpen());
    EXPECT_EQ(dialog->Result(), SettingsDialog::Running) << "Esc first closes the list";

    Click(IDCANCEL);
    EXPECT_EQ(dialog->Result(), IDCANCEL);
}
