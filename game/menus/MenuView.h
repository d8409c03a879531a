#pragma once
// The menus' Dear ImGui context: the game's font, keyboard, mouse and gamepad navigation, and
// drawing through our graphics device (as the settings dialog draws). Pages build their widgets
// between BeginFrame and EndFrame; Draw puts the result over the picture.
#include "dialog/ImGuiDeviceRenderer.h"
#include "platform/window/Messages.h"

#include "game/menus/MenuStyle.h"

#include <imgui.h>
#include <memory>
#include <set>
#include <string>

class MenuView {
public:
    /// Makes the context with the game's font ("Arial" bold as fontconfig matches it, at
    /// menu_style::kBodyPixels and kTitlePixels; ImGui's built-in font when no file is found),
    /// the menus' style and keyboard and gamepad navigation.
    MenuView();
    ~MenuView();
    MenuView(const MenuView&) = delete;
    MenuView& operator=(const MenuView&) = delete;

    /// Takes one input message of the game's window: keys, characters, mouse buttons, moves and
    /// the wheel. A press and its release that arrive before the same frame both count: the
    /// release waits for the frame after. False for messages that are not input.
    bool HandleInput(const Message& message);
    /// Starts a frame over a display of width by height pixels, seconds after the last one.
    void BeginFrame(float width, float height, float seconds);
    /// Ends the frame started by BeginFrame; Draw then draws it.
    void EndFrame();
    /// Draws the last ended frame between the caller's BeginScene and EndScene; nothing before
    /// the first.
    void Draw(Direct3DDevice* device);
    /// Lets go of what belongs to the device (the font texture); the next Draw makes it anew.
    /// Called before the device is released.
    void ReleaseDeviceObjects();
    /// A page was just opened: every key and button counts as up (a release that went to the game
    /// while no menu was shown must not leave one held), and the keyboard and gamepad highlight
    /// shows from the next frame on.
    void PageOpened();

    ImFont* TitleFont() const { return titleFont; }
    /// Rectangle (left, top, right, bottom) of the named control in the last frame (a button's
    /// label, a checkbox's id); zero when it was not drawn.
    ImVec4 ItemRect(const std::string& name) const;

private:
    /// Makes this view's context the current one.
    void Use() const;

    ImGuiContext* context = nullptr;
    ImFont* titleFont = nullptr;
    std::unique_ptr<ImGuiDeviceRenderer> renderer;
    menu_style::ItemRects rects; ///< the last frame's controls
    bool frameEnded = false;
    bool highlightDue = true;
    std::set<int> pressedThisFrame; ///< keys and mouse buttons (-1 - button) pressed since BeginFrame
    std::set<int> releaseDue;       ///< of those, released before the frame saw them
};
