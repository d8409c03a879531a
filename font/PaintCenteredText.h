#pragma once
// One line of text painted into a window-sized image, for the moments before a graphics device
// exists (the loading text): what DrawTextA does with DT_SINGLELINE | DT_VCENTER | DT_CENTER on a
// fresh device context of a window whose background is white.
#include <cstdint>
#include <string>
#include <vector>

/// Fills *argb with width × height opaque pixels (0xAARRGGBB, rows top first, ready for an SDL
/// surface of SDL_PIXELFORMAT_ARGB8888): white, with text in black on one line, centred both
/// ways, in the default face of a device context (bold sans-serif, 16-pixel cell); what does not
/// fit is clipped. Returns false, with *message saying why and the image left white, when no
/// typeface can be opened; negative sizes count as 0.
bool PaintCenteredText(const char* text, int width, int height, std::vector<std::uint32_t>* argb,
                       std::string* message = nullptr);
