#pragma once
// A mesh without vertex weights: positions, normals and texture coordinates in a default-pool
// vertex buffer (format XYZ | NORMAL | TEX1), drawn at the node's world transform.
#include "animation/MeshNode.h"

class RigidMeshNode : public MeshNode {
public:
    /// Builds the vertex and index buffers from the object's merged vertices and triangles.
    RigidMeshNode(Direct3DDevice* device, const ModelObject& object);

    /// Multiplies the device's world transform by the node's world matrix and draws the
    /// triangles from the buffers. Returns 1.
    int Render(const D3DXMATRIX& modelWorld) override;
};
