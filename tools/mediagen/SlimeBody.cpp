#include "tools/mediagen/SlimeBody.h"

#include <algorithm>
#include <cmath>

#include "tools/mediagen/MeshBuilder.h"
#include "tools/mediagen/Procedural.h"

using Procedural::Smoothstep;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kRadius = 4.0f;      ///< widest radius
constexpr float kWaist = 2.3f;       ///< height of the widest ring
constexpr float kUpper = 3.7f;       ///< crown height above the widest ring
constexpr float kLower = 2.75f;      ///< lower half-axis; the base cuts it at height 0
constexpr float kPointiness = 1.35f; ///< > 1 gives a softly pointed crown (still convex)
constexpr float kDiscRadius = 0.47f; ///< texture radius of the base rim around the centre
const D3DXVECTOR2 kBottomCentre = {0.93f, 0.93f};
constexpr float kBottomRadius = 0.05f;

/// A point of the blob's outline (the curve turned around the y axis), walked from the crown down.
struct ProfilePoint {
    float radius = 0;  ///< distance from the axis
    float height = 0;  ///< y
    float normalR = 0; ///< outward normal, radial part
    float normalY = 1; ///< outward normal, vertical part
};

/// The outline sampled densely and indexed by arc length from the crown.
class Profile {
public:
    Profile() {
        const int samples = 4000;
        const float end = kPi / 2 + std::asin(kWaist / kLower);
        std::vector<ProfilePoint> raw(samples + 1);
        for (int i = 0; i <= samples; ++i) {
            const float a = end * i / samples;
            if (a <= kPi / 2) {
                const float theta = kPi / 2 - a;
                raw[i].radius = kRadius * std::pow(std::max(0.0f, std::cos(theta)), kPointiness);
                raw[i].height = kWaist + kUpper * std::sin(theta);
            } else {
                const float theta = -(a - kPi / 2);
                raw[i].radius = kRadius * std::cos(theta);
                raw[i].height = std::max(0.0f, kWaist + kLower * std::sin(theta));
            }
        }
        arcs.assign(samples + 1, 0.0f);
        for (int i = 0; i <= samples; ++i) {
            const ProfilePoint& before = raw[std::max(i - 1, 0)];
            const ProfilePoint& after = raw[std::min(i + 1, samples)];
            const float dr = after.radius - before.radius;
            const float dy = after.height - before.height;
            const float length = std::hypot(dr, dy);
            raw[i].normalR = -dy / length;
            raw[i].normalY = dr / length;
            if (i > 0) {
                arcs[i] = arcs[i - 1] +
                          std::hypot(raw[i].radius - raw[i - 1].radius, raw[i].height - raw[i - 1].height);
            }
        }
        raw[0] = {0.0f, raw[0].height, 0.0f, 1.0f};
        points = raw;
    }

    float Length() const { return arcs.back(); }

    /// The outline point at arc length `s` from the crown (clamped to the curve).
    ProfilePoint At(float s) const {
        s = std::clamp(s, 0.0f, Length());
        const size_t i =
            std::min<size_t>(std::upper_bound(arcs.begin(), arcs.end(), s) - arcs.begin(), arcs.size() - 1);
        const size_t j = i == 0 ? 0 : i - 1;
        const float span = arcs[i] - arcs[j];
        const float t = span > 0.0f ? (s - arcs[j]) / span : 0.0f;
        const ProfilePoint& p = points[j];
        const ProfilePoint& q = points[i];
        ProfilePoint out{p.radius + (q.radius - p.radius) * t, p.height + (q.height - p.height) * t,
                         p.normalR + (q.normalR - p.normalR) * t, p.normalY + (q.normalY - p.normalY) * t};
        const float n = std::hypot(out.normalR, out.normalY);
        out.normalR /= n;
        out.normalY /= n;
        return out;
    }

    /// Arc length from the crown to the first point of the upper half at `height`.
    float ArcAtHeight(float height) const {
        float s = 0.0f;
        while (s < Length() && At(s).height > height) {
            s += 0.01f;
        }
        return s;
    }

private:
    std::vector<ProfilePoint> points;
    std::vector<float> arcs;
};

