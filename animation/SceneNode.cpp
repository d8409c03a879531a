/*
 * Implements the base scene node. Construction copies ids, box and transforms from the model
 * object and builds its keyframe track. Update recomputes the world matrix from the sampled track
 * and the parent's world, which GetWorldBounds, RenderBounds and subclass drawing then read. The
 * box is drawn from vertices and indices in memory, so no device buffers are created.
 */
#include "animation/SceneNode.h"

#include "platform/gfx/Direct3DDevice.h"

#include <cstdint>

namespace {

/// A box corner as drawn: position and a diffuse colour (vertex format XYZ | DIFFUSE).
struct BoxVertex {
    float x, y, z;
    D3DCOLOR color;
};

constexpr D3DCOLOR BoxColor = 0xFFFF0000;

/// The 12 triangles of the box over the corners below.
constexpr std::uint16_t BoxIndices[36] = {0, 1, 2, 0, 2, 3, 4, 6, 5, 4, 7, 6, 0, 3, 7, 0, 7, 4,
                                          1, 5, 6, 1, 6, 2, 3, 2, 6, 3, 6, 7, 0, 4, 5, 0, 5, 1};

} // namespace

SceneNode::SceneNode(Direct3DDevice* owner, const ModelObject& object)
    : id(object.m_id), parentId(object.m_parent), materialId(object.m_matid), boxMax(object.m_bboxmax),
      boxMin(object.m_bboxmin), bindWorld(object.m_worldtm), local(object.m_localtm), world(object.m_localtm),
      track(std::make_unique<AnimationTrack>(object.m_track)), device(owner) {}

SceneNode::~SceneNode() = default;

const D3DXMATRIX* SceneNode::Update(float frame, const D3DXMATRIX& parentWorld) {
    const D3DXMATRIX& a = *track->Sample(frame);
    D3DXMATRIX animated;
    D3DXMatrixMultiply(&animated, &local, &a);
    // When the sampled translation row is all zero, the local translation is kept. For example, a
    // sample with zero translation over a local position of (1,2,3) still yields (1,2,3).
    // Otherwise the sample's translation replaces that of the product.
    const bool noTranslation = a._41 == 0.0f && a._42 == 0.0f && a._43 == 0.0f;
    const D3DXMATRIX& translation = noTranslation ? local : a;
    animated._41 = translation._41;
    animated._42 = translation._42;
    animated._43 = translation._43;
    // The parent world is on the right, so the node's own transform is applied first and the
    // parent's after it.
    D3DXMatrixMultiply(&world, &animated, &parentWorld);
    return &world;
}

int SceneNode::Render(const D3DXMATRIX& modelWorld) {
    return 1;
}

int SceneNode::RenderBounds(const D3DXMATRIX& modelWorld) {
    DrawBox(boxMin, boxMax);
    return 1;
}

void SceneNode::GetWorldBounds(D3DXVECTOR3& outMin, D3DXVECTOR3& outMax) {
    D3DXVec3TransformCoord(&worldBoxMin, &boxMin, &world);
    D3DXVec3TransformCoord(&worldBoxMax, &boxMax, &world);
    outMin = worldBoxMin;
    outMax = worldBoxMax;
}

void SceneNode::DrawBox(const D3DXVECTOR3& lo, const D3DXVECTOR3& hi) {
    const BoxVertex vertices[8] = {
        {lo.x, hi.y, hi.z, BoxColor}, {hi.x, hi.y, hi.z, BoxColor}, {hi.x, hi.y, lo.z, BoxColor},
        {lo.x, hi.y, lo.z, BoxColor}, {lo.x, lo.y, hi.z, BoxColor}, {hi.x, lo.y, hi.z, BoxColor},
        {hi.x, lo.y, lo.z, BoxColor}, {lo.x, lo.y, lo.z, BoxColor},
    };
    // The world transform is multiplied rather than set, so the box lands relative to the model
    // world already on the device.
    device->MultiplyTransform(D3DTS_WORLD, &world);
    device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 8, 12, BoxIndices, D3DFMT_INDEX16, vertices,
                                   sizeof(BoxVertex));
}
