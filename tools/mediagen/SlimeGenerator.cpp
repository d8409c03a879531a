/*
 * Writes the ten slime stones from one shared SlimeBody. Each side and number gives a SlimeLook;
 * its mesh is named, given one textured material and formatted as .X text, and its painted texture
 * is encoded as TGA beside it.
 */
#include "tools/mediagen/SlimeGenerator.h"

#include "tools/mediagen/SlimeBody.h"
#include "tools/mediagen/XTextWriter.h"

bool SlimeGenerator::Generate(const GlyphRenderer& glyphs, std::vector<MediaFile>& out, std::string& error) {
    const SlimeBody slime;
    const struct {
        char letter;
        Rgba color;
        float facingX;
    } sides[] = {{'r', {0.92f, 0.15f, 0.13f, 1}, 1.0f}, {'b', {0.12f, 0.40f, 0.96f, 1}, -1.0f}};
    for (const auto& side : sides) {
        for (int number = 1; number <= 5; ++number) {
            // eyeHeight keeps its default, so every stone has its face at the same height.
            const SlimeLook look{side.color, side.facingX, 0.0f, number};
            const std::string name = std::string("slime_") + side.letter + std::to_string(number);
            XMeshData mesh = slime.Mesh(look, 1.0f);
            mesh.frameName = name;
            mesh.meshName = name + "_mesh";
            XMaterial material;
            material.power = 20.0f;
            material.specular = {0.3f, 0.3f, 0.3f};
            material.textureFile = name + ".tga";
            mesh.materials.push_back(material);
            const std::string text = XTextWriter::Format(mesh, error);
            // An empty result means Format failed and set error; files appended for earlier stones
            // stay in out.
            if (text.empty()) {
                return false;
            }
            out.push_back({"mesh/smlie/" + name + ".X", {text.begin(), text.end()}});
            out.push_back({"mesh/smlie/" + name + ".tga", slime.Texture(look, glyphs).EncodeTga()});
        }
    }
    return true;
}
