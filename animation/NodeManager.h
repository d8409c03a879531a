#pragma once
// The scene of one model: a node per object, the materials with their textures, the bone palette
// for the skinned meshes, and the model's world matrix. Each frame Update samples every track and
// composes the hierarchy (bones first, then the others), then Render or RenderBounds draws.
#include "animation/ModelData.h"
#include "animation/NodeMaterial.h"
#include "animation/RenderSet.h"
#include "animation/SceneNode.h"
#include "platform/gfx/D3DTypes.h"
#include "platform/math/D3DXMath.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class MeshNode;

class NodeManager {
public:
    /// Builds the nodes, materials and palette from a parsed model. skinningMode 0 skins weighted
    /// meshes on the processor, 1 and 2 by the device's indexed vertex blending. Textures are
    /// loaded by base name from the working directory; one that cannot be loaded stays null (and
    /// is logged). Parents of -1 become 0 in `data` itself. Null, with the reason in `error`, when
    /// the skinning mode is unknown or the model breaks what drawing relies on: object ids equal
    /// to list positions, parents that are objects, bone entries that are bone objects with an
    /// invertible bind pose, material slots that exist, triangle indices inside the mesh's
    /// vertices and bone numbers inside the bone list.
    static std::unique_ptr<NodeManager> Create(Direct3DDevice* device, ModelData& data, int skinningMode,
                                               std::string* error);
    /// Releases the nodes, their buffers and the textures.
    ~NodeManager();
    NodeManager(const NodeManager&) = delete;
    NodeManager& operator=(const NodeManager&) = delete;

    /// Clamps frame to [animStart, animEnd] (animStart wins when they cross; a frame that is not a
    /// number becomes animStart), updates the bones in bone-list order into the palette, then the
    /// other nodes in ascending id order. A node is composed with its parent's current world
    /// matrix; a node that is its own parent (object 0 without a parent) with the identity.
    /// Returns 1.
    int Update(float frame);
    /// For every node of the set (Bones: the bone list; Others: the other nodes; anything else:
    /// all nodes): sets its material, texture 0 and the model world, then draws it. Returns 1.
    int Render(RenderSet set);
    /// Draws in wireframe the boxes of every node (All), of the bones (Bones) or of the meshes
    /// (Others); nothing for other values. Returns 1.
    int RenderBounds(RenderSet set);
    /// The model's world matrix.
    void SetWorld(const D3DXMATRIX& m) { world = m; }
    /// The greater length of the two far box corners (0 for a model without objects).
    float Radius() const { return radius; }
    float AnimStart() const { return animStart; }
    float AnimEnd() const { return animEnd; }

    /// Releases the mesh buffers in the default pool; call before the device is reset.
    void InvalidateDeviceObjects();
    /// Rebuilds them after the reset. S_OK, or the first failure (that mesh is then not drawn).
    HRESULT RestoreDeviceObjects();

    const std::vector<std::unique_ptr<SceneNode>>& Nodes() const { return nodes; }
    const std::vector<std::int32_t>& BoneList() const { return boneList; }
    const std::vector<std::int32_t>& OtherList() const { return otherList; }
    const std::vector<NodeMaterial>& Materials() const { return materials; }
    const std::vector<D3DXMATRIX>& Palette() const { return palette; }
    const D3DXVECTOR3& FarMax() const { return farMax; }
    const D3DXVECTOR3& FarMin() const { return farMin; }

private:
    explicit NodeManager(Direct3DDevice* owner) : device(owner) {}
    void Build(ModelData& data, int skinningMode);
    void BuildMaterials(const std::vector<MaterialSlot>& slots);

    float animStart = 0;
    float animEnd = 0;
    std::vector<std::int32_t> boneList;  ///< object ids of the bones; a position is a bone number
    std::vector<std::int32_t> otherList; ///< every other object id, ascending
    std::vector<NodeMaterial> materials;
    std::vector<std::unique_ptr<SceneNode>> nodes; ///< one per object; the index is the id
    std::vector<MeshNode*> meshes;                 ///< the mesh nodes among `nodes`
    Direct3DDevice* device;                        ///< not owned
    D3DXMATRIX world;                              ///< the model's world matrix
    std::vector<D3DXMATRIX> palette;               ///< skin matrix per bone, filled by Update
    D3DXVECTOR3 farMax;
    D3DXVECTOR3 farMin;
    float radius = 0;
};
