/*
 * Converts GUIDs between their 8-4-4-4-12 hexadecimal text and the XGuid fields, and maps the
 * names of the standard X file templates to their GUIDs. ParseXGuid reads the same field layout
 * that FormatXGuid writes, so formatted text parses back to the same value. StandardTemplateGuid
 * returns a default XGuid for a name it does not know, and IsNullXGuid compares against that same
 * value.
 */
#include "xfile/XGuid.h"

#include <cstdio>
#include <strings.h>

namespace {

// Gives 0-15 for a hexadecimal digit of either case and -1 for any other character, which makes
// ParseXGuid fail.
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

struct NamedGuid {
    const char* name;
    XGuid guid;
};

constexpr NamedGuid kStandardTemplates[] = {
    {"Header", TID_D3DRMHeader},
    {"Mesh", TID_D3DRMMesh},
    {"Frame", TID_D3DRMFrame},
    {"Material", TID_D3DRMMaterial},
    {"Vector", TID_D3DRMVector},
    {"MeshFace", TID_D3DRMMeshFace},
    {"MeshTextureCoords", TID_D3DRMMeshTextureCoords},
    {"FrameTransformMatrix", TID_D3DRMFrameTransformMatrix},
    {"MeshMaterialList", TID_D3DRMMeshMaterialList},
    {"MeshNormals", TID_D3DRMMeshNormals},
    {"Coords2d", TID_D3DRMCoords2d},
    {"Matrix4x4", TID_D3DRMMatrix4x4},
    {"ColorRGBA", TID_D3DRMColorRGBA},
    {"ColorRGB", TID_D3DRMColorRGB},
    {"TextureFilename", TID_D3DRMTextureFilename},
    {"IndexedColor", TID_D3DRMIndexedColor},
    {"MeshVertexColors", TID_D3DRMMeshVertexColors},
};

} // namespace

bool ParseXGuid(std::string_view text, XGuid* out) {
    // One opening '{' or '<' and one closing '}' or '>' are dropped, each independently, so bare
    // text is accepted as well.
    if (!text.empty() && (text.front() == '{' || text.front() == '<'))
        text.remove_prefix(1);
    if (!text.empty() && (text.back() == '}' || text.back() == '>'))
        text.remove_suffix(1);
    // 8-4-4-4-12 hexadecimal digits.
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return false;
    std::uint8_t bytes[16];
    int n = 0;
    // The loop reads two characters per byte and skips the four hyphen positions; every group has
    // an even number of digits, so i always lands on the start of a pair and exactly 16 bytes are
    // filled.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            continue;
        const int hi = HexDigit(text[i]);
        const int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes[n++] = static_cast<std::uint8_t>(hi * 16 + lo);
        ++i;
    }
    XGuid g;
    // The bytes are read most significant first: text beginning "12345678-9ABC" gives data1
    // 0x12345678 and data2 0x9ABC.
    g.data1 = (std::uint32_t(bytes[0]) << 24) | (std::uint32_t(bytes[1]) << 16) |
              (std::uint32_t(bytes[2]) << 8) | bytes[3];
    g.data2 = static_cast<std::uint16_t>((bytes[4] << 8) | bytes[5]);
    g.data3 = static_cast<std::uint16_t>((bytes[6] << 8) | bytes[7]);
    for (int i = 0; i < 8; ++i)
        g.data4[i] = bytes[8 + i];
    *out = g;
    return true;
}

std::string FormatXGuid(const XGuid& g) {
    char text[40];
    // Thirty-six characters and the terminator fit in the 40-byte buffer; the letters come out in
    // upper case, without braces.
    std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.data1, g.data2,
                  g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6],
                  g.data4[7]);
    return text;
}

bool IsNullXGuid(const XGuid& guid) {
    return guid == XGuid{};
}

XGuid StandardTemplateGuid(std::string_view templateName) {
    for (const NamedGuid& entry : kStandardTemplates) {
        // A name matches regardless of case, but only at equal length, so "mesh" finds the Mesh
        // entry while "Meshes" finds nothing.
        if (templateName.size() == std::char_traits<char>::length(entry.name) &&
            strncasecmp(templateName.data(), entry.name, templateName.size()) == 0)
            return entry.guid;
    }
    return XGuid{};
}
