/*
 * Validates a parsed model, then turns each object into a scene node, drives them frame by frame
 * and redraws them. Create runs CheckModel before Build, so Build, Update and Render can index
 * nodes, materials, lists and the palette by id or bone number without range checks. Build sorts
 * objects into bones, plain nodes and meshes (rigid, processor-skinned or blended), gives skinned
 * meshes a pointer to the shared palette and records the far box corners. Update refills that
 * palette each frame. The meshes list holds non-owning pointers into nodes for device resets.
 */
#include "animation/NodeManager.h"

#include "animation/BlendedMeshNode.h"
#include "animation/BoneNode.h"
#include "animation/RigidMeshNode.h"
#include "animation/SoftSkinnedMeshNode.h"
#include "log/Logger.h"
#include "platform/gfx/Direct3DDevice.h"
#include "platform/gfx/TextureLoader.h"

#include <cstdio>

namespace {

// Object 0 always counts as a bone, whatever its class.
bool IsBoneObject(const ModelObject& o) {
    return o.m_class == "BoneGeometry" || o.m_class == "Biped_Object" || o.m_class == "Bone" || o.m_id == 0;
}

// An Editable_mesh that is also a bone (for example, object 0) is not a mesh here.
bool IsMeshObject(const ModelObject& o) {
    return !IsBoneObject(o) && o.m_class == "Editable_mesh";
}

// Messages longer than 255 characters are cut off by snprintf.
template <typename... Args>
std::string Format(const char* format, Args... args) {
    char text[256];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

/// What a mesh's triangles and weights must satisfy to be drawn without reading out of range;
/// empty when they do.
std::string CheckMesh(const ModelObject& o, std::size_t boneCount) {
    const std::size_t vertexCount = o.m_mergedvertex.size();
    // Every index of every merged triangle must lie in [0, vertexCount); a mesh with no merged
    // vertices fails on its first triangle.
    for (std::size_t t = 0; t < o.m_mergedindex.size(); ++t) {
        for (const std::int32_t index : o.m_mergedindex[t]) {
            if (index < 0 || static_cast<std::size_t>(index) >= vertexCount) {
                return Format("mesh %d: triangle %zu uses vertex %d of %zu", o.m_id, t, index, vertexCount);
            }
        }
    }
    if (!o.m_skin) {
        return {};
    }
    // Each vertex packs four bone numbers, one per byte with the lowest byte first, and all four
    // are checked whatever their weights: indices 0x00020100 give bones 0, 1, 2, 0, which fails
    // when the model has 2 bones.
    for (std::size_t i = 0; i < vertexCount; ++i) {
        for (int j = 0; j < 4; ++j) {
            const std::uint32_t bone = (o.m_mergedvertex[i].indices >> (8 * j)) & 0xFF;
            if (bone >= boneCount) {
                return Format("mesh %d: vertex %zu is weighted to bone %u, but the model has %zu bones",
                              o.m_id, i, bone, boneCount);
            }
        }
    }
    return {};
}

/// Checks everything the nodes index with before anything is built. Empty when the model can be
/// built.
std::string CheckModel(const ModelData& data, int skinningMode) {
    // The mode is checked first, so an unknown mode is reported even for a well-formed model.
    if (skinningMode < 0 || skinningMode > 2) {
        return Format("skinning mode %d is not 0 (processor), 1 or 2 (vertex blending)", skinningMode);
    }
    const std::vector<const ModelObject*> objects = [&] {
        std::vector<const ModelObject*> list;
        for (const auto& o : data.m_object) {
            list.push_back(o.get());
        }
        return list;
    }();
    const std::size_t n = objects.size();
    for (std::size_t i = 0; i < n; ++i) {
        const ModelObject& o = *objects[i];
        // Ids must equal positions so that Build, Update and Render can use an id directly as an
        // index into nodes.
        if (o.m_id != static_cast<std::int32_t>(i)) {
            return Format("the object at position %zu has ID %d; IDs must number the objects from 0", i,
                          o.m_id);
        }
        // -1 means no parent. Build later rewrites it to 0.
        if (o.m_parent < -1 || o.m_parent >= static_cast<std::int32_t>(n)) {
            return Format("object %d has parent %d, which is no object", o.m_id, o.m_parent);
        }
        if (o.m_matid < 0 || static_cast<std::size_t>(o.m_matid) >= data.m_material.size()) {
            return Format("object %d uses material %d, but the model has %zu material slots", o.m_id,
                          o.m_matid, data.m_material.size());
        }
        if (IsMeshObject(o)) {
            if (std::string fault = CheckMesh(o, data.m_boneid.size()); !fault.empty()) {
                return fault;
            }
        }
    }
    // Each bone entry must name an existing bone object. D3DXMatrixInverse returns null when the
    // world transform is singular.
    for (std::size_t q = 0; q < data.m_boneid.size(); ++q) {
        const std::int32_t id = data.m_boneid[q];
        if (id < 0 || static_cast<std::size_t>(id) >= n) {
            return Format("bone %zu is object %d, which does not exist", q, id);
        }
        const ModelObject& o = *objects[id];
        if (!IsBoneObject(o)) {
            return Format("bone %zu is object %d of class \"%s\", which is not a bone", q, id,
                          o.m_class.c_str());
        }
        D3DXMATRIX inverse;
        if (D3DXMatrixInverse(&inverse, nullptr, &o.m_worldtm) == nullptr) {
            return Format("bone %zu (object %d) has a world transform without an inverse", q, id);
        }
    }
    return {};
}

/// The file name without drive and directories.
std::string BaseName(const std::string& path) {
    const std::size_t cut = path.find_last_of("/\\:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

Direct3DTexture* LoadTexture(Direct3DDevice* device, const std::string& path) {
    if (path.empty()) {
        return nullptr;
    }
    Direct3DTexture* texture = nullptr;
    std::string message;
    if (FAILED(CreateTextureFromFile(device, BaseName(path).c_str(), &texture, &message))) {
        // Also on standard error: a program that shows no log window still names the file.
        std::fprintf(stderr, "%s; the material is drawn without this texture\n", message.c_str());
        if (g_pLog != nullptr)
            g_pLog->Log("%s: the material is drawn without this texture", message.c_str());
    }
    return texture;
}

} // namespace

std::unique_ptr<NodeManager> NodeManager::Create(Direct3DDevice* device, ModelData& data, int skinningMode,
                                                 std::string* error) {
    // Without a device, CheckModel is not run at all.
    const std::string fault = device == nullptr ? "no device to draw with" : CheckModel(data, skinningMode);
    if (!fault.empty()) {
        if (error != nullptr) {
            *error = "cannot build the model: " + fault;
        }
        return nullptr;
    }
    // The constructor is private, so make_unique cannot be used here.
    std::unique_ptr<NodeManager> manager(new NodeManager(device));
    manager->Build(data, skinningMode);
    return manager;
}

NodeManager::~NodeManager() = default;

void NodeManager::Build(ModelData& data, int skinningMode) {
    animStart = data.m_animstart;
    animEnd = data.m_animend;
    boneList = data.m_boneid;
    // One palette matrix per bone-list position; Update fills them.
    palette.resize(boneList.size());

    // Every id is in range because CheckModel passed. The unmarked ids go to otherList in
    // ascending order.
    std::vector<bool> isBone(data.m_object.size(), false);
    for (const std::int32_t id : boneList) {
        isBone[id] = true;
    }
    for (std::size_t i = 0; i < isBone.size(); ++i) {
        if (!isBone[i]) {
            otherList.push_back(static_cast<std::int32_t>(i));
        }
    }
    BuildMaterials(data.m_material);

    for (const auto& object : data.m_object) {
        ModelObject& o = *object;
        // Writes into the caller's data. A parentless object hangs under object 0, and object 0
        // becomes its own parent, which Update treats as a root.
        if (o.m_parent == -1) {
            o.m_parent = 0;
        }
        std::unique_ptr<SceneNode> node;
        if (IsBoneObject(o)) {
            node = std::make_unique<BoneNode>(device, o);
        } else if (o.m_class != "Editable_mesh") {
            node = std::make_unique<SceneNode>(device, o);
        } else {
            std::unique_ptr<MeshNode> mesh;
            // Mode 0 skins on the processor; 1 and 2 both use BlendedMeshNode. The palette pointer
            // stays valid for the manager's lifetime because the vector member is never
            // reassigned.
            if (o.m_skin) {
                std::unique_ptr<SkinnedMeshNode> skinned;
                if (skinningMode == 0) {
                    skinned = std::make_unique<SoftSkinnedMeshNode>(device, o);
                } else {
                    skinned = std::make_unique<BlendedMeshNode>(device, o);
                }
                skinned->SetPalette(&palette);
                mesh = std::move(skinned);
            } else {
                mesh = std::make_unique<RigidMeshNode>(device, o);
            }
            // This raw pointer stays valid after the move below, because only the owning
            // unique_ptr moves, not the node.
            meshes.push_back(mesh.get());
            node = std::move(mesh);
        }
        // Keeps, among all nodes, the world min corner and the world max corner farthest from the
        // origin. For example, min corners (1,0,0) then (0,-3,0) leave (0,-3,0).
        D3DXVECTOR3 wMin, wMax;
        node->GetWorldBounds(wMin, wMax);
        if (D3DXVec3Length(&wMin) > D3DXVec3Length(&farMin)) {
            farMin = wMin;
        }
        if (D3DXVec3Length(&wMax) > D3DXVec3Length(&farMax)) {
            farMax = wMax;
        }
        nodes.push_back(std::move(node));
    }
    const float lengthMax = D3DXVec3Length(&farMax);
    const float lengthMin = D3DXVec3Length(&farMin);
    // Takes the longer of the two kept corners, so the radius measures from the origin rather than
    // from the box centre.
    radius = lengthMax >= lengthMin ? lengthMax : lengthMin;
}

void NodeManager::BuildMaterials(const std::vector<MaterialSlot>& slots) {
    materials.resize(slots.size());
    for (std::size_t k = 0; k < slots.size(); ++k) {
        const MaterialSlot& slot = slots[k];
        NodeMaterial& m = materials[k];
        // The slot's opacity becomes the alpha of all four colours.
        const float a = slot.opacity;
        m.material.Diffuse = {slot.diffuse.r, slot.diffuse.g, slot.diffuse.b, a};
        m.material.Ambient = {slot.ambient.r, slot.ambient.g, slot.ambient.b, a};
        m.material.Specular = {slot.specular.r, slot.specular.g, slot.specular.b, a};
        m.material.Emissive = {slot.emissive.r, slot.emissive.g, slot.emissive.b, a};
        m.material.Power = slot.power;
        m.opacity = a;
        // The texture slots are fixed: 0 diffuse, 1 bump, 2 specular, 3 displacement. An empty
        // path gives null without logging.
        m.textures[0] = LoadTexture(device, slot.diffuseMap);
        m.textures[1] = LoadTexture(device, slot.bumpMap);
        m.textures[2] = LoadTexture(device, slot.specularMap);
        m.textures[3] = LoadTexture(device, slot.displacementMap);
    }
}

int NodeManager::Update(float frame) {
    if (frame > animEnd) {
        frame = animEnd;
    }
    // The negated test also catches NaN, because comparisons with NaN are false. The start is
    // applied last, so with start 10 and end 5, frame 7 becomes 5 and then 10.
    if (!(frame >= animStart)) {
        frame = animStart;
    }
    static const D3DXMATRIX identity;
    const auto parentWorld = [&](const SceneNode& n) -> const D3DXMATRIX& {
        // A node that is its own parent uses the static `identity` in place of a parent world.
        return n.ParentId() == n.Id() ? identity : nodes[n.ParentId()]->World();
    };
    // Bones go first so that other nodes hanging from bones compose with this frame's bone
    // matrices. Palette slot q matches bone number q.
    for (std::size_t q = 0; q < boneList.size(); ++q) {
        SceneNode& n = *nodes[boneList[q]];
        palette[q] = *n.Update(frame, parentWorld(n));
    }
    for (const std::int32_t id : otherList) {
        SceneNode& n = *nodes[id];
        n.Update(frame, parentWorld(n));
    }
    return 1;
}

int NodeManager::Render(RenderSet set) {
    const auto draw = [&](SceneNode& n) {
        // MaterialId was range-checked by CheckModel. Only texture 0 is bound here, even though
        // four may be loaded.
        const NodeMaterial& m = materials[n.MaterialId()];
        device->SetMaterial(&m.material);
        device->SetTexture(0, m.textures[0]);
        device->SetTransform(D3DTS_WORLD, &world);
        n.Render(world);
    };
    if (set == RenderSet::Others || set == RenderSet::Bones) {
        // Any other set value falls through to drawing every node in id order.
        for (const std::int32_t id : set == RenderSet::Others ? otherList : boneList) {
            draw(*nodes[id]);
        }
    } else {
        for (const auto& n : nodes) {
            draw(*n);
        }
    }
    return 1;
}

int NodeManager::RenderBounds(RenderSet set) {
    // Boxes are drawn in wireframe, and the fill mode is put back to solid afterwards. Others
    // means mesh nodes only; plain nodes' boxes are drawn only with All.
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
    for (const auto& n : nodes) {
        device->SetTransform(D3DTS_WORLD, &world);
        if (set == RenderSet::All || (set == RenderSet::Bones && n->Kind() == NodeKind::Bone) ||
            (set == RenderSet::Others && n->Kind() == NodeKind::Mesh)) {
            n->RenderBounds(world);
        }
    }
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    return 1;
}

void NodeManager::InvalidateDeviceObjects() {
    // Only mesh nodes receive the reset calls.
    for (MeshNode* mesh : meshes) {
        mesh->InvalidateDeviceObjects();
    }
}

HRESULT NodeManager::RestoreDeviceObjects() {
    // Keeps the first failure but still restores every remaining mesh.
    HRESULT result = S_OK;
    for (MeshNode* mesh : meshes) {
        const HRESULT hr = mesh->RestoreDeviceObjects();
        if (FAILED(hr) && SUCCEEDED(result)) {
            result = hr;
        }
    }
    return result;
}
