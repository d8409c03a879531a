/*
 * Builds the animated king-slime model as a ModelScene, turns it into the XML text the game loads,
 * and renders its four TGA textures. BuildScene creates the objects in ObjectId order and computes
 * each bone's world matrix from its parent's. It fills the animation tracks from the pose
 * functions and the meshes from MeshBuilder and SlimeBody. FormatXml walks the scene in that same
 * order and emits the info block, the material slots and then each object's matrices, geometry,
 * weights and keys. Generate runs both and adds texture files whose base names match the material
 * map paths.
 */
#include "tools/mediagen/ModelGenerator.h"

#include <algorithm>
#include <cmath>

#include "tools/mediagen/Image.h"
#include "tools/mediagen/MeshBuilder.h"
#include "tools/mediagen/Procedural.h"
#include "tools/mediagen/SlimeBody.h"
#include "tools/mediagen/TextFormat.h"

using Procedural::Smoothstep;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kBodyScale = 1.6f;                 ///< the king is 12.8 units across and 9.6 tall
const D3DXVECTOR3 kOrigin = {10.0f, -5.0f, 20.0f}; ///< where the character stands in model space

// These values are the object ids written to the XML and used as parent and bone ids, so
// reordering them changes the file; ObjectCount sizes the object vector.
enum ObjectId { Root, Pelvis, Spine, Head, Arm, Body, Crown, Flag, ObjectCount };
// Slot values index scene.materials, which BuildScene fills in this same order.
enum Slot { BodySlot, CrownSlot, PoleSlot, ClothSlot };

// Joints, in units of the unscaled slime body (crown at 6, widest at 2.3).
const D3DXVECTOR3 kSpineOffset =
    D3DXVECTOR3(0.0f, 2.3f, 0.0f) * kBodyScale;                             ///< from the pelvis (at the feet)
const D3DXVECTOR3 kHeadOffset = D3DXVECTOR3(0.0f, 2.2f, 0.0f) * kBodyScale; ///< from the spine
const D3DXVECTOR3 kArmOffset = D3DXVECTOR3(3.3f, 0.6f, 0.9f) * kBodyScale;  ///< from the spine, right flank
const D3DXVECTOR3 kCrownOffset = D3DXVECTOR3(0.0f, 0.8f, 0.0f) * kBodyScale; ///< from the head
constexpr float kCrownRadius = 1.98f * kBodyScale; ///< the body's radius where the crown sits

D3DXMATRIX Translation(const D3DXVECTOR3& v) {
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, v.x, v.y, v.z);
    return m;
}

D3DXQUATERNION AxisRotation(D3DXVECTOR3 axis, float degrees) {
    D3DXQUATERNION q;
    // D3DX takes radians, so degrees are converted here.
    D3DXQuaternionRotationAxis(&q, &axis, degrees * kPi / 180.0f);
    return q;
}

/// Rotation about the x axis, then about z, in degrees.
D3DXQUATERNION Euler(float aboutX, float aboutZ) {
    const D3DXQUATERNION x = AxisRotation({1, 0, 0}, aboutX);
    const D3DXQUATERNION z = AxisRotation({0, 0, 1}, aboutZ);
    D3DXQUATERNION q;
    // With D3DX multiplication order the product is the x rotation followed by the z rotation.
    D3DXQuaternionMultiply(&q, &x, &z);
    return q;
}

/// Rotation keys every `step` frames whose running product follows `pose` (a rotation per frame,
/// identity at frame 0): each key holds the rotation from the key before it to its own pose.
std::vector<ModelRotationKey> RotationTrack(D3DXQUATERNION (*pose)(float frame), int step) {
    std::vector<ModelRotationKey> keys;
    D3DXQUATERNION previous;
    for (int f = 0; f <= ModelGenerator::kAnimationEnd; f += step) {
        const D3DXQUATERNION now = pose(static_cast<float>(f));
        // For a unit quaternion the conjugate is the inverse, so delta is the rotation from the
        // previous pose to this one. For example, poses of 0° and 10° about y at frames 0 and 2
        // give a 10° key at frame 2.
        const D3DXQUATERNION inverse = {-previous.x, -previous.y, -previous.z, previous.w};
        D3DXQUATERNION delta;
        D3DXQuaternionMultiply(&delta, &inverse, &now);
        // Renormalises so each stored key stays a unit quaternion despite rounding in the product.
        D3DXQuaternionNormalize(&delta, &delta);
        keys.push_back({static_cast<float>(f), f == 0 ? D3DXQUATERNION() : delta});
        previous = now;
    }
    return keys;
}

