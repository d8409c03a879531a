#pragma once
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/math/D3DXMath.h"

/// A key of a position or scale track: model frame and value.
struct ModelVectorKey {
    float frame = 0;
    D3DXVECTOR3 value;
};

/// A key of a rotation track: model frame and the rotation relative to the previous key (the
/// first key's value is not used by readers).
struct ModelRotationKey {
    float frame = 0;
    D3DXQUATERNION delta;
};

/// One material slot of the model file; colours in [0, 255] as the file stores them.
struct ModelMaterial {
    std::array<float, 3> diffuse = {255, 255, 255};
    std::array<float, 3> ambient = {255, 255, 255};
    std::array<float, 3> specular = {0, 0, 0};
    std::array<float, 3> emissive = {0, 0, 0};
    float opacity = 1;
    float power = 10;
    std::string diffuseMap; ///< as written in the file (a Windows path; readers keep its base name)
};

/// One object of the model file, with the file's values before any reader's processing.
struct ModelObjectData {
    std::string name;
    std::string className;      ///< "Biped_Object", "Bone", "Editable_mesh", ...
    int parent = -1;            ///< object id of the parent; -1 for none
    D3DXMATRIX local;           ///< transform relative to the parent
    D3DXMATRIX world;           ///< transform of the bind pose
    D3DXVECTOR3 boxMin, boxMax; ///< object-space bounds
    std::vector<D3DXVECTOR3> vertices;
    std::vector<D3DXVECTOR3> normals;
    std::vector<D3DXVECTOR2> texVertices;
    std::vector<std::array<int, 3>> triangles;
    std::vector<int> triangleMaterials; ///< material slot of each triangle; runs grouped by slot
    int materialCount = 0;              ///< distinct slots among the triangles
    std::vector<std::array<int, 3>> texTriangles;
    std::vector<std::vector<std::pair<int, float>>> weights; ///< per vertex: (bone number, weight)
    std::vector<ModelVectorKey> positions;
    std::vector<ModelRotationKey> rotations;
    std::vector<ModelVectorKey> scales;
};

/// The whole animated model: the object at index i has id i.
struct ModelScene {
    int animationStart = 0;
    int animationEnd = 0;
    std::vector<int> bones; ///< object ids of the bones; a position here is a bone number
    std::vector<ModelMaterial> materials;
    std::vector<ModelObjectData> objects;
};
