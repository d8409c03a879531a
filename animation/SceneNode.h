#pragma once
// One object of a model in the scene: its transforms, bounding box, material index and keyframe
// track. The base of the node family: plain nodes draw nothing, bones draw a marker cube, mesh
// nodes draw their geometry.
#include "animation/AnimationTrack.h"
#include "animation/ModelObject.h"
#include "animation/NodeKind.h"
#include "platform/math/D3DXMath.h"

#include <cstdint>
#include <memory>

class Direct3DDevice;

class SceneNode {
public:
    /// Takes id, parent, material slot, box and transforms from the object (world := local) and
    /// builds the track from its keys. The device is used for drawing; no reference is taken.
    SceneNode(Direct3DDevice* device, const ModelObject& object);
    virtual ~SceneNode();
    SceneNode(const SceneNode&) = delete;
    SceneNode& operator=(const SceneNode&) = delete;

    /// world := (local × Sample(frame), whose translation row is the sample's translation, or
    /// local's when the sample has none) × parentWorld. Returns the node's matrix for the palette
    /// (world here; the skin matrix for a bone).
    virtual const D3DXMATRIX* Update(float frame, const D3DXMATRIX& parentWorld);
    /// Draws the node; the device's world transform is the model's world matrix. Returns 1.
    virtual int Render(const D3DXMATRIX& modelWorld);
    /// Draws the object-space bounding box as 12 red triangles at the node's world transform
    /// (in whatever fill mode the device has). Returns 1.
    virtual int RenderBounds(const D3DXMATRIX& modelWorld);

    /// Transforms the box corners by the current world matrix into worldBoxMin and worldBoxMax,
    /// and returns them.
    void GetWorldBounds(D3DXVECTOR3& outMin, D3DXVECTOR3& outMax);

    NodeKind Kind() const { return kind; }
    std::int32_t Id() const { return id; }
    std::int32_t ParentId() const { return parentId; }
    std::int32_t MaterialId() const { return materialId; }
    const D3DXMATRIX& World() const { return world; }

protected:
    /// Draws the object-space box from lo to hi as 12 opaque red triangles, after multiplying the
    /// device's world transform by the node's world matrix.
    void DrawBox(const D3DXVECTOR3& lo, const D3DXVECTOR3& hi);

    NodeKind kind = NodeKind::Plain;
    std::int32_t id;
    std::int32_t parentId;   ///< -1 replaced by 0 before construction
    std::int32_t materialId; ///< index into the manager's materials
    D3DXVECTOR3 boxMax;      ///< object space
    D3DXVECTOR3 boxMin;      ///< object space
    D3DXVECTOR3 worldBoxMax; ///< set by GetWorldBounds
    D3DXVECTOR3 worldBoxMin; ///< set by GetWorldBounds
    D3DXMATRIX bindWorld;    ///< world transform in the bind pose
    D3DXMATRIX local;        ///< transform relative to the parent
    D3DXMATRIX world;        ///< current world transform
    std::unique_ptr<AnimationTrack> track;
    Direct3DDevice* device; ///< not owned
};
