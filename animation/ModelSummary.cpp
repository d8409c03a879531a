/*
 * Turns a parsed model into printable lines, eight per object in list order, naming each object
 * and its parent through the model's name table.
 */
#include "animation/ModelSummary.h"

namespace {

// Any id outside m_objname yields a reference to a function-local static empty string, which
// outlives the call, so returning a reference is valid even for a missing name.
const std::string& NameOf(const ModelData& data, std::int32_t id) {
    static const std::string none;
    if (id < 0 || static_cast<size_t>(id) >= data.m_objname.size()) {
        return none;
    }
    return data.m_objname[static_cast<size_t>(id)];
}

} // namespace

std::vector<std::string> ModelSummary(const ModelData& data) {
    const std::string rule(37, '-');
    std::vector<std::string> lines;
    // Each object adds exactly eight lines, so this is the final size: 3 objects give 24 lines.
    lines.reserve(data.m_object.size() * 8);
    for (const auto& object : data.m_object) {
        lines.push_back(rule);
        lines.push_back("ID:[" + std::to_string(object->m_id) + "," + NameOf(data, object->m_id) + "]");
        // Only -1 prints "undefined"; any other parent id without a name prints an empty name.
        const std::string parent = object->m_parent == -1 ? "undefined" : NameOf(data, object->m_parent);
        lines.push_back("Parent:[" + std::to_string(object->m_parent) + "," + parent + "]");
        lines.push_back("Vertex:[" + std::to_string(object->m_vertex.size()) + "]");
        lines.push_back("Index:[" + std::to_string(object->m_triindex.size()) + "]");
        lines.push_back("MergedVertex:[" + std::to_string(object->m_mergedvertex.size()) + "]");
        lines.push_back(std::string("Skin:[") + (object->m_skin ? "true" : "false") + "]");
        lines.push_back(rule);
    }
    return lines;
}
