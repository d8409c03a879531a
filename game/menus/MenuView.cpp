/*
 * Owns a separate ImGui context for the menus and feeds it window messages, frame timing and a
 * device renderer. HandleInput turns messages into the context's io state. It delays the release
 * of a key or button pressed since the last BeginFrame until EndFrame, so a press shorter than a
 * frame still reaches a widget. BeginFrame clears the recorded rectangles and starts the frame,
 * and EndFrame renders it and applies the delayed releases. Each entry point makes this context
 * current first.
 */
#include "game/menus/MenuView.h"

#include "font/FontLocator.h"
#include "game/app/ErrorLine.h"
#include "game/menus/MenuStyle.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>

namespace {

/// The keys ImGui's navigation and text fields read, as their virtual keys.
constexpr std::pair<ImGuiKey, int> kKeyMap[] = {
    {ImGuiKey_Tab, VK_TAB},      {ImGuiKey_LeftArrow, VK_LEFT}, {ImGuiKey_RightArrow, VK_RIGHT},
    {ImGuiKey_UpArrow, VK_UP},   {ImGuiKey_DownArrow, VK_DOWN}, {ImGuiKey_Home, VK_HOME},
    {ImGuiKey_End, VK_END},      {ImGuiKey_Delete, VK_DELETE},  {ImGuiKey_Backspace, VK_BACK},
    {ImGuiKey_Space, VK_SPACE},  {ImGuiKey_Enter, VK_RETURN},   {ImGuiKey_Escape, VK_ESCAPE},
    {ImGuiKey_PageUp, VK_PRIOR}, {ImGuiKey_PageDown, VK_NEXT},
};

/// Mouse button index of a button message, or -1.
int MouseButtonOf(UINT message) {
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        return 0;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return 1;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return 2;
    default:
        return -1;
    }
}

} // namespace

MenuView::MenuView() {
    // The context current before is remembered and made current again at the end, or this one when
    // there was none.
    ImGuiContext* previous = ImGui::GetCurrentContext();
    context = ImGuiDeviceRenderer::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.BackendFlags |= ImGuiBackendFlags_HasGamepad;
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard | ImGuiConfigFlags_NavEnableGamepad;
    // Points MenuStyle's Remember at this view's rects, so recorded controls land here.
    io.UserData = &rects;
    for (const auto& [key, virtualKey] : kKeyMap)
        io.KeyMap[key] = virtualKey;
    menu_style::Apply();

    FontFile file;
    std::string message;
    ImFont* body = nullptr;
    if (LocateFont("Arial", true, false, &file, &message)) {
        ImFontConfig config;
        config.FontNo = file.index;
        // Drawn at their own sizes: no oversampled copies of the glyphs, a third of the atlas.
        config.OversampleH = 1;
        body = io.Fonts->AddFontFromFileTTF(file.path.c_str(), menu_style::kBodyPixels, &config);
        // The title size is loaded only when the body size was; otherwise both come from the
        // built-in font below.
        if (body)
            titleFont = io.Fonts->AddFontFromFileTTF(file.path.c_str(), menu_style::kTitlePixels, &config);
    }
    if (!body) {
        ReportLine("the menus found no font file (" + message + "); using the built-in font");
        ImFontConfig config;
        config.SizePixels = menu_style::kBodyPixels;
        io.Fonts->AddFontDefault(&config);
        config.SizePixels = menu_style::kTitlePixels;
        titleFont = io.Fonts->AddFontDefault(&config);
    }
    io.Fonts->Build();
    ImGui::SetCurrentContext(previous ? previous : context);
}

MenuView::~MenuView() {
    // The renderer goes first, while its context still exists.
    renderer.reset();
    ImGui::DestroyContext(context);
}

void MenuView::Use() const {
    ImGui::SetCurrentContext(context);
}

