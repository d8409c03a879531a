#pragma once
// Choice of the font file for a typeface name through fontconfig, standing in for the font mapper
// that picks a face when a font is created by name.
#include <string>

/// A font file fontconfig chose, with what the renderer must synthesise.
struct FontFile {
    std::string path;                ///< file to open
    int index = 0;                   ///< face index inside the file
    std::string family;              ///< family name of that face ("Liberation Sans")
    bool embolden = false;           ///< bold was asked for but the face is not bold
    bool oblique = false;            ///< the outline must be slanted (matrix below)
    double matrix[4] = {1, 0, 0, 1}; ///< xx, xy, yx, yy of the slant when oblique
};

/// Finds the file for `family` with the given weight and slant. A name that is installed, or that
/// fontconfig maps onto an installed metric-compatible family ("Arial" onto "Liberation Sans"),
/// is used as matched; any other name falls back to the best installed sans-serif face, and a
/// line on standard error says so. False, with *message saying why, when fontconfig finds no font
/// file at all, or when the file it finds is damaged (FreeType cannot open it or draw one of the
/// printable ASCII glyphs; checked once per file).
bool LocateFont(const char* family, bool bold, bool italic, FontFile* file, std::string* message);
