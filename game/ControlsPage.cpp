/*
 * Builds the mouse rows of the controls page and ORs each widget's edited flag into one result.
 */
#include "game/ControlsPage.h"

#include "game/MenuStyle.h"

#include <imgui.h>

bool ControlsPage::Draw(ControlSettings& controls, float controlLeft) {
    bool changed = false;
    menu_style::RowLabel("Mouse sensitivity", controlLeft);
    ImGui::SetNextItemWidth(menu_style::kControlWidth);
    // Logarithmic spacing gives finer steps at the low end; AlwaysClamp also keeps typed-in values
    // within 0.1 to 10.
    changed |= ImGui::SliderFloat("##sensitivity", &controls.mouseSensitivity, 0.1f, 10.0f, "%.2f",
                                  ImGuiSliderFlags_Logarithmic | ImGuiSliderFlags_AlwaysClamp);
    menu_style::RowLabel("Invert orbit", controlLeft);
    changed |= menu_style::Checkbox("##invert", &controls.invertOrbit);
    menu_style::Note("Hold the right mouse button and drag to orbit the camera around the stone.");
    return changed;
}