/// Height of the jump above the board at a frame: a parabola between take-off and landing.
float JumpHeight(float f) {
    // t runs from 0 to 1 over frames 16 to 42. The factor 4t(1−t) peaks at 1 when t is 0.5, so
    // frame 29 reaches 7.5 units, and outside that window the height is 0.
    const float t = (f - 16.0f) / 26.0f;
    return t > 0.0f && t < 1.0f ? 7.5f * 4.0f * t * (1.0f - t) : 0.0f;
}

/// A full turn about the vertical axis while in the air, so every player sees the face.
D3DXQUATERNION PelvisPose(float f) {
    // The eased factor goes from 0 at frame 18 to 1 at frame 40, so the turn begins after take-off
    // and ends just before landing at 42.
    return AxisRotation({0, 1, 0}, 360.0f * Smoothstep(18, 40, f));
}

D3DXQUATERNION SpinePose(float f) {
    // Each term is a bump that one Smoothstep raises and another lowers: a −12° lean before
    // take-off near frame 15, +10° at launch around frames 20 to 22, and +9° on landing around
    // frames 43 to 44, all about x.
    const float anticipation = -12.0f * Smoothstep(8, 15, f) * (1.0f - Smoothstep(15, 21, f));
    const float launch = 10.0f * Smoothstep(15, 20, f) * (1.0f - Smoothstep(22, 30, f));
    const float landing = 9.0f * Smoothstep(40, 43, f) * (1.0f - Smoothstep(44, 52, f));
    const float after = std::max(0.0f, f - 42.0f);
    // After frame 42 a damped sine sways the body about z. At f = 44.4, after is 2.4, sin(1.56) is
    // about 1 and exp(−0.34) about 0.71, giving about 7°; the last Smoothstep fades it out by
    // frame 60.
    const float wobble = f > 42.0f ? 10.0f * std::sin(after * 0.65f) * std::exp(-after / 7.0f) : 0.0f;
    return Euler(anticipation + launch + landing, wobble * (1.0f - Smoothstep(56, 60, f)));
}

D3DXQUATERNION HeadPose(float f) {
    // air is 1 from frame 22 to 38 and 0 outside frames 18 to 42; the tilt completes one sine
    // cycle every 20 frames, counted from frame 18.
    const float air = Smoothstep(18, 22, f) * (1.0f - Smoothstep(38, 42, f));
    const float tilt = 14.0f * std::sin((f - 18.0f) / 20.0f * 2.0f * kPi) * air;
    // After landing the nod runs one cycle every 12 frames, faded in by frame 44 and out over
    // frames 52 to 58.
    const float nod = 8.0f * std::sin((f - 42.0f) / 12.0f * 2.0f * kPi) * Smoothstep(42, 44, f) *
                      (1.0f - Smoothstep(52, 58, f));
    return Euler(nod, tilt);
}

D3DXQUATERNION ArmPose(float f) {
    // The envelope ramps in over frames 2 to 8 and out over 52 to 58, so the arm swings up to ±28°
    // about z with a 20-frame period.
    const float envelope = Smoothstep(2, 8, f) * (1.0f - Smoothstep(52, 58, f));
    return Euler(0.0f, 28.0f * std::sin((f - 4.0f) / 20.0f * 2.0f * kPi) * envelope);
}

// A bone carries only a translation from its parent. The world matrix uses D3DX row-vector order
// (local times parent world), so the parent's world must already be final when this is called.
ModelObjectData Bone(const char* name, int parent, const D3DXVECTOR3& offset, const D3DXMATRIX& parentWorld) {
    ModelObjectData o;
    o.name = name;
    o.className = "Bone";
    o.parent = parent;
    o.local = Translation(offset);
    o.world = o.local * parentWorld;
    o.boxMin = {-0.5f, -0.5f, -0.5f};
    o.boxMax = {0.5f, 0.5f, 0.5f};
    return o;
}

