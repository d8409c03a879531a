#include "font/FontLocator.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

namespace {

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

/// Generic names that fontconfig resolves to a configured face; any face it gives for them is
/// what was asked for.
constexpr const char* GenericFamilies[] = {"sans-serif", "sans",    "serif",   "monospace",
                                           "mono",       "cursive", "fantasy", "system-ui"};

bool SameName(const FcChar8* a, const char* b) {
    return FcStrCmpIgnoreCase(a, reinterpret_cast<const FcChar8*>(b)) == 0;
}

/// The request for a family, weight and slant with fontconfig's substitutions applied (aliases,
/// metric-compatible families, defaults).
Pattern Request(const char* family, bool bold, bool italic) {
    Pattern pattern(FcPatternCreate());
    if (!pattern) {
        return nullptr;
    }
    // Added as a value, never parsed: a name may contain ':' or '-', which the name syntax reads
    // as properties.
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    return pattern;
}

/// The best installed face for a substituted request, or null when none has a file.
Pattern Match(const FcPattern* request) {
    FcResult result = FcResultNoMatch;
    Pattern match(FcFontMatch(nullptr, const_cast<FcPattern*>(request), &result));
    FcChar8* path = nullptr;
    if (!match || FcPatternGetString(match.get(), FC_FILE, 0, &path) != FcResultMatch) {
        return nullptr;
    }
    return match;
}

/// Whether the match is the requested family itself or one that fontconfig binds strongly to it
/// (its metric-compatible substitutes); weakly bound families are the general fall-backs.
bool IsRequestedFamily(const char* requested, const FcPattern* request, const FcPattern* match) {
    for (const char* generic : GenericFamilies) {
        if (SameName(reinterpret_cast<const FcChar8*>(requested), generic)) {
            return true;
        }
    }
    FcChar8* matched = nullptr;
    for (int m = 0; FcPatternGetString(match, FC_FAMILY, m, &matched) == FcResultMatch; ++m) {
        FcValue value;
        FcValueBinding binding;
        for (int r = 0; FcPatternGetWithBinding(request, FC_FAMILY, r, &value, &binding) == FcResultMatch;
             ++r) {
            if (value.type == FcTypeString && binding == FcValueBindingStrong &&
                SameName(matched, reinterpret_cast<const char*>(value.u.s))) {
                return true;
            }
        }
    }
    return false;
}

void Describe(const FcPattern* match, FontFile* file) {
    FcChar8* text = nullptr;
    FcPatternGetString(match, FC_FILE, 0, &text);
    file->path = reinterpret_cast<const char*>(text);
    file->index = 0;
    FcPatternGetInteger(match, FC_INDEX, 0, &file->index);
    file->family = FcPatternGetString(match, FC_FAMILY, 0, &text) == FcResultMatch
                       ? reinterpret_cast<const char*>(text)
                       : file->path;
    FcBool embolden = FcFalse;
    FcPatternGetBool(match, FC_EMBOLDEN, 0, &embolden);
    file->embolden = embolden == FcTrue;
    FcMatrix* matrix = nullptr;
    file->oblique = FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch;
    if (file->oblique) {
        file->matrix[0] = matrix->xx;
        file->matrix[1] = matrix->xy;
        file->matrix[2] = matrix->yx;
        file->matrix[3] = matrix->yy;
    }
}

/// Why FreeType cannot use the face (empty: it can): it must open it and load every glyph the
/// game draws (printable ASCII), as every renderer of the game reads the same file. Damaged files
/// that fontconfig still lists from its cache are refused here, with their name, rather than
/// drawn as nothing or read out of bounds by a renderer that checks less.
std::string FaceProblem(const FontFile& file) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return "FreeType cannot start";
    std::string problem;
    FT_Face face = nullptr;
    if (FT_New_Face(library, file.path.c_str(), file.index, &face) != 0 ||
        FT_Set_Pixel_Sizes(face, 0, 16) != 0) {
        problem = "FreeType cannot open it";
    } else {
        for (char c = ' '; c <= '~' && problem.empty(); ++c)
            if (FT_Load_Char(face, FT_ULong(c), FT_LOAD_RENDER) != 0)
                problem = std::string("FreeType cannot draw its glyph '") + c + "'";
    }
    if (face != nullptr)
        FT_Done_Face(face);
    FT_Done_FreeType(library);
    return problem;
}

/// FaceProblem, once per file and face for the process (any thread).
std::string CheckedFaceProblem(const FontFile& file) {
    static std::mutex lock;
    static std::map<std::pair<std::string, int>, std::string> checked;
    const std::lock_guard<std::mutex> guard(lock);
    const auto key = std::make_pair(file.path, file.index);
    const auto found = checked.find(key);
    return found != checked.end() ? found->second : checked.emplace(key, FaceProblem(file)).first->second;
}

/// True for a readable face; false with *message naming the file otherwise.
bool Readable(const FontFile& file, std::string* message) {
    const std::string problem = CheckedFaceProblem(file);
    if (problem.empty())
        return true;
    if (message != nullptr)
        *message = "the font file " + file.path + " is damaged: " + problem + "; reinstall its package";
    return false;
}

} // namespace

bool LocateFont(const char* family, bool bold, bool italic, FontFile* file, std::string* message) {
    const char* requested = family != nullptr ? family : "";
    if (FcInit() == FcFalse) {
        if (message != nullptr) {
            *message = "cannot load the fontconfig configuration: check FONTCONFIG_FILE and /etc/fonts";
        }
        return false;
    }
    Pattern request = Request(requested, bold, italic);
    Pattern match = request ? Match(request.get()) : nullptr;
    if (match && IsRequestedFamily(requested, request.get(), match.get())) {
        Describe(match.get(), file);
        return Readable(*file, message);
    }
    Pattern fallbackRequest = Request("sans-serif", bold, italic);
    Pattern fallback = fallbackRequest ? Match(fallbackRequest.get()) : nullptr;
    if (!fallback) {
        if (message != nullptr) {
            *message = std::string("no font found for typeface \"") + requested +
                       "\" nor any sans-serif face: install fonts-liberation2";
        }
        return false;
    }
    Describe(fallback.get(), file);
    std::fprintf(stderr, "typeface \"%s\" is not installed; drawing text with \"%s\" instead\n", requested,
                 file->family.c_str());
    return Readable(*file, message);
}
