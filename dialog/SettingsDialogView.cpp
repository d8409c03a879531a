/*
 * Draws the settings dialog as a Dear ImGui window in a context of its own and turns window input
 * into dialog actions. HandleInput feeds mouse state into ImGuiIO for the next Frame, while keys
 * act on the dialog at once through HandleKey, which moves the focus, steps selections or presses
 * controls. Frame lays out the controls anew from the dialog's state, boxes runs of consecutive
 * controls that share a non-empty group, puts the remaining controls on one button row and records
 * each control's rectangle. The fields focused, openList and closeList carry keyboard state from
 * input handling into the next Frame, which must run for a pending list close to take effect.
 */
#include "dialog/SettingsDialogView.h"

#include "dialog/ImGuiDeviceRenderer.h"
#include "font/FontLocator.h"
#include "platform/window/MessageBox.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

constexpr float FontPixels = 14.0f;
constexpr float ComboWidth = 260.0f;
constexpr float GroupPadding = 10.0f;
constexpr float ButtonWidth = 80.0f;
// Bit 29 of a key message's lParam is set while Alt is held, so an Alt combination that arrives as
// WM_KEYDOWN still counts as Alt.
constexpr LPARAM AltBit = static_cast<LPARAM>(1) << 29;

/// A label without its '&' and the position of its mnemonic letter (-1 when it has none).
struct Label {
    std::string text;
    int mnemonic = -1;
};

// Drops only the first '&' that has a character after it and records where that character lands in
// the stripped text: "&Adapter" gives "Adapter" with mnemonic 0, and "Re&fresh" gives "Refresh"
// with mnemonic 2. Later '&' characters and a trailing '&' stay in the text.
Label Strip(const char* label) {
    Label stripped;
    for (const char* c = label; *c; ++c) {
        if (*c == '&' && c[1] && stripped.mnemonic < 0) {
            stripped.mnemonic = static_cast<int>(stripped.text.size());
            continue;
        }
        stripped.text += *c;
    }
    return stripped;
}

/// Underlines the mnemonic letter of text drawn with its top-left corner at origin.
void Underline(const Label& label, ImVec2 origin) {
    if (label.mnemonic < 0)
        return;
    const char* text = label.text.c_str();
    // The underline spans exactly the mnemonic letter: it starts after the width of the text
    // before that letter and is as wide as the letter itself.
    const float left = origin.x + ImGui::CalcTextSize(text, text + label.mnemonic).x;
    const float right = left + ImGui::CalcTextSize(text + label.mnemonic, text + label.mnemonic + 1).x;
    // One font height below the text's top puts the line at the bottom of the glyph row.
    const float y = origin.y + ImGui::GetFontSize();
    ImGui::GetWindowDrawList()->AddLine(ImVec2(left, y), ImVec2(right, y), ImGui::GetColorU32(ImGuiCol_Text));
}

/// Draws a group box with its caption around what the callback lays out, across width pixels.
template <typename Content>
void GroupBox(const char* caption, float width, Content content) {
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // The border is drawn after the content, so the start position is kept and the box closes
    // around wherever the cursor ends up.
    const ImVec2 top = ImGui::GetCursorScreenPos();
    const float half = ImGui::GetFontSize() * 0.5f;
    // Reserves a row for the caption so that the first control starts below it.
    ImGui::Dummy(ImVec2(width, ImGui::GetFontSize() + 2.0f));
    ImGui::Indent(GroupPadding);
    content();
    ImGui::Unindent(GroupPadding);
    ImGui::Dummy(ImVec2(width, GroupPadding * 0.5f));
    // Half the item spacing is taken back so that the bottom edge sits between the box and
    // whatever follows it.
    const float bottom = ImGui::GetCursorScreenPos().y - ImGui::GetStyle().ItemSpacing.y * 0.5f;
    // The top edge runs half a font height down, through the middle of the caption.
    draw->AddRect(ImVec2(top.x, top.y + half), ImVec2(top.x + width, bottom),
                  ImGui::GetColorU32(ImGuiCol_Border));
    const ImVec2 captionSize = ImGui::CalcTextSize(caption);
    const ImVec2 captionAt(top.x + GroupPadding, top.y);
    // Fills the window background behind the caption after the border has been drawn, which hides
    // the stretch of top edge the caption would otherwise be struck through by; the order of these
    // two draws matters.
    draw->AddRectFilled(ImVec2(captionAt.x - 3.0f, top.y),
                        ImVec2(captionAt.x + captionSize.x + 3.0f, top.y + captionSize.y),
                        ImGui::GetColorU32(ImGuiCol_WindowBg));
    draw->AddText(captionAt, ImGui::GetColorU32(ImGuiCol_Text), caption);
}

