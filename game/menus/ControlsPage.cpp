/*
 * Builds the controls page: the mouse sensitivity and orbit rows edit controls in place, then a
 * KeyBindingPanel shows the keys. The panel is made on the first Draw after Open, from the edited
 * keys, with no apply callback.
 */
#include "game/menus/ControlsPage.h"

#include "game/menus/MenuStyle.h"

#include <imgui.h>

#include <string>
#include <vector>

bool ControlsPage::Draw(ControlSettings& controls, float controlLeft) {
    bool changed = false;
    menu_style::RowLabel("Mouse sensitivity", controlLeft);
    ImGui::SetNextItemWidth(menu_style::kControlWidth);
    changed |= ImGui::SliderFloat("##sensitivity", &controls.mouseSensitivity, 0.1f, 10.0f, "%.2f",
                                  ImGuiSliderFlags_Logarithmic | ImGuiSliderFlags_AlwaysClamp);
    menu_style::RowLabel("Invert orbit", controlLeft);
    changed |= menu_style::Checkbox("##invert", &controls.invertOrbit);
    menu_style::Note("Hold the right mouse button and drag to orbit the camera around the stone.");
    if (!keys) {
        std::vector<std::string> ignored; // the file's keys were checked and reported at start
        keys.emplace(KeyBindings::FromSettings(controls, {}, &ignored), nullptr);
    }
    ImGui::Spacing();
    keys->Draw();
    // Storing into a copy and comparing only the keys reports a rebind or Defaults as a change in
    // the frame it happens. The mouse values stay as edited above.
    ControlSettings bound = controls;
    keys->Bindings().Store(&bound);
    if (bound.keys != controls.keys) {
        controls.keys = bound.keys;
        changed = true;
    }
    return changed;
}
