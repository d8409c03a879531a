/*
 * Edits a copy of the settings taken by Open, one page at a time, and reports through *changed
 * that a value changed this frame. The page buttons switch pages. Each page writes straight into
 * edited, the controls page through ControlsPage. The two name fields are char buffers filled by
 * Open and copied back into the strings only while they are not empty.
 */
#include "game/menus/OptionsScreen.h"

#include "game/menus/LevelChoice.h"
#include "game/menus/MenuStyle.h"

#include <cstdio>

namespace {

// Index i names the Page of value i; Draw compares and casts between the two.
constexpr const char* kPageNames[] = {"Display", "Audio", "Controls", "Play"};

/// A name field of 1 to 32 bytes: an emptied field keeps *name as it was.
bool NameRow(const char* label, const char* id, char (&field)[33], std::string* name) {
    menu_style::RowLabel(label, menu_style::kLabelWidth);
    ImGui::SetNextItemWidth(menu_style::kControlWidth);
    // InputText returns true on an edit. An edit that empties the field returns false here, so the
    // last non-empty name stays in *name.
    if (!ImGui::InputText(id, field, sizeof field) || field[0] == '\0')
        return false;
    *name = field;
    return true;
}

} // namespace

void OptionsScreen::Open(const Settings& settings) {
    edited = settings;
    page = Page::Display;
    firstFrame = true;
    controlsPage.Open();
    // Names longer than 32 bytes are cut to fit the 33-byte buffer with its terminator.
    std::snprintf(redName, sizeof redName, "%s", edited.play.redName.c_str());
    std::snprintf(blueName, sizeof blueName, "%s", edited.play.blueName.c_str());
}

MenuAction OptionsScreen::Draw(ImFont* titleFont, bool* changed) {
    *changed = false;
    menu_style::BeginPanel("##settings", "SETTINGS", titleFont, firstFrame);
    const float pageWidth =
        (menu_style::kLabelWidth + menu_style::kControlWidth - 3.0f * ImGui::GetStyle().ItemSpacing.x) / 4.0f;
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            ImGui::SameLine();
        if (menu_style::Option(kPageNames[i], static_cast<int>(page) == i, pageWidth))
            page = static_cast<Page>(i);
        // On the first frame the Display button gets the keyboard and gamepad focus.
        if (firstFrame && i == 0)
            ImGui::SetItemDefaultFocus();
    }
    // Cleared after the page buttons, so BeginPanel's focus and the default focus act on one frame
    // only.
    firstFrame = false;
    ImGui::Separator();

    bool deviceDialog = false;
    switch (page) {
    case Page::Display:
        *changed = DrawDisplay(&deviceDialog);
        break;
    case Page::Audio:
        *changed = DrawAudio();
        break;
    case Page::Controls:
        *changed = controlsPage.Draw(edited.controls, menu_style::kLabelWidth);
        break;
    case Page::Play:
        *changed = DrawPlay();
        break;
    }
    ImGui::Separator();
    const bool back = menu_style::Button("Back");
    menu_style::EndPanel();
    // When both are pressed in one frame, the device dialog wins over Back.
    if (deviceDialog)
        return MenuAction::DeviceDialog;
    return back ? MenuAction::Back : MenuAction::None;
}

bool OptionsScreen::DrawDisplay(bool* deviceDialog) {
    bool changed = false;
    DisplaySettings& display = edited.display;
    menu_style::RowLabel("Full screen", menu_style::kLabelWidth);
    changed |= menu_style::Checkbox("##fullscreen", &display.fullscreen);
    menu_style::RowLabel("Frame rate cap", menu_style::kLabelWidth);
    ImGui::SetNextItemWidth(menu_style::kControlWidth);
    changed |=
        ImGui::SliderInt("##fpscap", &display.fpsCap, 0, 240,
                         display.fpsCap == 0 ? "display's pace" : "%d fps", ImGuiSliderFlags_AlwaysClamp);
    menu_style::RowLabel("Device", menu_style::kLabelWidth);
    *deviceDialog = ImGui::Button("Device settings (F2)...", ImVec2(menu_style::kControlWidth, 0.0f));
    menu_style::Note("Adapter, resolution, multisampling and vertical sync are chosen in the device "
                     "settings and kept for the next start.");
    return changed;
}

bool OptionsScreen::DrawAudio() {
    bool changed = false;
    AudioSettings& audio = edited.audio;
    menu_style::RowLabel("Music volume", menu_style::kLabelWidth);
    ImGui::SetNextItemWidth(menu_style::kControlWidth);
    changed |= ImGui::SliderInt("##music", &audio.musicVolume, 0, 100, "%d %%", ImGuiSliderFlags_AlwaysClamp);
    menu_style::RowLabel("Effects volume", menu_style::kLabelWidth);
    ImGui::SetNextItemWidth(menu_style::kControlWidth);
    changed |=
        ImGui::SliderInt("##effects", &audio.effectsVolume, 0, 100, "%d %%", ImGuiSliderFlags_AlwaysClamp);
    menu_style::RowLabel("Mute", menu_style::kLabelWidth);
    changed |= menu_style::Checkbox("##mute", &audio.mute);
    return changed;
}

bool OptionsScreen::DrawPlay() {
    bool changed = false;
    PlaySettings& play = edited.play;
    menu_style::RowLabel("Shot preview at start", menu_style::kLabelWidth);
    changed |= menu_style::Checkbox("##preview", &play.shotPreview);
    menu_style::RowLabel("Computer level", menu_style::kLabelWidth);
    // Three buttons and two gaps fill kControlWidth: (290 - 24) / 3, about 88.7 pixels each.
    const float optionWidth = (menu_style::kControlWidth - 2.0f * ImGui::GetStyle().ItemSpacing.x) / 3.0f;
    // A setting outside 1 to 3 shows Normal as chosen and is not rewritten until a button is
    // pressed.
    const int shown = LevelChoiceIndex(play.computerLevel);
    for (int i = 0; i < static_cast<int>(kLevelChoices.size()); ++i) {
        if (i > 0)
            ImGui::SameLine();
        if (menu_style::Option(kLevelChoices[static_cast<std::size_t>(i)].name, shown == i, optionWidth)) {
            // Button i stores level i + 1 (1 easy to 3 hard) and counts as a change even when it
            // was already chosen.
            play.computerLevel = i + 1;
            changed = true;
        }
    }
    changed |= NameRow("RED's name", "##redname", redName, &play.redName);
    changed |= NameRow("BLUE's name", "##bluename", blueName, &play.blueName);
    menu_style::Note("The names show on the turn line and the winner's banner.");
    return changed;
}