// Square corners, one-pixel borders and fixed light colours on top of ImGui's light theme, applied
// to whichever context is current.
void ApplyDialogStyle() {
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowRounding = 0.0f;
    style.FrameRounding = 0.0f;
    style.PopupRounding = 0.0f;
    style.WindowBorderSize = 1.0f;
    style.FrameBorderSize = 1.0f;
    style.WindowPadding = ImVec2(10.0f, 8.0f);
    style.FramePadding = ImVec2(4.0f, 2.0f);
    style.ItemSpacing = ImVec2(8.0f, 4.0f);
    style.WindowTitleAlign = ImVec2(0.0f, 0.5f);
    style.Colors[ImGuiCol_WindowBg] = ImVec4(0.94f, 0.94f, 0.94f, 1.0f);
    style.Colors[ImGuiCol_PopupBg] = ImVec4(1.0f, 1.0f, 1.0f, 1.0f);
    style.Colors[ImGuiCol_TitleBg] = ImVec4(0.75f, 0.83f, 0.95f, 1.0f);
    style.Colors[ImGuiCol_TitleBgActive] = ImVec4(0.75f, 0.83f, 0.95f, 1.0f);
    style.Colors[ImGuiCol_Text] = ImVec4(0.0f, 0.0f, 0.0f, 1.0f);
    style.Colors[ImGuiCol_Border] = ImVec4(0.55f, 0.55f, 0.55f, 1.0f);
}

} // namespace

SettingsDialogView::SettingsDialogView() {
    // The previous context is remembered and restored at the end, so building the view does not
    // take ImGui away from its earlier user.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context = ImGuiDeviceRenderer::CreateContext();
    // GetIO and the style and font calls below act on the current context, so they rely on
    // CreateContext having made the new context current.
    ImGuiIO& io = ImGui::GetIO();
    ApplyDialogStyle();

    FontFile file;
    std::string message;
    ImFont* font = nullptr;
    if (LocateFont("Arial", false, false, &file, &message)) {
        ImFontConfig config;
        // FontNo selects the face inside a font collection file.
        config.FontNo = file.index;
        font = io.Fonts->AddFontFromFileTTF(file.path.c_str(), FontPixels, &config);
    }
    // Reached when the locator finds nothing or the file cannot be loaded; in the second case
    // message may be empty.
    if (!font) {
        std::fprintf(stderr, "settings dialog: no font file found (%s); using the built-in font\n",
                     message.c_str());
        io.Fonts->AddFontDefault();
    }
    // The atlas is built once here, so frames never rebuild it.
    io.Fonts->Build();
    // With no previous context, the new context stays current.
    if (previous)
        ImGui::SetCurrentContext(previous);
}

SettingsDialogView::~SettingsDialogView() {
    ImGui::DestroyContext(context);
}

bool SettingsDialogView::HandleInput(SettingsDialog& dialog, const Message& message) {
    // Other ImGui contexts may be current between calls, so each call first switches to the view's
    // own context.
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    switch (message.message) {
    case WM_MOUSEMOVE:
        io.MousePos = ImGuiDeviceRenderer::CursorPosition(message.lParam);
        return true;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        io.MousePos = ImGuiDeviceRenderer::CursorPosition(message.lParam);
        // Index 0 is the left button and 1 the right one; the button counts as down for the DOWN
        // messages and as up for the UP messages.
        io.MouseDown[message.message == WM_LBUTTONDOWN || message.message == WM_LBUTTONUP ? 0 : 1] =
            message.message == WM_LBUTTONDOWN || message.message == WM_RBUTTONDOWN;
        return true;
    case WM_MOUSEWHEEL:
        // Accumulates wheel notches until the next frame reads them: a delta of -240 adds -2.
        io.MouseWheel += static_cast<float>(GET_WHEEL_DELTA_WPARAM(message.wParam)) / WHEEL_DELTA;
        return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // Shift is tracked here because HandleKey gets only the key code but needs Shift for
        // Shift+Tab.
        if (message.wParam == VK_SHIFT) {
            shiftDown = true;
            return true;
        }
        // Alt counts both for WM_SYSKEYDOWN and for a WM_KEYDOWN that carries the Alt bit.
        return HandleKey(dialog, static_cast<int>(message.wParam),
                         message.message == WM_SYSKEYDOWN || (message.lParam & AltBit) != 0);
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (message.wParam == VK_SHIFT)
            shiftDown = false;
        return true;
    // Characters are consumed without effect, since keys already act on WM_KEYDOWN.
    case WM_CHAR:
    case WM_SYSCHAR:
        return true;
    // Returning false tells the caller that the message is not dialog input.
    default:
        return false;
    }
}