/// Fills the geometry of `o` from `mesh`; texture indices equal vertex indices (one texture
/// vertex per vertex), every triangle on `slot` unless `slots` gives one per face.
void SetGeometry(ModelObjectData& o, const XMeshData& mesh, int firstSlot,
                 const std::vector<int>& slots = {}) {
    // Positions, normals and texture coordinates are copied as parallel arrays, which is why
    // texTriangles can repeat the triangle indices.
    o.vertices = mesh.positions;
    o.normals = mesh.normals;
    o.texVertices = mesh.texCoords;
    for (size_t i = 0; i < mesh.faces.size(); ++i) {
        const auto& f = mesh.faces[i];
        o.triangles.push_back({static_cast<int>(f[0]), static_cast<int>(f[1]), static_cast<int>(f[2])});
        o.texTriangles.push_back(o.triangles.back());
        // When `slots` is not empty it must hold one entry per face, since it is indexed by face.
        o.triangleMaterials.push_back(slots.empty() ? firstSlot : slots[i]);
    }
    // materialCount is the number of distinct slot values, found by sort plus unique. The flag's
    // pole and cloth give 2; a single-slot mesh gives 1.
    std::vector<int> distinct = o.triangleMaterials;
    std::sort(distinct.begin(), distinct.end());
    o.materialCount = static_cast<int>(std::unique(distinct.begin(), distinct.end()) - distinct.begin());
    // The box starts at the first vertex, or at the default vector for an empty mesh, and grows
    // per component.
    o.boxMin = o.boxMax = o.vertices.empty() ? D3DXVECTOR3() : o.vertices[0];
    for (const D3DXVECTOR3& v : o.vertices) {
        o.boxMin = {std::min(o.boxMin.x, v.x), std::min(o.boxMin.y, v.y), std::min(o.boxMin.z, v.z)};
        o.boxMax = {std::max(o.boxMax.x, v.x), std::max(o.boxMax.y, v.y), std::max(o.boxMax.z, v.z)};
    }
}

SlimeLook KingLook() {
    return {{0.36f, 0.8f, 0.26f, 1}, 0.0f, 1.0f, 0, 4.4f};
}

/// The crown: a gold band with five spikes, a closed solid (outer and inner wall, rims).
XMeshData CrownMesh() {
    MeshBuilder b;
    // The loop runs j from 0 to n, giving 61 columns; the first and last share a position but have
    // u 0 and 1, so the texture wraps without a seam.
    const int n = 60;
    const float thickness = 0.2f;
    const auto top = [](float u) {
        // tri is a triangle wave with five peaks around the band. At u = 0.1, fmod(0.5, 1) is 0.5
        // and tri is 1, so a spike tip is (1.1 + 1.2)·1.6/1.3 ≈ 2.83 high; at u = 0, tri is 0 and
        // the band is 1.76/1.3 ≈ 1.35 high.
        const float tri = 1.0f - std::fabs(std::fmod(u * 5.0f, 1.0f) * 2.0f - 1.0f);
        return (1.1f + 1.2f * std::pow(tri, 1.6f)) * kBodyScale / 1.3f;
    };
    std::vector<uint32_t> outerLow, outerHigh, innerLow, innerHigh, rimOut, rimIn, baseOut, baseIn;
    for (int j = 0; j <= n; ++j) {
        const float u = static_cast<float>(j) / n;
        const float a = u * 2.0f * kPi;
        const float c = std::cos(a), s = std::sin(a);
        const float h = top(u);
        // The top radius is 0.25 larger, so the band flares outward as it rises.
        const float ro = kCrownRadius, rt = kCrownRadius + 0.25f;
        // The wall leans outward, so its outward normal tips slightly down; the inner wall uses
        // the opposite.
        D3DXVECTOR3 no = {c, -0.2f, s};
        D3DXVec3Normalize(&no, &no);
        const D3DXVECTOR3 ni = -no;
        // v maps height into the texture, with 2.4·scale/1.3 at v = 0 and the base at v = 1. A
        // spike tip of 2.83 gives v ≈ 0.04, so the spikes reach the top rows of CrownTexture.
        const float v = 1.0f - h / (2.4f * kBodyScale / 1.3f);
        outerLow.push_back(b.AddVertex({ro * c, 0, ro * s}, no, {u, 1.0f}));
        outerHigh.push_back(b.AddVertex({rt * c, h, rt * s}, no, {u, v}));
        innerLow.push_back(b.AddVertex({(ro - thickness) * c, 0, (ro - thickness) * s}, ni, {u, 1.0f}));
        innerHigh.push_back(b.AddVertex({(rt - thickness) * c, h, (rt - thickness) * s}, ni, {u, v}));
        // The rims and base get their own vertices with vertical normals, so the flat faces shade
        // flat, and AddTriangle turns them to face up or down rather than sideways.
        rimOut.push_back(b.AddVertex({rt * c, h, rt * s}, {0, 1, 0}, {u, v}));
        rimIn.push_back(b.AddVertex({(rt - thickness) * c, h, (rt - thickness) * s}, {0, 1, 0}, {u, v}));
        baseOut.push_back(b.AddVertex({ro * c, 0, ro * s}, {0, -1, 0}, {u, 1.0f}));
        baseIn.push_back(b.AddVertex({(ro - thickness) * c, 0, (ro - thickness) * s}, {0, -1, 0}, {u, 1.0f}));
    }
    // AddTriangle fixes each winding from the normals, so these quads only need their corners in
    // order around the rim.
    for (int j = 0; j < n; ++j) {
        b.AddQuad(outerLow[j], outerLow[j + 1], outerHigh[j + 1], outerHigh[j]);
        b.AddQuad(innerLow[j], innerHigh[j], innerHigh[j + 1], innerLow[j + 1]);
        b.AddQuad(rimOut[j], rimOut[j + 1], rimIn[j + 1], rimIn[j]);
        b.AddQuad(baseOut[j], baseIn[j], baseIn[j + 1], baseOut[j + 1]);
    }
    return b.Mesh();
}

