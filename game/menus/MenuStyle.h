#pragma once
// The look of the game's menus, shared by every page: the game's font, dark translucent panels
// like the list of controls, large buttons, the yellow of the HUD's key names for titles and the
// keyboard or gamepad highlight. Every function here draws into the current ImGui frame.
#include <imgui.h>
#include <map>
#include <string>

namespace menu_style {

/// Screen rectangles (left, top, right, bottom) of a frame's controls by name. A context whose
/// io.UserData points to one gets every control drawn through this file recorded in it.
using ItemRects = std::map<std::string, ImVec4>;

constexpr float kBodyPixels = 22.0f;  ///< height of the text font
constexpr float kTitlePixels = 46.0f; ///< height of the title font
constexpr float kButtonWidth = 340.0f;
constexpr float kButtonHeight = 50.0f;
constexpr float kLabelWidth = 250.0f;                  ///< left column of a settings row
constexpr float kControlWidth = 290.0f;                ///< sliders, fields and lists of a settings row
inline const ImVec4 kAccent{1.0f, 0.82f, 0.25f, 1.0f}; ///< titles, the highlight, chosen options
inline const ImVec4 kDim{0.72f, 0.74f, 0.80f, 1.0f};   ///< explanations under the controls

/// Sets the menus' colours and sizes on the current context.
void Apply();

/// Starts a panel centred in the display, titled with the title font; the panel takes the keyboard
/// focus when opened (first is true on the first frame a page is shown).
void BeginPanel(const char* id, const char* title, ImFont* titleFont, bool first);
void EndPanel();

/// A button of the menus' size; true when pressed (click, Enter, Space or the gamepad's A).
bool Button(const char* label, bool enabled = true);
/// A button of an option row: drawn in the accent colour when it is the chosen one.
bool Option(const char* label, bool chosen, float width);
/// A label in the left column of a settings row; the control follows on the same line.
void RowLabel(const char* label, float controlLeft);
/// Records the last item's rectangle under name (see ItemRects).
void Remember(const std::string& name);
/// A checkbox recorded under its id.
bool Checkbox(const char* id, bool* value);
/// Dim text wrapped to the panel.
void Note(const char* text);

} // namespace menu_style
