#pragma once
#include "tools/mediagen/GlyphRenderer.h"
#include "tools/mediagen/Image.h"
#include "tools/mediagen/XMeshData.h"

/// How one slime looks: its colour, where its face looks and the number on its crown.
struct SlimeLook {
    Rgba body;              ///< base colour before the painted shading
    float facingX = 1;      ///< horizontal unit direction of the face, x part
    float facingZ = 0;      ///< horizontal unit direction of the face, z part
    int number = 0;         ///< digit painted on the crown, upright for a viewer in front; 0: none
    float eyeHeight = 3.8f; ///< height of the eyes' centres on the unscaled body (crown at 6)
};

/// The jelly blob every slime is made of: a convex body of revolution, 8 units across and 6 tall
/// at scale 1, standing on the origin, with a texture that is the blob seen from above (crown in
/// the middle, the face towards the bottom edge, the base rim on a circle) and shading, eyes,
/// blush and smile painted in, since the game draws it unlit.
class SlimeBody {
public:
    static constexpr int kTextureSize = 256;
    static constexpr int kRings = 24;    ///< vertex rings from the crown down to the base rim
    static constexpr int kSegments = 40; ///< vertices around each ring

    SlimeBody();
    ~SlimeBody();
    SlimeBody(const SlimeBody&) = delete;
    SlimeBody& operator=(const SlimeBody&) = delete;

    /// The mesh scaled by `scale` (vertices, normals, texture coordinates and faces; no names or
    /// materials): a crown vertex, kRings rings of kSegments vertices and a flat base.
    XMeshData Mesh(const SlimeLook& look, float scale) const;
    /// The kTextureSize square texture of `look`.
    Image Texture(const SlimeLook& look, const GlyphRenderer& glyphs) const;

private:
    struct Shape;
    Shape* shape;
};