/// The flag: an octagonal pole from 1.5 below the hand to 8.5 above it, and a two-sided rippled
/// chequered cloth at its top. Pole triangles come first, then the cloth's.
XMeshData FlagMesh(size_t& poleTriangles) {
    MeshBuilder b;
    const int sides = 8;
    const float radius = 0.25f, bottom = -1.5f, top = 8.5f;
    std::vector<uint32_t> low, high;
    for (int j = 0; j <= sides; ++j) {
        const float u = static_cast<float>(j) / sides;
        const float a = u * 2.0f * kPi;
        const D3DXVECTOR3 n = {std::cos(a), 0, std::sin(a)};
        low.push_back(b.AddVertex({radius * n.x, bottom, radius * n.z}, n, {u, 1.0f}));
        high.push_back(b.AddVertex({radius * n.x, top, radius * n.z}, n, {u, 0.0f}));
    }
    // The top cap's centre sits 0.35 above the rim, giving the pole a pointed tip.
    const uint32_t capTop = b.AddVertex({0, top + 0.35f, 0}, {0, 1, 0}, {0.5f, 0.0f});
    const uint32_t capBottom = b.AddVertex({0, bottom, 0}, {0, -1, 0}, {0.5f, 1.0f});
    for (int j = 0; j < sides; ++j) {
        b.AddQuad(low[j], low[j + 1], high[j + 1], high[j]);
        b.AddTriangle(capTop, high[j], high[j + 1]);
        b.AddTriangle(capBottom, low[j + 1], low[j]);
    }
    // Recorded before the cloth is added, so BuildScene can give the pole slot to exactly the
    // first 32 faces (8 sides, each a quad plus two cap triangles).
    poleTriangles = b.Mesh().faces.size();
    const int columns = 12, rows = 4;
    const float x0 = 0.15f, x1 = 5.6f, y0 = top - 0.2f, y1 = top - 3.8f;
    // The cloth is built twice, once per side, offset ±0.03 along z with opposite normals, so each
    // copy faces its own side.
    for (float side : {1.0f, -1.0f}) {
        std::vector<uint32_t> grid;
        for (int r = 0; r <= rows; ++r) {
            for (int c = 0; c <= columns; ++c) {
                const float u = static_cast<float>(c) / columns, v = static_cast<float>(r) / rows;
                const float x = x0 + (x1 - x0) * u;
                // The ripple grows with u, so the cloth is flat at the pole and waves most at the
                // free edge. slope is the x-derivative of the ripple, and it tilts the normal to
                // match.
                const float ripple = 0.4f * std::sin(x * 1.5f) * u;
                const float slope = 0.6f * std::cos(x * 1.5f) * u;
                D3DXVECTOR3 n = {-slope * side, 0, side};
                D3DXVec3Normalize(&n, &n);
                grid.push_back(
                    b.AddVertex({x, y0 + (y1 - y0) * v - 0.25f * u * u, ripple + 0.03f * side}, n, {u, v}));
            }
        }
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                // The grid is stored row-major with columns + 1 vertices per row. For r = 0 and c
                // = 0 the quad is 0, 1, 14, 13: right neighbour, the one below it, then the one
                // below the start.
                const int i = r * (columns + 1) + c;
                b.AddQuad(grid[i], grid[i + 1], grid[i + columns + 2], grid[i + columns + 1]);
            }
        }
    }
    return b.Mesh();
}

