#pragma once
// One material slot of a model file.
#include <string>

struct MaterialSlot {
    /// A colour with channels on a scale of 0 to 1 (the file's 0..255 divided by 255).
    struct Color {
        float r = 0, g = 0, b = 0;
        bool operator==(const Color&) const = default;
    };

    Color ambient;
    Color diffuse;
    Color specular;
    Color emissive;
    float power = 0;             ///< specular power, as read
    float opacity = 0;           ///< as read; the alpha of all four colours when drawn
    std::string diffuseMap;      ///< texture file name as written in the file; empty when none
    std::string specularMap;     ///< same
    std::string bumpMap;         ///< same
    std::string displacementMap; ///< same
};
