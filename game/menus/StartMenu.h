#pragma once
// The start menu over the board: two players, against the computer (level and side), a network
// game (host on a port, or join an address, the recent ones offered), the settings and quit.
#include "game/app/MatchSetup.h"
#include "game/menus/MenuAction.h"

#include <string>
#include <vector>

struct ImFont;

class StartMenu {
public:
    /// The sub-page shown.
    enum class Page { Main, Computer, Network };

    /// Back to the main page with the keyboard highlight on its first button; the computer page
    /// offers level (1 easy .. 3 hard; 0 counts as normal) first.
    void Open(int computerLevel);
    /// Builds the shown page into the current frame. Returns Play (then Setup() tells the match),
    /// OpenOptions, Quit or None. recentHosts are offered on the network page, newest first.
    MenuAction Draw(ImFont* titleFont, const std::vector<std::string>& recentHosts);
    /// Esc: from a sub-page back to the main page. False on the main page (nothing to leave).
    bool Back();
    /// Shown on the main and network pages until the next Open (why hosting or joining failed,
    /// that a network match ended).
    void SetNote(std::string text) { note = std::move(text); }

    Page Shown() const { return page; }
    /// The match of the last Play.
    const MatchSetup& Setup() const { return setup; }

private:
    MenuAction DrawMain(ImFont* titleFont);
    MenuAction DrawComputer(ImFont* titleFont);
    MenuAction DrawNetwork(ImFont* titleFont, const std::vector<std::string>& recentHosts);
    void Show(Page shown);

    Page page = Page::Main;
    bool pageFirstFrame = true;
    ComputerLevel level = ComputerLevel::Normal;
    bool playerIsRed = true; ///< against the computer: the player's side
    char port[8] = "27615";
    char address[256] = "";
    std::string note;
    MatchSetup setup;
};
