#pragma once
// Builds small parsed models in code for the scene-node and viewer tests: objects with identity
// transforms unless a test sets them, one material slot, frames 0 to 10.
#include "animation/ModelData.h"

#include <iterator>
#include <memory>
#include <string>

class ModelFixture {
public:
    ModelFixture() {
        data.m_material.resize(1);
        data.m_animstart = 0;
        data.m_animend = 10;
    }

    /// Appends an object of the class with the next id, a box from (-1,-1,-1) to (1,1,1) and
    /// identity transforms.
    ModelObject& Add(const std::string& className, int parent = -1) {
        auto object = std::make_unique<ModelObject>();
        object->m_class = className;
        object->m_id = static_cast<int>(data.m_object.size());
        object->m_parent = parent;
        object->m_bboxmin = D3DXVECTOR3(-1, -1, -1);
        object->m_bboxmax = D3DXVECTOR3(1, 1, 1);
        data.m_objname.push_back("object" + std::to_string(object->m_id));
        data.m_object.push_back(std::move(object));
        ++data.m_objcount;
        return *data.m_object.back();
    }

    /// Appends a bone at a position (local = world = that translation) and lists it as a bone.
    ModelObject& AddBone(const D3DXVECTOR3& at, int parent = -1) {
        ModelObject& bone = Add("Bone", parent);
        D3DXMatrixTranslation(&bone.m_localtm, at.x, at.y, at.z);
        bone.m_worldtm = bone.m_localtm;
        data.m_boneid.push_back(bone.m_id);
        return bone;
    }

    /// Appends a mesh: the square (x0, y0)-(x0 + size, y0 + size) at z = 0 facing -z, as two
    /// triangles, with texture coordinates over the square. With skinned, each vertex follows
    /// bone number `bone` with weight 1.
    ModelObject& AddSquare(float x0, float y0, float size, int parent = -1, bool skinned = false,
                           int bone = 0) {
        ModelObject& mesh = Add("Editable_mesh", parent);
        const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (const auto& c : corners) {
            SkinVertex v;
            v.position = D3DXVECTOR3(x0 + c[0] * size, y0 + c[1] * size, 0);
            v.normal = D3DXVECTOR3(0, 0, -1);
            v.tu = c[0];
            v.tv = 1 - c[1];
            if (skinned) {
                v.blend[0] = 1;
                v.indices = static_cast<std::uint32_t>(bone);
            }
            mesh.m_mergedvertex.push_back(v);
            mesh.m_vertex.push_back(v.position);
        }
        mesh.m_mergedindex = {{0, 1, 2}, {0, 2, 3}};
        mesh.m_triindex.resize(2);
        mesh.m_skin = skinned;
        mesh.m_bboxmin = D3DXVECTOR3(x0, y0, 0);
        mesh.m_bboxmax = D3DXVECTOR3(x0 + size, y0 + size, 0);
        return mesh;
    }

    /// The object with an id.
    ModelObject& Object(int id) {
        auto it = data.m_object.begin();
        std::advance(it, id);
        return **it;
    }

    ModelData data;
};
