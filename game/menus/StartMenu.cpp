/*
 * Draws one of three pages each frame (main, against the computer, network) and turns a choice
 * into a MenuAction. On Play, the chosen match is left in setup for the caller to read through
 * Setup(). Show switches pages and sets pageFirstFrame again, so the newly shown panel gets its
 * first-frame set-up. level, playerIsRed, port and address live in the object, so choices survive
 * across pages and visits; note is cleared only by Open.
 */
#include "game/menus/StartMenu.h"

#include "game/menus/LevelChoice.h"
#include "game/menus/MenuStyle.h"

#include <cstdio>

namespace {

/// Width of each of count buttons sharing one row of the panel.
float OptionWidth(int count) {
    // The count − 1 gaps between buttons come out of kButtonWidth and the rest is split evenly, so
    // the row spans exactly one button width; count must be at least 1.
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    return (menu_style::kButtonWidth - spacing * static_cast<float>(count - 1)) / static_cast<float>(count);
}

} // namespace

void StartMenu::Open(int computerLevel) {
    // Mapping through the choice table leaves level equal to one of the entries the computer page
    // offers.
    level = kLevelChoices[static_cast<std::size_t>(LevelChoiceIndex(computerLevel))].level;
    note.clear();
    Show(Page::Main);
}

void StartMenu::Show(Page shown) {
    page = shown;
    pageFirstFrame = true;
}

bool StartMenu::Back() {
    // Returning false on the main page lets the caller give Esc another meaning there.
    if (page == Page::Main)
        return false;
    Show(Page::Main);
    return true;
}

MenuAction StartMenu::Draw(ImFont* titleFont, const std::vector<std::string>& recentHosts) {
    switch (page) {
    case Page::Computer:
        return DrawComputer(titleFont);
    case Page::Network:
        return DrawNetwork(titleFont, recentHosts);
    // Main falls through to DrawMain after the switch.
    case Page::Main:
        break;
    }
    return DrawMain(titleFont);
}

MenuAction StartMenu::DrawMain(ImFont* titleFont) {
    menu_style::BeginPanel("##start", "OLMADRA", titleFont, pageFirstFrame);
    pageFirstFrame = false;
    MenuAction action = MenuAction::None;
    if (!note.empty())
        menu_style::Note(note.c_str());
    if (menu_style::Button("Two players")) {
        // A default MatchSetup, with no side given a computer level, is the two-player match.
        setup = MatchSetup{};
        action = MenuAction::Play;
    }
    ImGui::SetItemDefaultFocus();
    // Show only switches the page; this frame still returns None and the next Draw draws the
    // sub-page.
    if (menu_style::Button("Against the computer"))
        Show(Page::Computer);
    if (menu_style::Button("Network game"))
        Show(Page::Network);
    if (menu_style::Button("Settings"))
        action = MenuAction::OpenOptions;
    if (menu_style::Button("Quit"))
        action = MenuAction::Quit;
    menu_style::EndPanel();
    return action;
}

MenuAction StartMenu::DrawComputer(ImFont* titleFont) {
    menu_style::BeginPanel("##computer", "AGAINST THE COMPUTER", titleFont, pageFirstFrame);
    pageFirstFrame = false;
    MenuAction action = MenuAction::None;
    ImGui::TextUnformatted("Level");
    for (const LevelChoice& choice : kLevelChoices) {
        // Every option after the first goes on the same line, so the level choices share one row,
        // each a third of the width.
        if (&choice != &kLevelChoices.front())
            ImGui::SameLine();
        if (menu_style::Option(choice.name, level == choice.level, OptionWidth(3)))
            level = choice.level;
        // The highlight lands on the level now chosen, not always the first.
        if (level == choice.level)
            ImGui::SetItemDefaultFocus();
    }
    ImGui::TextUnformatted("You play");
    if (menu_style::Option("RED", playerIsRed, OptionWidth(2)))
        playerIsRed = true;
    ImGui::SameLine();
    if (menu_style::Option("BLUE", !playerIsRed, OptionWidth(2)))
        playerIsRed = false;
    menu_style::Note(playerIsRed ? "RED shoots first; the computer plays BLUE."
                                 : "The computer plays RED and shoots first.");
    ImGui::Separator();
    if (menu_style::Button("Start")) {
        setup = MatchSetup{};
        (playerIsRed ? setup.blue : setup.red) = level;
        action = MenuAction::Play;
    }
    if (menu_style::Button("Back"))
        Show(Page::Main);
    menu_style::EndPanel();
    return action;
}