bool SettingsDialogView::HandleKey(SettingsDialog& dialog, int key, bool alt) {
    // Null when the focus names no current control; every branch below checks for that.
    const DialogControl* control = dialog.Control(focused);
    if (alt) {
        // Alt+F4 cancels the dialog instead of closing the window.
        if (key == VK_F4) {
            dialog.UserCancel();
            return true;
        }
        // Virtual-key codes of letters are their upper-case ASCII codes, so the mnemonic letter is
        // upper-cased before comparing: Alt+A matches a label "&adapter". The first matching
        // control wins.
        for (const DialogControl& candidate : dialog.Controls()) {
            const Label label = Strip(candidate.label);
            if (label.mnemonic < 0 || std::toupper(static_cast<unsigned char>(
                                          label.text[static_cast<std::size_t>(label.mnemonic)])) != key)
                continue;
            // A disabled match swallows the key without moving the focus.
            if (!candidate.enabled)
                return true;
            openList = 0;
            focused = candidate.id;
            // A combo box only takes the focus; any other control is also pressed.
            if (candidate.kind != ControlKind::ComboBox)
                Press(dialog, candidate.id);
            return true;
        }
        // Alt with a letter that no label uses is swallowed as well.
        return true;
    }

    switch (key) {
    case VK_TAB:
        // Shift+Tab walks the controls backwards.
        MoveFocus(dialog, shiftDown ? -1 : 1);
        return true;
    case VK_UP:
    case VK_DOWN:
    case VK_LEFT:
    case VK_RIGHT: {
        const int step = key == VK_UP || key == VK_LEFT ? -1 : 1;
        // The step is clamped to the list, so Up on the first entry keeps it, and Down with no
        // selection (-1) picks entry 0.
        if (control && control->kind == ControlKind::ComboBox)
            dialog.UserSelect(control->id, std::clamp(control->selected + step, 0,
                                                      static_cast<int>(control->entries.size()) - 1));
        else if (control && control->kind == ControlKind::RadioButton)
            MoveToOtherRadio(dialog, step);
        return true;
    }
    case VK_SPACE:
        // Space does nothing on a combo box.
        if (control && control->kind != ControlKind::ComboBox)
            Press(dialog, control->id);
        return true;
    case VK_RETURN:
        // With a list open, Enter only asks the next Frame to close it.
        if (openList) {
            closeList = true;
            return true;
        }
        // Enter presses the focused push button and otherwise OK, even when a combo box or radio
        // button holds the focus.
        Press(dialog, control && (control->kind == ControlKind::PushButton ||
                                  control->kind == ControlKind::DefaultPushButton)
                          ? control->id
                          : IDOK);
        return true;
    case VK_ESCAPE:
        if (openList)
            closeList = true;
        else
            dialog.UserCancel();
        return true;
    default:
        // Every other key is swallowed so that it goes no further.
        return true;
    }
}

void SettingsDialogView::MoveFocus(const SettingsDialog& dialog, int step) {
    const auto& controls = dialog.Controls();
    const int count = static_cast<int>(controls.size());
    // If the focused id is not found, at ends at count.
    int at = 0;
    while (at < count && controls[static_cast<std::size_t>(at)].id != focused)
        ++at;
    // Tries each control once, so the focus stays put when none is enabled; with no controls at
    // all, nothing happens.
    for (int tried = 0; tried < count; ++tried) {
        // Wraps in both directions, and the extra + count brings a negative remainder back into
        // range: with 5 controls, at 0 and step -1 give 4.
        at = ((at + step) % count + count) % count;
        if (controls[static_cast<std::size_t>(at)].enabled) {
            focused = controls[static_cast<std::size_t>(at)].id;
            // Moving the focus drops any open list.
            openList = 0;
            return;
        }
    }
}

void SettingsDialogView::MoveToOtherRadio(SettingsDialog& dialog, int step) {
    const DialogControl* current = dialog.Control(focused);
    const auto& controls = dialog.Controls();
    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].id != focused)
            continue;
        // For the first control, i - 1 wraps to the largest size_t and fails the size check, so
        // moves stop at the ends of the list and never wrap.
        const std::size_t next = step < 0 ? i - 1 : i + 1;
        // Only the adjacent control is tried; it must be an enabled radio button of the same
        // group, or the focus stays where it is.
        if (next < controls.size() && controls[next].kind == ControlKind::RadioButton &&
            std::string(controls[next].group) == current->group && controls[next].enabled) {
            focused = controls[next].id;
            // The selection follows the focus.
            Press(dialog, focused);
        }
        return;
    }
}