Image CrownTexture() {
    Image image(256, 64);
    image.Shade([](float x, float y) {
        const float v = y / 64.0f;
        // Sinusoidal brightness bands run across v; the next Mix adds a highlight peaking at v =
        // 0.7, and the one after darkens the bottom rows toward v = 1.
        const float band = 0.75f + 0.35f * std::sin(v * 9.0f + 1.0f);
        Rgba gold = {1.0f * band, 0.78f * band, 0.22f * band, 1};
        gold =
            Mix(gold, {1.0f, 0.97f, 0.8f, 1}, 0.5f * Smoothstep(0.62f, 0.7f, v) * Smoothstep(0.8f, 0.7f, v));
        gold = Mix(gold, {0.45f, 0.28f, 0.05f, 1}, Smoothstep(0.9f, 1.0f, v) * 0.7f);
        // A jewel under every spike, alternating ruby and sapphire.
        const float cell = std::fmod(x, 51.2f) - 25.6f;
        const int index = static_cast<int>(x / 51.2f);
        // d is the distance from an ellipse-like jewel of radius 8 centred at y = 44, with y
        // stretched by 1.2, negative inside.
        const float d = std::hypot(cell, (y - 44.0f) * 1.2f) - 8.0f;
        const Rgba jewel = index % 2 == 0 ? Rgba{0.9f, 0.1f, 0.2f, 1} : Rgba{0.15f, 0.35f, 1.0f, 1};
        // The dark setting is mixed with the distance shifted by 1.5 before the jewel is drawn at
        // d, so the setting extends past the jewel's edge. The jewel colour blends to white near a
        // point offset up and left, as a glint.
        gold = Mix(gold, {0.3f, 0.2f, 0.05f, 1}, Coverage(d - 1.5f));
        gold = Mix(gold, Mix(jewel, {1, 1, 1, 1}, Smoothstep(4.0f, 0.0f, std::hypot(cell + 3, y - 41.0f))),
                   Coverage(d));
        return gold;
    });
    return image;
}

Image PoleTexture() {
    Image image(64, 256);
    image.Shade([](float x, float y) {
        // FlagMesh gives the pole's top and its cap v = 0, so these first 20 rows colour the
        // pole's tip gold.
        if (y < 20.0f) {
            const float shine = 0.8f + 0.3f * std::sin(x / 64.0f * 2.0f * kPi);
            return Rgba{1.0f * shine, 0.8f * shine, 0.25f * shine, 1};
        }
        // The x frequency is ten times the y frequency, so the grain streaks run along the pole.
        const float grain = Procedural::Fbm(x * 0.1f, y * 0.01f, 3, 5);
        const float shade = 0.75f + 0.25f * std::cos(x / 64.0f * 2.0f * kPi - 0.8f);
        return Rgba{(0.55f + 0.15f * grain) * shade, (0.33f + 0.1f * grain) * shade,
                    (0.16f + 0.05f * grain) * shade, 1};
    });
    return image;
}

Image ClothTexture() {
    Image image(128, 128);
    image.Shade([](float x, float y) {
        // The checks are six columns of 128/6 pixels by four rows of 32 pixels; the cloth grid's u
        // and v span the whole texture.
        const int cx = static_cast<int>(x / (128.0f / 6.0f));
        const int cy = static_cast<int>(y / 32.0f);
        const float u = x / 128.0f;
        // 0.15 + 5.45u is the cloth's x in FlagMesh, so this cos(x·1.5) shading follows the mesh
        // ripple.
        const float fold = 0.82f + 0.18f * std::cos((0.15f + 5.45f * u) * 1.5f);
        const float base = (cx + cy) % 2 == 0 ? 0.96f : 0.1f;
        const float weave = 0.03f * Procedural::ValueNoise(x * 0.7f, y * 0.7f, 41);
        const float v = (base + weave) * fold;
        return Rgba{v, v, v * 1.02f, 1};
    });
    return image;
}

std::string Escape(const std::string& text) {
    // Replaces the four characters that break XML text or double-quoted attributes; apostrophes
    // are left as they are, since every attribute here is written in double quotes.
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

void AppendColor(std::string& out, const char* tag, const std::array<float, 3>& c) {
    // Components print as whole numbers, on the 0 to 255 scale of the values BuildScene sets, such
    // as specular 255, 240, 200.
    AppendFormat(out, "      <%s>RGB [%.0f, %.0f, %.0f]</%s>\n", tag, c[0], c[1], c[2], tag);
}

void AppendMatrix(std::string& out, const char* tag, const D3DXMATRIX& m) {
    AppendFormat(out, "    <%s>\n", tag);
    for (int r = 0; r < 4; ++r) {
        // Each Value is one row of m, so a D3DX translation appears in the fourth row.
        AppendFormat(out, "      <Value>[%.6f, %.6f, %.6f, %.6f]</Value>\n", m(r, 0), m(r, 1), m(r, 2),
                     m(r, 3));
    }
    AppendFormat(out, "    </%s>\n", tag);
}

} // namespace

