#pragma once
// One object of a model file (mesh, bone or other scene object) with its transforms, geometry,
// vertex weights and keyframes, and after the merge pass its render-ready vertices.
#include "animation/KeyTrack.h"
#include "animation/SkinVertex.h"
#include "animation/TexFace.h"
#include "animation/TriFace.h"
#include "animation/VertWeight.h"
#include "platform/math/D3DXMath.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct ModelObject {
    std::string m_class;        ///< class name from the file ("Editable_mesh", "Bone", ...)
    std::int32_t m_id = -1;     ///< object id; indexes ModelData::m_objname
    std::int32_t m_parent = -1; ///< parent's object id; -1 for none
    bool m_skin = false;        ///< true when the file gives vertex weights for the object
    D3DXVECTOR3 m_bboxmax;
    D3DXVECTOR3 m_bboxmin;
    D3DXMATRIX m_localtm; ///< row r is the file's r-th "Value" row
    D3DXMATRIX m_worldtm;
    std::vector<D3DXVECTOR3> m_vertex;
    std::vector<D3DXVECTOR3> m_normal;    ///< entry i belongs to vertex i
    std::vector<D3DXVECTOR2> m_texvertex; ///< u, v
    std::int32_t m_matid = 0;             ///< material slot, set by the merge pass
    std::int32_t m_matcount = 0;          ///< the file's "MaterialCount"; 1 in every split sub-object
    std::vector<TriFace> m_triindex;
    std::vector<TexFace> m_texindex;      ///< empty, or one entry per triangle
    std::vector<VertWeight> m_vertweight; ///< empty, or one entry per vertex
    KeyTrack m_track;
    std::vector<SkinVertex> m_mergedvertex;
    std::vector<std::array<std::int32_t, 3>> m_mergedindex; ///< one triple per triangle
};
