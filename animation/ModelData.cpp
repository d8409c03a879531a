/*
 * Labels an object for messages; an id that is negative or past m_objname gets no name, as in
 * "object (ID -1)".
 */
#include "animation/ModelData.h"

std::string ModelData::ObjectLabel(const ModelObject& object) const {
    std::string label = "object ";
    if (object.m_id >= 0 && static_cast<size_t>(object.m_id) < m_objname.size()) {
        label += "[" + m_objname[static_cast<size_t>(object.m_id)] + "] ";
    }
    return label + "(ID " + std::to_string(object.m_id) + ")";
}