ModelScene ModelGenerator::BuildScene() {
    ModelScene scene;
    scene.animationStart = 0;
    scene.animationEnd = kAnimationEnd;
    scene.bones = {Root, Pelvis, Spine, Head, Arm};

    ModelMaterial body, crown, pole, cloth;
    // The maps only name textures; Generate writes files whose base names match these names.
    body.diffuseMap = "C:\\art\\olmadra\\maps\\kingslime.tga";
    body.specular = {90, 90, 90};
    body.power = 25;
    crown.diffuseMap = "D:\\Work\\Olmadra Art\\textures\\crown.tga";
    crown.specular = {255, 240, 200};
    crown.power = 60;
    pole.diffuseMap = "C:\\art\\olmadra\\maps\\flagpole.tga";
    cloth.diffuseMap = "C:\\art\\olmadra\\maps\\checker.tga";
    scene.materials = {body, crown, pole, cloth};

    std::vector<ModelObjectData>& objects = scene.objects;
    // The vector is sized once and never grows afterwards, so references taken below (pelvis,
    // bodyObject and others) stay valid.
    objects.resize(ObjectCount);
    objects[Root].name = "Bip01";
    objects[Root].className = "Biped_Object";
    objects[Root].boxMin = {-0.5f, -0.5f, -0.5f};
    objects[Root].boxMax = {0.5f, 0.5f, 0.5f};
    // Bones are built parent first, because each reads its parent's world matrix.
    objects[Pelvis] = Bone("Bip01 Pelvis", Root, kOrigin, objects[Root].world);
    objects[Spine] = Bone("Bip01 Spine", Pelvis, kSpineOffset, objects[Pelvis].world);
    objects[Head] = Bone("Bip01 Head", Spine, kHeadOffset, objects[Spine].world);
    objects[Arm] = Bone("Bip01 R Hand", Spine, kArmOffset, objects[Spine].world);

    // Pelvis: pops in, squashes, jumps, lands and pops away; position keys are absolute.
    ModelObjectData& pelvis = objects[Pelvis];
    // One absolute position key every 2 frames: 31 keys from 0 to 60, at the same frames as the
    // rotation tracks.
    for (int f = 0; f <= kAnimationEnd; f += 2) {
        pelvis.positions.push_back({static_cast<float>(f), kOrigin + D3DXVECTOR3(0, JumpHeight(f), 0)});
    }
    // Each row is frame, horizontal scale, vertical scale. The 0.05 rows at frames 0 and 60 are
    // the pop in and out; wide, short rows such as 1.25, 0.75 at frame 42 are the squashes at
    // take-off and landing.
    const float squash[][3] = {{0, 0.05f, 0.05f},  {6, 1.15f, 0.85f},  {10, 0.95f, 1.05f},
                               {15, 1.2f, 0.78f},  {20, 0.88f, 1.18f}, {30, 0.95f, 1.06f},
                               {38, 1.0f, 1.0f},   {42, 1.25f, 0.75f}, {47, 0.94f, 1.07f},
                               {52, 1.03f, 0.97f}, {55, 1.0f, 1.0f},   {60, 0.05f, 0.05f}};
    for (const auto& k : squash) {
        // x and z share the horizontal factor, so the body stays round from above.
        pelvis.scales.push_back({k[0], {k[1], k[2], k[1]}});
    }
    pelvis.rotations = RotationTrack(PelvisPose, 2);
    objects[Spine].rotations = RotationTrack(SpinePose, 2);
    objects[Head].rotations = RotationTrack(HeadPose, 2);
    objects[Arm].rotations = RotationTrack(ArmPose, 2);

    // Body: a big slime skinned to pelvis, spine and head by height.
    const SlimeBody slime;
    // The body's parent is Root and it follows the bones only through weights, so its vertices are
    // moved to kOrigin in model space.
    XMeshData bodyMesh = slime.Mesh(KingLook(), kBodyScale);
    for (D3DXVECTOR3& p : bodyMesh.positions) {
        p += kOrigin;
    }
    ModelObjectData& bodyObject = objects[Body];
    bodyObject.name = "KingSlime";
    bodyObject.className = "Editable_mesh";
    bodyObject.parent = Root;
    SetGeometry(bodyObject, bodyMesh, BodySlot);
    for (const D3DXVECTOR3& p : bodyMesh.positions) {
        // h is the height above the feet in unscaled body units. The pelvis ramp ends at 2.9 and
        // the head ramp starts at 3.5; they do not overlap, so the spine's share 1 − low − high is
        // not negative. Weights under 0.001 are dropped.
        const float h = (p.y - kOrigin.y) / kBodyScale;
        const float low = 1.0f - Smoothstep(0.8f, 2.9f, h);
        const float high = Smoothstep(3.5f, 5.3f, h);
        std::vector<std::pair<int, float>> w;
        for (const auto& [bone, weight] :
             {std::pair{1, low}, std::pair{2, 1.0f - low - high}, std::pair{3, high}}) {
            if (weight > 0.001f) {
                w.push_back({bone, weight});
            }
        }
        bodyObject.weights.push_back(w);
    }

    ModelObjectData& crownObject = objects[Crown];
    crownObject.name = "Crown";
    crownObject.className = "Editable_mesh";
    crownObject.parent = Head;
    // The crown is a rigid child of the head; its world matrix uses the head's, computed above.
    crownObject.local = Translation(kCrownOffset);
    crownObject.world = crownObject.local * objects[Head].world;
    SetGeometry(crownObject, CrownMesh(), CrownSlot);

    ModelObjectData& flagObject = objects[Flag];
    flagObject.name = "Flag";
    flagObject.className = "Editable_mesh";
    flagObject.parent = Arm;
    // Leaning out to the right and towards the viewer, so the cloth shows to a camera above.
    D3DXMATRIX out, forward;
    D3DXMatrixRotationZ(&out, -0.25f);
    D3DXMatrixRotationX(&forward, 0.35f);
    // Rotates −0.25 radians about z, then 0.35 about x, in D3DX row-vector order; the arm's world
    // matrix must already be set.
    flagObject.local = out * forward;
    flagObject.world = flagObject.local * objects[Arm].world;
    size_t poleTriangles = 0;
    const XMeshData flagMesh = FlagMesh(poleTriangles);
    std::vector<int> slots(flagMesh.faces.size(), ClothSlot);
    // The pole's faces come first in FlagMesh, so the first poleTriangles entries become the pole
    // slot and the rest stay cloth; the firstSlot argument is unused when slots is given.
    std::fill(slots.begin(), slots.begin() + static_cast<long>(poleTriangles), PoleSlot);
    SetGeometry(flagObject, flagMesh, PoleSlot, slots);
    return scene;
}

