#include "tools/mediagen/BoardGenerator.h"

#include <algorithm>
#include <cmath>

#include "tools/mediagen/Image.h"
#include "tools/mediagen/MeshBuilder.h"
#include "tools/mediagen/Procedural.h"
#include "tools/mediagen/XTextWriter.h"

using Procedural::Fbm;
using Procedural::Smoothstep;
using Procedural::ValueNoise;

namespace {

constexpr int kGridLines = 6; ///< lines per tile side: a spacing of 5 units lines up across tiles

/// A box of `width` by `width` standing `height` tall on the origin. Every face has its own four
/// vertices; the top face takes the texture's upper half, the others its lower half.
XMeshData BuildBox(const std::string& name, float width, float height) {
    MeshBuilder b;
    const float h = width / 2;
    struct Face {
        D3DXVECTOR3 normal, origin, across, down; // origin: the corner at texture (0, 0) of the face
        float v0;                                 // texture v of the face's top edge
    };
    const Face faces[] = {
        {{0, 1, 0}, {-h, height, -h}, {width, 0, 0}, {0, 0, width}, 0.0f},
        {{0, 0, -1}, {-h, height, -h}, {width, 0, 0}, {0, -height, 0}, 0.5f},
        {{1, 0, 0}, {h, height, -h}, {0, 0, width}, {0, -height, 0}, 0.5f},
        {{0, 0, 1}, {h, height, h}, {-width, 0, 0}, {0, -height, 0}, 0.5f},
        {{-1, 0, 0}, {-h, height, h}, {0, 0, -width}, {0, -height, 0}, 0.5f},
        {{0, -1, 0}, {-h, 0, h}, {width, 0, 0}, {0, 0, -width}, 0.5f},
    };
    for (const Face& f : faces) {
        uint32_t corner[4];
        const float us[4] = {0, 1, 1, 0};
        const float vs[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i) {
            corner[i] = b.AddVertex(f.origin + f.across * us[i] + f.down * vs[i], f.normal,
                                    {us[i], f.v0 + 0.5f * vs[i]});
        }
        b.AddQuad(corner[0], corner[1], corner[2], corner[3]);
    }
    XMeshData& mesh = b.Mesh();
    mesh.frameName = name;
    mesh.meshName = name + "_mesh";
    XMaterial material;
    material.faceColor = {0.9f, 0.75f, 0.5f, 1.0f};
    material.power = 8.0f;
    material.specular = {0.1f, 0.1f, 0.1f};
    material.textureFile = "10.bmp";
    mesh.materials.push_back(material);
    return mesh;
}

/// Kaya-like wood: warm yellow with soft growth rings running along x.
Rgba Wood(float x, float y, float ringScale, uint32_t seed) {
    const float warp = Fbm(x * 0.003f, y * 0.02f, 4, seed);
    const float rings = 0.5f + 0.5f * std::sin((y * ringScale + 3.5f * warp) * 6.2831853f);
    const float fibre = ValueNoise(x * 0.5f, y * 0.02f + 3.0f, seed + 9) - 0.5f;
    const Rgba light = {0.89f, 0.72f, 0.45f, 1};
    const Rgba dark = {0.77f, 0.56f, 0.31f, 1};
    Rgba c = Mix(light, dark, 0.32f * Smoothstep(0.35f, 1.0f, rings) + 0.3f * warp);
    c.r += fibre * 0.05f;
    c.g += fibre * 0.045f;
    c.b += fibre * 0.035f;
    return c;
}

Rgba Scale(const Rgba& c, float k) {
    return {c.r * k, c.g * k, c.b * k, c.a};
}

Image PaintBoardTexture() {
    const int w = BoardGenerator::kTextureWidth;
    const int half = BoardGenerator::kTextureHeight / 2;
    Image image(w, BoardGenerator::kTextureHeight);
    image.Shade([&](float x, float y) {
        if (y < half) {
            // Top face: wood, grid, and a bevel lit from the upper left so each tile reads as a slab.
            Rgba c = Wood(x, y, 0.035f, 3);
            const float spacing = static_cast<float>(w) / kGridLines;
            const float dx = std::fabs(std::fmod(x, spacing) - spacing / 2);
            const float dy = std::fabs(std::fmod(y, spacing) - spacing / 2);
            const float line = std::max(Coverage(dx - 1.7f), Coverage(dy - 1.7f));
            c = Mix(c, {0.17f, 0.11f, 0.06f, 1}, 0.88f * line);
            const float lit = std::min(x, y);
            const float shaded = std::min(w - x, half - y);
            c = Mix(c, {1.0f, 0.93f, 0.78f, 1}, 0.35f * Smoothstep(12.0f, 0.0f, lit));
            c = Mix(c, {0.35f, 0.22f, 0.1f, 1}, 0.45f * Smoothstep(12.0f, 0.0f, shaded));
            return Mix(c, {0.2f, 0.12f, 0.05f, 1}, Coverage(std::min(lit, shaded) - 1.5f));
        }
        // Sides: the same wood seen edge-on, lit along the top edge, darker towards the ground.
        const float v = y - half;
        Rgba c = Scale(Wood(x * 1.6f, v, 0.05f, 17), 0.88f);
        c = Mix(c, {1.0f, 0.9f, 0.72f, 1}, 0.4f * Smoothstep(10.0f, 0.0f, v));
        c = Scale(c, 1.0f - 0.35f * Smoothstep(0.2f * half, static_cast<float>(half), v));
        const float edge = std::min(x, w - x);
        c = Mix(c, {0.3f, 0.19f, 0.09f, 1}, 0.5f * Smoothstep(8.0f, 0.0f, edge));
        return c;
    });
    return image;
}

} // namespace

bool BoardGenerator::Generate(std::vector<MediaFile>& out, std::string& error) {
    for (const auto& [path, name, width, height] :
         {std::tuple{"mesh/nemo.X", "nemo", kTileSize, kTileSize},
          std::tuple{"mesh/bigcube.X", "bigcube", kCubeSize, kCubeSize}}) {
        const std::string text = XTextWriter::Format(BuildBox(name, width, height), error);
        if (text.empty()) {
            return false;
        }
        out.push_back({path, {text.begin(), text.end()}});
    }
    // The game draws "10.bmp" from its working directory on every tile and cube; the meshes name
    // the same file as their own texture, which loaders look up beside them in "mesh".
    const std::vector<uint8_t> texture = PaintBoardTexture().EncodeBmp();
    out.push_back({"10.bmp", texture});
    out.push_back({"mesh/10.bmp", texture});
    return true;
}