void SettingsDialogView::Press(SettingsDialog& dialog, int id) {
    // Pressing any control closes an open list first.
    openList = 0;
    dialog.UserClick(id);
}

ImDrawData* SettingsDialogView::DrawData() const {
    // Switches to this view's context so that GetDrawData reads this view's last frame.
    ImGui::SetCurrentContext(context);
    return ImGui::GetDrawData();
}

ImVec4 SettingsDialogView::ControlRect(int id) const {
    const auto found = rects.find(id);
    return found == rects.end() ? ImVec4(0, 0, 0, 0) : found->second;
}

void SettingsDialogView::DrawControl(SettingsDialog& dialog, const DialogControl& control, float labelWidth,
                                     float comboWidth) {
    const Label label = Strip(control.label);
    // The '##' suffix is hidden from the visible label but makes each control's ImGui id unique,
    // even when two labels are equal.
    const std::string id = "##" + std::to_string(control.id);
    // Disabled controls are greyed and ignore the mouse.
    ImGui::BeginDisabled(!control.enabled);
    switch (control.kind) {
    case ControlKind::ComboBox: {
        ImGui::AlignTextToFramePadding();
        const ImVec2 at = ImGui::GetCursorScreenPos();
        ImGui::TextUnformatted(label.text.c_str());
        // AlignTextToFramePadding moves the text down by FramePadding.y, so the underline origin
        // moves with it.
        Underline(label, ImVec2(at.x, at.y + ImGui::GetStyle().FramePadding.y));
        // An absolute offset from the window's left edge puts every combo box in one column, past
        // the widest label and the group indent.
        ImGui::SameLine(labelWidth + ImGui::GetStyle().WindowPadding.x + GroupPadding);
        ImGui::SetNextItemWidth(comboWidth);
        // With no selection (-1) the combo box shows an empty preview.
        const char* preview = control.selected >= 0
                                  ? control.entries[static_cast<std::size_t>(control.selected)].text.c_str()
                                  : "";
        const bool open = ImGui::BeginCombo(id.c_str(), preview);
        // A click on the combo box gives it the focus.
        if (ImGui::IsItemActivated())
            focused = control.id;
        const ImVec2 min = ImGui::GetItemRectMin();
        const ImVec2 max = ImGui::GetItemRectMax();
        rects[control.id] = ImVec4(min.x, min.y, max.x, max.y);
        if (open) {
            // Recorded so that Enter, Esc and ListOpen know a list is open.
            openList = control.id;
            int picked = -1;
            for (std::size_t i = 0; i < control.entries.size(); ++i) {
                const bool selected = static_cast<int>(i) == control.selected;
                // The index suffix keeps entries with equal text apart.
                const std::string entry = control.entries[i].text + "##" + std::to_string(i);
                if (ImGui::Selectable(entry.c_str(), selected))
                    picked = static_cast<int>(i);
                // Marks the current entry so that it gets the focus when the list opens.
                if (selected)
                    ImGui::SetItemDefaultFocus();
            }
            // Carries out an Enter or Esc that HandleKey received while this list was open.
            if (closeList) {
                ImGui::CloseCurrentPopup();
                openList = 0;
            }
            ImGui::EndCombo();
            // The pick reaches the dialog only after EndCombo, once the popup is finished.
            if (picked >= 0) {
                openList = 0;
                dialog.UserSelect(control.id, picked);
            }
        } else if (openList == control.id) {
            // The list was closed by the mouse, for example by a click outside it, so the open
            // state is cleared.
            openList = 0;
        }
        break;
    }
    case ControlKind::RadioButton: {
        const ImVec2 at = ImGui::GetCursorScreenPos();
        if (ImGui::RadioButton((label.text + id).c_str(), control.checked)) {
            focused = control.id;
            dialog.UserClick(control.id);
        }
        const ImGuiStyle& style = ImGui::GetStyle();
        // The radio label starts after the circle's square, one frame height wide, plus the inner
        // spacing.
        Underline(label, ImVec2(at.x + ImGui::GetFrameHeight() + style.ItemInnerSpacing.x,
                                at.y + style.FramePadding.y));
        const ImVec2 min = ImGui::GetItemRectMin();
        const ImVec2 max = ImGui::GetItemRectMax();
        rects[control.id] = ImVec4(min.x, min.y, max.x, max.y);
        break;
    }
    case ControlKind::DefaultPushButton:
    case ControlKind::PushButton: {
        const bool pressed = ImGui::Button((label.text + id).c_str(), ImVec2(ButtonWidth, 0.0f));
        const ImVec2 min = ImGui::GetItemRectMin();
        const ImVec2 max = ImGui::GetItemRectMax();
        rects[control.id] = ImVec4(min.x, min.y, max.x, max.y);
        // The default button gets an extra one-pixel frame in the text colour just outside its
        // own.
        if (control.kind == ControlKind::DefaultPushButton)
            ImGui::GetWindowDrawList()->AddRect(ImVec2(min.x - 1, min.y - 1), ImVec2(max.x + 1, max.y + 1),
                                                ImGui::GetColorU32(ImGuiCol_Text));
        if (pressed) {
            focused = control.id;
            Press(dialog, control.id);
        }
        break;
    }
    }
    ImGui::EndDisabled();
    // The focus frame is drawn two pixels outside the recorded rectangle, for disabled controls as
    // well.
    if (focused == control.id) {
        const ImVec4& r = rects[control.id];
        ImGui::GetWindowDrawList()->AddRect(ImVec2(r.x - 2, r.y - 2), ImVec2(r.z + 2, r.w + 2),
                                            ImGui::GetColorU32(ImVec4(0.0f, 0.47f, 0.84f, 1.0f)));
    }
}

