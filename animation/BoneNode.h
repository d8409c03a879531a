#pragma once
// A bone of a model: a scene node whose skin matrix carries bind-pose vertices to the bone's
// current pose. Drawn as a solid red 2 by 2 by 2 marker cube.
#include "animation/SceneNode.h"

class BoneNode : public SceneNode {
public:
    /// A node of kind Bone; the skin matrix starts as the identity. A bind pose without an inverse
    /// (which the manager refuses for the bones of its palette) counts as the identity.
    BoneNode(Direct3DDevice* device, const ModelObject& object);

    /// Updates world as a SceneNode does, then skinMatrix := Inverse(bindWorld) × world; returns
    /// the skin matrix.
    const D3DXMATRIX* Update(float frame, const D3DXMATRIX& parentWorld) override;
    /// Draws the marker cube (half-size 1) at the bone's world transform. Returns 1.
    int Render(const D3DXMATRIX& modelWorld) override;

    const D3DXMATRIX& SkinMatrix() const { return skinMatrix; }

private:
    D3DXMATRIX inverseBind; ///< Inverse(bindWorld), computed once
    D3DXMATRIX skinMatrix;  ///< identity until the first Update
};
