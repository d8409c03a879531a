#pragma once
// The log window: a caption and one list box that fills it, drawn in software into an SDL window.
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Surface;
struct FT_LibraryRec_;
struct FT_FaceRec_;

class LogWindow {
public:
    /// Window width and height in pixels.
    static constexpr int Width = 300;
    static constexpr int Height = 600;
    /// Height of one list row in pixels.
    static constexpr int RowHeight = 16;

    /// Opens the window "Kolvane Brask" at the top right of the primary screen and draws the empty
    /// list; null when there is no display.
    static std::unique_ptr<LogWindow> Create();
    /// Closes the window.
    ~LogWindow();
    LogWindow(const LogWindow&) = delete;
    LogWindow& operator=(const LogWindow&) = delete;

    /// Appends a row and redraws.
    void AddString(const char* text);
    /// Number of rows.
    int GetCount() const { return static_cast<int>(m_rows.size()); }
    /// Selects row `index` (-1: none), scrolls it into view and redraws.
    void SetCurSel(int index);
    /// The selected row, or -1.
    int GetCurSel() const { return m_selected; }
    /// The text of row `index` (0 <= index < GetCount()).
    const std::string& GetString(int index) const { return m_rows[index]; }
    /// The first row drawn at the top of the list.
    int TopIndex() const { return m_top; }
    /// The SDL window (tests read its surface back).
    SDL_Window* Handle() const { return m_window; }

private:
    LogWindow() = default;
    void Draw();
    void DrawText(int x, int baseline, const std::string& text, unsigned colour);

    SDL_Window* m_window = nullptr;
    SDL_Surface* m_canvas = nullptr; ///< ARGB8888 picture of the client area, blitted to the window
    FT_LibraryRec_* m_library = nullptr;
    FT_FaceRec_* m_face = nullptr;
    std::vector<std::string> m_rows;
    int m_selected = -1;
    int m_top = 0;
};