void SettingsDialogView::Frame(SettingsDialog& dialog, float width, float height, float seconds) {
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    // ImGui needs a positive display size and time step, so a zero-sized client area becomes 1 by
    // 1 and a non-positive time becomes 1/60 s.
    io.DisplaySize = ImVec2(std::max(width, 1.0f), std::max(height, 1.0f));
    io.DeltaTime = seconds > 0.0f ? seconds : 1.0f / 60.0f;
    // Focus 0 at the start, or a focus whose control is gone, falls back to the first control; the
    // dialog must therefore have at least one control.
    if (!dialog.Control(focused))
        focused = dialog.Controls().front().id;
    // Cleared each frame so that ControlRect reports zero for a control that was not drawn.
    rects.clear();

    ImGui::NewFrame();
    // The pivot of 0.5 centres the window on the client area in every frame.
    ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f), ImGuiCond_Always,
                            ImVec2(0.5f, 0.5f));
    // Passing open gives the window a close box; clicking it sets open to false.
    bool open = true;
    ImGui::Begin(SettingsDialog::Caption, &open,
                 ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings |
                     ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoMove);
    // The widest combo label sets labelWidth: a widest label of 100 pixels with the style's
    // 8-pixel item spacing gives 116, and then boxWidth is 116 + 260 + 20 + 8 = 404.
    float labelWidth = 0.0f;
    for (const DialogControl& control : dialog.Controls())
        if (control.kind == ControlKind::ComboBox)
            labelWidth = std::max(labelWidth, ImGui::CalcTextSize(Strip(control.label).text.c_str()).x);
    labelWidth += ImGui::GetStyle().ItemSpacing.x * 2.0f;
    const float boxWidth = labelWidth + ComboWidth + GroupPadding * 2.0f + ImGui::GetStyle().ItemSpacing.x;

    const auto& controls = dialog.Controls();
    // next is shared with the lambda below, which advances it over one group's controls per box.
    std::size_t next = 0;
    while (next < controls.size()) {
        const char* group = controls[next].group;
        // The first control without a group ends the group boxes; it and every later control go on
        // the button row.
        if (*group == '\0')
            break;
        GroupBox(group, boxWidth, [&] {
            for (; next < controls.size() && std::string(controls[next].group) == group; ++next)
                DrawControl(dialog, controls[next], labelWidth, ComboWidth);
        });
    }
    ImGui::Dummy(ImVec2(boxWidth, 2.0f));
    // Leaves two button widths and one spacing before the box's right edge: with a box 404 pixels
    // wide, the row starts 236 pixels in.
    const float buttonsLeft = boxWidth - 2.0f * ButtonWidth - ImGui::GetStyle().ItemSpacing.x;
    for (bool first = true; next < controls.size(); ++next, first = false) {
        if (first)
            ImGui::SetCursorPosX(ImGui::GetCursorPosX() + buttonsLeft);
        else
            ImGui::SameLine();
        DrawControl(dialog, controls[next], labelWidth, ComboWidth);
    }
    ImGui::End();
    // A pending list close lasts for one frame only.
    closeList = false;
    // The close box cancels only after End, so the frame is still completed.
    if (!open)
        dialog.UserCancel();
    // Render ends the frame and makes DrawData valid.
    ImGui::Render();
}
