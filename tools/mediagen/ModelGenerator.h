#pragma once
#include <string>
#include <vector>

#include "tools/mediagen/GlyphRenderer.h"
#include "tools/mediagen/MediaFile.h"
#include "tools/mediagen/ModelScene.h"

/// "default.xml", the animated model shown after every shot, and its textures: a green king slime
/// with a crown, waving a chequered flag, that pops up, jumps, cheers, lands and pops away again
/// in one second (model frames 0 to 60, one per rendered frame).
///
/// The objects, in id order: 0 "Bip01" (unanimated root, also bone 0 so that it is never drawn as
/// a marker), the bone chain 1 pelvis -> 2 spine -> 3 head and 4 the flag arm on the spine, 5 the
/// skinned body (weights on pelvis, spine and head), 6 the crown (a rigid mesh on the head) and
/// 7 the flag (pole and cloth: one object with two materials, on the arm). Rotation keys are
/// deltas from the key before. Material textures are named by Windows paths; their files are
/// written, by base name, beside "default.xml".
///
/// The character stands at (10, -5, 20) from the model's origin, facing +z: the game places the
/// origin 40 units towards -z from its camera's target, which is 5 units above the stone it
/// follows, so the slime appears on the board, in view, beside the stones of that row, with its
/// feet on the board's top. It turns once about itself in the air so that both sides see its face.
class ModelGenerator {
public:
    static constexpr int kAnimationEnd = 60;

    /// The model as data.
    static ModelScene BuildScene();
    /// The model file text of `scene`.
    static std::string FormatXml(const ModelScene& scene);
    /// Appends "default.xml" and its four textures to `out`.
    static void Generate(const GlyphRenderer& glyphs, std::vector<MediaFile>& out);
};