std::string ModelGenerator::FormatXml(const ModelScene& scene) {
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Body>\n  <Info>\n";
    int meshes = 0;
    for (const ModelObjectData& o : scene.objects) {
        // Counts objects of class Editable_mesh; here that is the body, the crown and the flag.
        meshes += o.className == "Editable_mesh" ? 1 : 0;
    }
    AppendFormat(out, "    <ObjectCount>%zu</ObjectCount>\n    <MeshCount>%d</MeshCount>\n",
                 scene.objects.size(), meshes);
    AppendFormat(out, "    <AnimationStart>%d</AnimationStart>\n    <AnimationEnd>%d</AnimationEnd>\n",
                 scene.animationStart, scene.animationEnd);
    out += "    <KeyType>Quaternion</KeyType>\n    <Object>\n";
    for (const ModelObjectData& o : scene.objects) {
        AppendFormat(out, "      <Value>%s</Value>\n", Escape(o.name).c_str());
    }
    out += "    </Object>\n    <Bone>\n";
    for (int id : scene.bones) {
        // Bone ids index scene.objects, so each must be below objects.size().
        AppendFormat(out, "      <Value ID=\"%d\">%s</Value>\n", id, Escape(scene.objects[id].name).c_str());
    }
    out += "    </Bone>\n  </Info>\n  <Material>\n";
    for (const ModelMaterial& m : scene.materials) {
        out += "    <Slot>\n";
        AppendColor(out, "Diffuse", m.diffuse);
        AppendColor(out, "Ambient", m.ambient);
        AppendColor(out, "Specular", m.specular);
        AppendColor(out, "Emissive", m.emissive);
        AppendFormat(out, "      <Opacity>%.6f</Opacity>\n      <Power>%.6f</Power>\n", m.opacity, m.power);
        // A slot with no map leaves out the DiffuseMap element.
        if (!m.diffuseMap.empty()) {
            AppendFormat(out, "      <DiffuseMap>%s</DiffuseMap>\n", Escape(m.diffuseMap).c_str());
        }
        out += "    </Slot>\n";
    }
    out += "  </Material>\n";
    for (size_t id = 0; id < scene.objects.size(); ++id) {
        const ModelObjectData& o = scene.objects[id];
        AppendFormat(out, "  <Object ID=\"%zu\" Class=\"%s\">\n", id, Escape(o.className).c_str());
        AppendFormat(out, "    <Parent ID=\"%d\"/>\n", o.parent);
        AppendFormat(
            out,
            "    <BoundingBox>\n      <Max>[%.6f, %.6f, %.6f]</Max>\n      <Min>[%.6f, %.6f, %.6f]</Min>\n",
            o.boxMax.x, o.boxMax.y, o.boxMax.z, o.boxMin.x, o.boxMin.y, o.boxMin.z);
        out += "    </BoundingBox>\n";
        AppendMatrix(out, "LocalTM", o.local);
        AppendMatrix(out, "WorldTM", o.world);
        // Only objects with vertices get the geometry sections; the root and the bones skip them.
        if (!o.vertices.empty()) {
            out += "    <Vertex>\n";
            for (const D3DXVECTOR3& v : o.vertices) {
                AppendFormat(out, "      <Value>[%.6f, %.6f, %.6f]</Value>\n", v.x, v.y, v.z);
            }
            out += "    </Vertex>\n    <VertexNormal>\n";
            for (const D3DXVECTOR3& n : o.normals) {
                AppendFormat(out, "      <Value>[%.6f, %.6f, %.6f]</Value>\n", n.x, n.y, n.z);
            }
            out += "    </VertexNormal>\n    <TexVertex>\n";
            for (const D3DXVECTOR2& t : o.texVertices) {
                AppendFormat(out, "      <Value>[%.6f, %.6f]</Value>\n", t.x, t.y);
            }
            AppendFormat(out, "    </TexVertex>\n    <TriIndex MaterialCount=\"%d\">\n", o.materialCount);
            for (size_t t = 0; t < o.triangles.size(); ++t) {
                const auto& f = o.triangles[t];
                AppendFormat(out, "      <Value MaterialID=\"%d\">[%d, %d, %d]</Value>\n",
                             o.triangleMaterials[t], f[0], f[1], f[2]);
            }
            out += "    </TriIndex>\n    <TexIndex>\n";
            for (const auto& f : o.texTriangles) {
                AppendFormat(out, "      <Value>[%d, %d, %d]</Value>\n", f[0], f[1], f[2]);
            }
            out += "    </TexIndex>\n";
        }
        // Each inner Vertex lists the kept bone and weight pairs of one mesh vertex, in vertex
        // order; here only the body has weights.
        if (!o.weights.empty()) {
            out += "    <VertexWeight>\n";
            for (const auto& vertex : o.weights) {
                out += "      <Vertex>\n";
                for (const auto& [bone, weight] : vertex) {
                    AppendFormat(out, "        <Value BoneID=\"%d\">%.6f</Value>\n", bone, weight);
                }
                out += "      </Vertex>\n";
            }
            out += "    </VertexWeight>\n";
        }
        // The Key block appears when any track exists: the pelvis has all three, the other bones
        // only rotations.
        if (!o.positions.empty() || !o.rotations.empty() || !o.scales.empty()) {
            out += "    <Key>\n";
            if (!o.positions.empty()) {
                out += "      <Position>\n";
                for (const ModelVectorKey& k : o.positions) {
                    AppendFormat(out, "        <Value Frame=\"%.1f\">[%.6f, %.6f, %.6f]</Value>\n", k.frame,
                                 k.value.x, k.value.y, k.value.z);
                }
                out += "      </Position>\n";
            }
            if (!o.rotations.empty()) {
                out += "      <Quaternion>\n";
                for (const ModelRotationKey& k : o.rotations) {
                    // Components are written in x, y, z, w order.
                    AppendFormat(out, "        <Value Frame=\"%.1f\">[%.6f, %.6f, %.6f, %.6f]</Value>\n",
                                 k.frame, k.delta.x, k.delta.y, k.delta.z, k.delta.w);
                }
                out += "      </Quaternion>\n";
            }
            if (!o.scales.empty()) {
                out += "      <Scale>\n";
                for (const ModelVectorKey& k : o.scales) {
                    AppendFormat(out, "        <Value Frame=\"%.1f\">[%.6f, %.6f, %.6f]</Value>\n", k.frame,
                                 k.value.x, k.value.y, k.value.z);
                }
                out += "      </Scale>\n";
            }
            out += "    </Key>\n";
        }
        out += "  </Object>\n";
    }
    out += "</Body>\n";
    return out;
}

void ModelGenerator::Generate(const GlyphRenderer& glyphs, std::vector<MediaFile>& out) {
    const std::string xml = FormatXml(BuildScene());
    // The XML text is stored as raw bytes with no terminating null.
    out.push_back({"default.xml", {xml.begin(), xml.end()}});
    const SlimeBody slime;
    // The body texture uses the same KingLook as the body mesh in BuildScene, so mesh and texture
    // match.
    out.push_back({"kingslime.tga", slime.Texture(KingLook(), glyphs).EncodeTga()});
    out.push_back({"crown.tga", CrownTexture().EncodeTga()});
    out.push_back({"flagpole.tga", PoleTexture().EncodeTga()});
    out.push_back({"checker.tga", ClothTexture().EncodeTga()});
}
