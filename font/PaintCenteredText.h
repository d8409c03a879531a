#pragma once
// One line of text painted for a window-sized area, for the moments before a graphics device
// exists (the loading text): what DrawTextA does with DT_SINGLELINE | DT_VCENTER | DT_CENTER on a
// fresh device context of a window whose background is white. Only the text's own box is painted:
// the rest of the area is plain white for the caller to fill.
#include <cstdint>
#include <string>
#include <vector>

/// The painted box: opaque pixels (0xAARRGGBB, rows top first, ready for an SDL surface of
/// SDL_PIXELFORMAT_ARGB8888), white with the text in black, and where the box's top-left corner
/// lies in the area (it may reach past the area's edges, which clip it).
struct CenteredText {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb; ///< width × height pixels
};

/// Paints text in black on one line, centred both ways in an area of width × height, in the
/// default face of a device context (bold sans-serif, 16-pixel cell); the box holds every pixel
/// the text inks. Returns false, with *message saying why and nothing painted, when no typeface
/// can be opened; negative sizes count as 0.
bool PaintCenteredText(const char* text, int width, int height, CenteredText* painted,
                       std::string* message = nullptr);
