// The arena has no window and links no window library: a message box of the layers below it (the
// physics layer reports a collision mesh it cannot read with one) goes to standard error, as the
// window library's own boxes do without a display. Linked into olmadra-arena before the libraries,
// it stands in for the window library's MessageBoxA, whose SDL video the arena never starts.
#include "platform/window/MessageBox.h"

#include <cstdio>

int MessageBoxA(HWND, const char* text, const char* caption, UINT type) {
    std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
    return (type & MB_TYPEMASK) == MB_YESNO || (type & MB_TYPEMASK) == MB_YESNOCANCEL ? IDYES : IDOK;
}