MenuAction StartMenu::DrawNetwork(ImFont* titleFont, const std::vector<std::string>& recentHosts) {
    menu_style::BeginPanel("##network", "NETWORK GAME", titleFont, pageFirstFrame);
    pageFirstFrame = false;
    MenuAction action = MenuAction::None;
    constexpr float kFieldLeft = 130.0f;
    constexpr float kFieldWidth = 250.0f;
    const float rowWidth = menu_style::kLabelWidth + menu_style::kControlWidth;
    // Host and Join fill what is left of the row after the 130-pixel label column, the 250-pixel
    // field and one gap.
    const float buttonWidth = rowWidth - kFieldLeft - kFieldWidth - ImGui::GetStyle().ItemSpacing.x;

    ImGui::TextColored(menu_style::kAccent, "Host a match (you play RED)");
    menu_style::RowLabel("UDP port", kFieldLeft + ImGui::GetStyle().WindowPadding.x);
    ImGui::SetNextItemWidth(kFieldWidth);
    // CharsDecimal limits what can be typed to decimal-number characters; the 8-byte buffer holds
    // up to 7 of them.
    ImGui::InputText("##port", port, sizeof port, ImGuiInputTextFlags_CharsDecimal);
    menu_style::Remember("##port");
    ImGui::SameLine();
    if (ImGui::Button("Host", ImVec2(buttonWidth, 0.0f))) {
        setup = MatchSetup{};
        setup.host = true;
        setup.hostPort = port;
        action = MenuAction::Play;
    }
    menu_style::Remember("Host");
    ImGui::SetItemDefaultFocus();

    ImGui::Separator();
    ImGui::TextColored(menu_style::kAccent, "Join a match (you play BLUE)");
    menu_style::RowLabel("Address", kFieldLeft + ImGui::GetStyle().WindowPadding.x);
    ImGui::SetNextItemWidth(kFieldWidth);
    const bool entered =
        ImGui::InputTextWithHint("##address", "host or host:port", address, sizeof address,
                                 ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CharsNoBlank);
    menu_style::Remember("##address");
    ImGui::SameLine();
    // Join is greyed out while the field is empty. Enter bypasses the button, so the same
    // emptiness check is repeated below.
    ImGui::BeginDisabled(address[0] == '\0');
    const bool join = ImGui::Button("Join", ImVec2(buttonWidth, 0.0f));
    ImGui::EndDisabled();
    menu_style::Remember("Join");
    std::string joined;
    if ((join || entered) && address[0] != '\0')
        joined = address;
    for (std::size_t i = 0; i < recentHosts.size(); ++i) {
        if (i == 0)
            menu_style::RowLabel("Recent", kFieldLeft + ImGui::GetStyle().WindowPadding.x);
        else
            ImGui::SetCursorPosX(kFieldLeft + ImGui::GetStyle().WindowPadding.x);
        // The "##recent" plus index suffix gives each row its own ID even when two hosts have the
        // same text; only the host is shown.
        const std::string label = recentHosts[i] + "##recent" + std::to_string(i);
        if (ImGui::Selectable(label.c_str(), false, 0, ImVec2(rowWidth - kFieldLeft, 0.0f)))
            joined = recentHosts[i];
        menu_style::Remember(recentHosts[i]);
    }
    if (!joined.empty()) {
        // The chosen host is copied into the field, cut to 255 characters, so it is shown there
        // the next time the page opens.
        std::snprintf(address, sizeof address, "%s", joined.c_str());
        setup = MatchSetup{};
        setup.join = joined;
        action = MenuAction::Play;
    }
    if (!note.empty()) {
        // The note wraps at the row's width instead of widening the panel.
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + rowWidth);
        ImGui::TextColored(ImVec4(1.0f, 0.45f, 0.40f, 1.0f), "%s", note.c_str());
        ImGui::PopTextWrapPos();
    }
    ImGui::Separator();
    if (menu_style::Button("Back"))
        Show(Page::Main);
    menu_style::EndPanel();
    return action;
}
