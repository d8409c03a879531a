/*
 * Holds the drawing helpers shared by every menu page. Apply starts from ImGui's dark style and
 * overrides spacing, rounding and colours on the current context. BeginPanel and EndPanel bracket
 * a page in a centred, auto-sized window. Controls drawn through Button, Option and Checkbox
 * record their rectangles, via Remember, into the map io.UserData points to.
 */
#include "game/menus/MenuStyle.h"

#include <algorithm>

namespace menu_style {

void Apply() {
    ImGui::StyleColorsDark();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 8.0f;
    style.FrameRounding = 6.0f;
    style.GrabRounding = 6.0f;
    style.PopupRounding = 6.0f;
    style.WindowBorderSize = 2.0f;
    style.FrameBorderSize = 1.0f;
    style.WindowPadding = ImVec2(28.0f, 22.0f);
    style.FramePadding = ImVec2(10.0f, 8.0f);
    style.ItemSpacing = ImVec2(12.0f, 12.0f);
    style.ItemInnerSpacing = ImVec2(10.0f, 8.0f);
    style.GrabMinSize = 12.0f;
    style.WindowTitleAlign = ImVec2(0.5f, 0.5f);
    style.ButtonTextAlign = ImVec2(0.5f, 0.5f);

    ImVec4* colours = style.Colors;
    colours[ImGuiCol_WindowBg] = ImVec4(0.0f, 0.0f, 0.0f, 0.80f);
    colours[ImGuiCol_PopupBg] = ImVec4(0.05f, 0.06f, 0.10f, 0.96f);
    colours[ImGuiCol_Border] = ImVec4(1.0f, 0.82f, 0.25f, 0.55f);
    colours[ImGuiCol_Text] = ImVec4(0.94f, 0.94f, 0.94f, 1.0f);
    colours[ImGuiCol_TextDisabled] = ImVec4(0.48f, 0.48f, 0.52f, 1.0f);
    colours[ImGuiCol_Button] = ImVec4(0.16f, 0.22f, 0.48f, 0.95f);
    colours[ImGuiCol_ButtonHovered] = ImVec4(0.26f, 0.36f, 0.72f, 1.0f);
    colours[ImGuiCol_ButtonActive] = ImVec4(0.72f, 0.18f, 0.16f, 1.0f);
    colours[ImGuiCol_FrameBg] = ImVec4(0.12f, 0.14f, 0.24f, 1.0f);
    colours[ImGuiCol_FrameBgHovered] = ImVec4(0.20f, 0.26f, 0.46f, 1.0f);
    colours[ImGuiCol_FrameBgActive] = ImVec4(0.26f, 0.34f, 0.60f, 1.0f);
    colours[ImGuiCol_SliderGrab] = ImVec4(1.0f, 0.82f, 0.25f, 0.70f); // the value shows through
    colours[ImGuiCol_SliderGrabActive] = ImVec4(1.0f, 0.92f, 0.55f, 1.0f);
    colours[ImGuiCol_CheckMark] = kAccent;
    colours[ImGuiCol_NavHighlight] = kAccent;
    colours[ImGuiCol_Separator] = ImVec4(1.0f, 0.82f, 0.25f, 0.35f);
    colours[ImGuiCol_Header] = ImVec4(0.16f, 0.22f, 0.48f, 0.95f);
    colours[ImGuiCol_HeaderHovered] = ImVec4(0.26f, 0.36f, 0.72f, 1.0f);
    colours[ImGuiCol_HeaderActive] = ImVec4(0.72f, 0.18f, 0.16f, 1.0f);
}

void BeginPanel(const char* id, const char* title, ImFont* titleFont, bool first) {
    const ImGuiIO& io = ImGui::GetIO();
    // A pivot of 0.5, 0.5 puts the window's centre, not its corner, at the display's centre, on
    // every frame.
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    // Focus is set only on a page's first frame, so it is not pulled back to the panel each frame.
    if (first)
        ImGui::SetNextWindowFocus();
    // The window may grow only to the display less 16 pixels on each axis, which leaves 8 pixels
    // per side once centred.
    ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f),
                                        ImVec2(io.DisplaySize.x - 16.0f, io.DisplaySize.y - 16.0f));
    ImGui::Begin(id, nullptr,
                 ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                     ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_AlwaysAutoResize);
    ImGui::PushFont(titleFont);
    const float width = ImGui::CalcTextSize(title).x;
    // The title is centred over at least kButtonWidth: a 200-pixel title in a 340-pixel panel
    // moves right by (340 - 200) / 2 = 70.
    const float panel = std::max(ImGui::GetContentRegionAvail().x, kButtonWidth);
    ImGui::SetCursorPosX(ImGui::GetCursorPosX() + std::max(0.0f, (panel - width) * 0.5f));
    ImGui::TextColored(kAccent, "%s", title);
    ImGui::PopFont();
    ImGui::Separator();
}

void EndPanel() {
    ImGui::End();
}

void Remember(const std::string& name) {
    // Without an ItemRects behind io.UserData nothing is recorded. A name drawn twice in one frame
    // keeps the later rectangle.
    if (auto* rects = static_cast<ItemRects*>(ImGui::GetIO().UserData)) {
        const ImVec2 min = ImGui::GetItemRectMin();
        const ImVec2 max = ImGui::GetItemRectMax();
        (*rects)[name] = ImVec4(min.x, min.y, max.x, max.y);
    }
}

bool Button(const char* label, bool enabled) {
    ImGui::BeginDisabled(!enabled);
    const bool pressed =
        ImGui::Button(label, ImVec2(std::max(ImGui::GetContentRegionAvail().x, kButtonWidth), kButtonHeight));
    ImGui::EndDisabled();
    // Recorded under its label, the name ItemRect looks it up by.
    Remember(label);
    return pressed;
}

bool Checkbox(const char* id, bool* value) {
    const bool changed = ImGui::Checkbox(id, value);
    Remember(id);
    return changed;
}

bool Option(const char* label, bool chosen, float width) {
    // The three colours pushed here are popped by the same count below, and only when chosen.
    if (chosen) {
        ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0.85f, 0.62f, 0.12f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, ImVec4(0.95f, 0.72f, 0.20f, 1.0f));
        ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.05f, 0.05f, 0.08f, 1.0f));
    }
    const bool pressed = ImGui::Button(label, ImVec2(width, 0.0f));
    if (chosen)
        ImGui::PopStyleColor(3);
    Remember(label);
    return pressed;
}

void RowLabel(const char* label, float controlLeft) {
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(label);
    // SameLine with an offset puts the control at controlLeft from the window's left edge, so
    // every row's control starts in the same column.
    ImGui::SameLine(controlLeft);
}

void Note(const char* text) {
    // Wraps at the wider of the remaining room and kButtonWidth, measured from the current cursor.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + std::max(ImGui::GetContentRegionAvail().x, kButtonWidth));
    ImGui::TextColored(kDim, "%s", text);
    ImGui::PopTextWrapPos();
}

} // namespace menu_style
