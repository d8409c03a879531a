#pragma once
// Everything read from one model file, and after the two passes the render-ready objects.
#include "animation/MaterialSlot.h"
#include "animation/ModelObject.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

struct ModelData {
    std::int32_t m_objcount = 0;        ///< "ObjectCount"; after the split, the number of objects
    std::int32_t m_meshcount = 0;       ///< "MeshCount", as read
    float m_animstart = 0;              ///< first animation frame (integer part of "AnimationStart")
    float m_animend = 0;                ///< last animation frame
    std::int32_t m_keytype = 0;         ///< 1 once read; the file's text is not interpreted
    std::vector<std::string> m_objname; ///< object names; the index is the object id
    std::vector<std::int32_t> m_boneid; ///< object ids of the bones; a position is a bone number
    std::vector<MaterialSlot> m_material;
    std::list<std::unique_ptr<ModelObject>> m_object; ///< owned objects in file order

    /// "object [name] (ID n)" for messages; the name is left out when the id has none.
    std::string ObjectLabel(const ModelObject& object) const;
};