bool MenuView::HandleInput(const Message& message) {
    Use();
    ImGuiIO& io = ImGui::GetIO();
    // Slots are key codes for keys and -1 - button for the mouse (left -1, right -2, middle -3),
    // so the two never collide.
    const auto press = [this](bool* state, int slot) {
        *state = true;
        pressedThisFrame.insert(slot);
        releaseDue.erase(slot);
    };
    const auto release = [this](bool* state, int slot) {
        // A release of something pressed since BeginFrame is held back for EndFrame, so this frame
        // still sees it down; otherwise it is released at once. A new press removes any pending
        // release of the same slot.
        if (pressedThisFrame.count(slot))
            releaseDue.insert(slot);
        else
            *state = false;
    };
    switch (message.message) {
    case WM_MOUSEMOVE:
        io.MousePos = ImGuiDeviceRenderer::CursorPosition(message.lParam);
        return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
        io.MousePos = ImGuiDeviceRenderer::CursorPosition(message.lParam);
        const int button = MouseButtonOf(message.message);
        const bool down = message.message == WM_LBUTTONDOWN || message.message == WM_RBUTTONDOWN ||
                          message.message == WM_MBUTTONDOWN;
        if (down)
            press(&io.MouseDown[button], -1 - button);
        else
            release(&io.MouseDown[button], -1 - button);
        return true;
    }
    case WM_MOUSEWHEEL:
        // One notch of WHEEL_DELTA (120) units adds 1.0; several messages before one frame add up.
        io.MouseWheel += static_cast<float>(GET_WHEEL_DELTA_WPARAM(message.wParam)) / WHEEL_DELTA;
        return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        const int key = static_cast<int>(message.wParam);
        // Alt counts as held only on WM_SYSKEYDOWN; any other message of the Alt key clears it.
        if (key == VK_SHIFT)
            io.KeyShift = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
        else if (key == VK_CONTROL)
            io.KeyCtrl = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
        else if (key == VK_MENU)
            io.KeyAlt = message.message == WM_SYSKEYDOWN;
        if (key >= 0 && key < static_cast<int>(IM_ARRAYSIZE(io.KeysDown))) {
            if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN)
                press(&io.KeysDown[key], key);
            else
                release(&io.KeysDown[key], key);
        }
        return true;
    }
    case WM_CHAR:
    case WM_SYSCHAR:
        // Control characters below 0x20 and DEL (0x7F) are not text and are skipped.
        if (message.wParam >= 0x20 && message.wParam != 0x7F)
            io.AddInputCharacter(static_cast<unsigned int>(message.wParam));
        return true;
    default:
        return false;
    }
}

void MenuView::BeginFrame(float width, float height, float seconds) {
    Use();
    ImGuiIO& io = ImGui::GetIO();
    // A zero size or step is not passed on: the display is at least 1 by 1, and a missing step
    // counts as one sixtieth of a second.
    io.DisplaySize = ImVec2(std::max(width, 1.0f), std::max(height, 1.0f));
    io.DeltaTime = seconds > 0.0f ? seconds : 1.0f / 60.0f;
    // Enter presses a button as Space does (ImGui reads Enter only as text input).
    if (io.KeysDown[VK_RETURN])
        io.NavInputs[ImGuiNavInput_Activate] = 1.0f;
    // The rectangles are cleared here and refilled by this frame's controls, so ItemRect answers
    // for the frame last built.
    rects.clear();
    ImGui::NewFrame();
    if (highlightDue) {
        // This reaches into ImGui's internal state after NewFrame, so the keyboard and gamepad
        // highlight shows on a newly opened page's first frame.
        GImGui->NavDisableHighlight = false;
        highlightDue = false;
    }
}

void MenuView::EndFrame() {
    Use();
    ImGui::Render();
    frameEnded = true;
    ImGuiIO& io = ImGui::GetIO();
    // Negative slots are mouse buttons: slot -2 clears MouseDown[1].
    for (const int slot : releaseDue) {
        if (slot < 0)
            io.MouseDown[-1 - slot] = false;
        else
            io.KeysDown[slot] = false;
    }
    releaseDue.clear();
    pressedThisFrame.clear();
}

void MenuView::Draw(Direct3DDevice* device) {
    if (!frameEnded || !device)
        return;
    Use();
    if (!renderer)
        renderer = std::make_unique<ImGuiDeviceRenderer>();
    renderer->Render(device, ImGui::GetDrawData());
}

void MenuView::ReleaseDeviceObjects() {
    Use();
    renderer.reset();
}

ImVec4 MenuView::ItemRect(const std::string& name) const {
    const auto found = rects.find(name);
    return found == rects.end() ? ImVec4(0, 0, 0, 0) : found->second;
}

void MenuView::PageOpened() {
    Use();
    ImGuiIO& io = ImGui::GetIO();
    std::fill(std::begin(io.KeysDown), std::end(io.KeysDown), false);
    std::fill(std::begin(io.MouseDown), std::end(io.MouseDown), false);
    io.KeyShift = io.KeyCtrl = io.KeyAlt = false;
    pressedThisFrame.clear();
    releaseDue.clear();
    highlightDue = true;
}