/// Texture coordinates of the horizontal direction (cos phi, sin phi) at arc length `s`: the
/// texture is the blob seen from above, crown in the middle, face downwards, base rim at the edge.
D3DXVECTOR2 DiscUv(const SlimeLook& look, float s, float total, float cosPhi, float sinPhi) {
    const float r = kDiscRadius * s / total;
    // Texture down is the facing direction F; texture right is the right of a viewer in front of
    // the face, (-F.z, F.x) in (x, z).
    return {0.5f + r * (cosPhi * -look.facingZ + sinPhi * look.facingX),
            0.5f + r * (cosPhi * look.facingX + sinPhi * look.facingZ)};
}

XMeshData BuildMesh(const Profile& profile, const SlimeLook& look, float scale) {
    MeshBuilder b;
    const float total = profile.Length();
    const uint32_t crown = b.AddVertex({0, profile.At(0).height * scale, 0}, {0, 1, 0}, {0.5f, 0.5f});
    std::vector<std::vector<uint32_t>> rings;
    for (int i = 1; i <= SlimeBody::kRings; ++i) {
        const float s = total * i / SlimeBody::kRings;
        const ProfilePoint p = profile.At(s);
        std::vector<uint32_t> ring;
        for (int j = 0; j < SlimeBody::kSegments; ++j) {
            const float phi = 2 * kPi * j / SlimeBody::kSegments;
            const float c = std::cos(phi), sn = std::sin(phi);
            ring.push_back(b.AddVertex(D3DXVECTOR3(p.radius * c, p.height, p.radius * sn) * scale,
                                       {p.normalR * c, p.normalY, p.normalR * sn},
                                       DiscUv(look, s, total, c, sn)));
        }
        rings.push_back(ring);
    }
    const int n = SlimeBody::kSegments;
    for (int j = 0; j < n; ++j) {
        b.AddTriangle(crown, rings[0][j], rings[0][(j + 1) % n]);
    }
    for (size_t i = 0; i + 1 < rings.size(); ++i) {
        for (int j = 0; j < n; ++j) {
            b.AddQuad(rings[i][j], rings[i][(j + 1) % n], rings[i + 1][(j + 1) % n], rings[i + 1][j]);
        }
    }
    // The flat base: its own rim vertices (a hard edge) mapped onto a small disc in a corner.
    const float rim = profile.At(total).radius;
    const uint32_t centre = b.AddVertex({0, 0, 0}, {0, -1, 0}, kBottomCentre);
    std::vector<uint32_t> base;
    for (int j = 0; j < n; ++j) {
        const float phi = 2 * kPi * j / n;
        const float c = std::cos(phi), sn = std::sin(phi);
        base.push_back(
            b.AddVertex({rim * c * scale, 0, rim * sn * scale}, {0, -1, 0},
                        {kBottomCentre.x + kBottomRadius * c, kBottomCentre.y + kBottomRadius * sn}));
    }
    for (int j = 0; j < n; ++j) {
        b.AddTriangle(centre, base[j], base[(j + 1) % n]);
    }
    return b.Mesh();
}

/// Signed distance (surface units, negative inside) to an ellipse of half-axes rx (around) and
/// ry (along the outline) centred at (0, 0) of a local surface frame.
float EllipseDistance(float t, float s, float rx, float ry) {
    return (std::hypot(t / rx, s / ry) - 1.0f) * std::min(rx, ry);
}

Rgba Over(const Rgba& under, const Rgba& color, float coverage) {
    return Mix(under, {color.r, color.g, color.b, 1}, std::clamp(coverage * color.a, 0.0f, 1.0f));
}

Image PaintTexture(const Profile& profile, const SlimeLook& look, const GlyphRenderer& glyphs) {
    const int size = SlimeBody::kTextureSize;
    const float total = profile.Length();
    const float unitsPerPixel = total / (kDiscRadius * size); // along the outline
    const float eyeArc = profile.ArcAtHeight(look.eyeHeight);
    const float eyeAngle = 0.38f;
    const Rgba body = look.body;
    const Rgba dark = {body.r * 0.28f, body.g * 0.28f, body.b * 0.34f, 1};

    Image image(size, size);
    image.Shade([&](float px, float py) {
        const float du = px / size - 0.5f;
        const float dv = py / size - 0.5f;
        if (std::hypot(px / size - kBottomCentre.x, py / size - kBottomCentre.y) < kBottomRadius * 1.3f) {
            return Rgba{body.r * 0.45f, body.g * 0.45f, body.b * 0.45f, 1};
        }
        const float r = std::hypot(du, dv);
        const float s = std::min(r / kDiscRadius, 1.0f) * total;
        const ProfilePoint p = profile.At(s);
        // Angle around the axis measured from the face direction, positive to the viewer's right.
        const float a = r > 1e-6f ? std::atan2(du, dv) : 0.0f;
        // Local frame: f towards the face, u up, g to the viewer's right.
        const float nf = p.normalR * std::cos(a), nu = p.normalY, ng = p.normalR * std::sin(a);
        const float lf = 0.42f, lu = 0.85f, lg = -0.32f; // light from above, front-left
        const float diffuse = std::clamp(0.55f + 0.5f * (nf * lf + nu * lu + ng * lg), 0.25f, 1.1f);
        const float occlusion = 0.62f + 0.38f * Smoothstep(0.0f, 2.6f, p.height);
        Rgba c = {body.r * diffuse * occlusion, body.g * diffuse * occlusion, body.b * diffuse * occlusion,
                  1};
        // Jelly glow: the lower flanks catch light through the body.
        const float glow = Smoothstep(0.2f, 0.9f, p.normalR) * Smoothstep(0.0f, 1.8f, p.height) * 0.22f;
        c = Mix(c,
                {std::min(1.0f, body.r + 0.35f), std::min(1.0f, body.g + 0.35f),
                 std::min(1.0f, body.b + 0.35f), 1},
                glow);

        // Face: blush, smile, eyes, in surface units around the eye line.
        const float around = a * p.radius;
        const float blushT = (std::fabs(a) - 0.72f) * p.radius;
        const float blush = Coverage(EllipseDistance(blushT, s - eyeArc - 0.75f, 0.5f, 0.3f) / 0.25f);
        c = Over(c, {1.0f, 0.55f, 0.6f, 0.55f}, blush);
        const float smile = std::fabs(std::hypot(around, s - (eyeArc + 0.55f)) - 0.55f) - 0.07f;
        if (s > eyeArc + 0.55f) {
            c = Over(c, dark, Coverage(smile / unitsPerPixel));
        }
        for (float sign : {-1.0f, 1.0f}) {
            const float t = (a - sign * eyeAngle) * p.radius;
            const float e = s - eyeArc;
            c = Over(c, dark, Coverage(EllipseDistance(t, e, 0.8f, 0.98f) / unitsPerPixel));
            c = Over(c, {1, 1, 1, 1}, Coverage(EllipseDistance(t, e, 0.69f, 0.87f) / unitsPerPixel));
            c = Over(c, {0.06f, 0.05f, 0.08f, 1},
                     Coverage(EllipseDistance(t - sign * 0.07f, e + 0.16f, 0.42f, 0.55f) / unitsPerPixel));
            c = Over(c, {1, 1, 1, 1}, Coverage((std::hypot(t + 0.14f, e + 0.36f) - 0.15f) / unitsPerPixel));
        }
        // Glossy highlight where the light reflects towards a viewer above the face.
        const float hf = 0.4f, hu = 1.0f, hg = -0.18f;
        const float hn = std::hypot(hf, std::hypot(hu, hg));
        const float specular = std::pow(std::max(0.0f, (nf * hf + nu * hu + ng * hg) / hn), 90.0f);
        c = Over(c, {1, 1, 1, 1}, specular * 0.8f);
        // A dark line along the base rim so the blob reads against the board.
        c = Mix(c, dark, Smoothstep(0.45f, 0.05f, p.height) * 0.8f);
        return c;
    });

    if (look.number <= 0) {
        return image;
    }
    const Mask digit = glyphs.Render(std::to_string(look.number), 76);
    const Mask outline = digit.Dilated(4.0f);
    const int x = size / 2 - digit.width / 2;
    const int y = size / 2 - 12 - digit.height / 2;
    const int margin = (outline.width - digit.width) / 2;
    image.Stamp(outline, x - margin, y - margin, dark);
    image.Stamp(digit, x, y, {1.0f, 0.98f, 0.92f, 1});
    return image;
}

} // namespace

struct SlimeBody::Shape {
    Profile profile;
};

SlimeBody::SlimeBody() : shape(new Shape) {}

SlimeBody::~SlimeBody() {
    delete shape;
}

XMeshData SlimeBody::Mesh(const SlimeLook& look, float scale) const {
    return BuildMesh(shape->profile, look, scale);
}

Image SlimeBody::Texture(const SlimeLook& look, const GlyphRenderer& glyphs) const {
    return PaintTexture(shape->profile, look, glyphs);
}
