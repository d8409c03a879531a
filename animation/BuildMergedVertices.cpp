/*
 * Turns each parsed object into render-ready vertices and index triples, after first checking
 * every list index the pass will read. Objects are handled one at a time in list order.
 * CheckObject rejects bad data and a counting pass sizes the output. Each original vertex then
 * becomes one SkinVertex with packed bone weights, and a triangle corner that reaches a vertex
 * already holding coordinates gets its own copy with the corner's coordinates. The results replace
 * the object's m_matid, m_mergedvertex and m_mergedindex.
 */
#include "animation/BuildMergedVertices.h"

#include <array>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

// Four bone numbers fill the four bytes of SkinVertex::indices; only three weights are stored.
constexpr size_t PackedBones = 4;
constexpr size_t PackedWeights = 3;

// Stores the reason only when the caller asked for it and always returns false, so a check can end
// with return Reject(...).
bool Reject(std::string* error, std::string reason) {
    if (error != nullptr) {
        *error = std::move(reason);
    }
    return false;
}

// The sign is tested before the cast, so a negative index cannot wrap to a large size_t and pass.
bool InRange(std::int32_t index, size_t size) {
    return index >= 0 && static_cast<size_t>(index) < size;
}

/// Checks every index and count of `object` that building its merged vertices reads.
bool CheckObject(const ModelData& data, const ModelObject& object, std::string* error) {
    const size_t vertices = object.m_vertex.size();
    const size_t triangles = object.m_triindex.size();
    const std::string label = data.ObjectLabel(object);
    if (object.m_normal.size() < vertices) {
        return Reject(error, label + " has " + std::to_string(vertices) + " vertices but " +
                                 std::to_string(object.m_normal.size()) + " normals");
    }
    // Each corner can add at most one copied vertex, so vertices + 3 × triangles bounds the merged
    // count. Keeping it under the int32 maximum keeps the new indices written as std::int32_t in
    // BuildMergedVertices positive. Example: 1000 vertices and 500 triangles allow at most 2500
    // merged vertices.
    if (vertices + 3 * triangles > static_cast<size_t>(std::numeric_limits<std::int32_t>::max())) {
        return Reject(error, label + " has too many vertices and triangles to index");
    }
    if (object.m_skin) {
        if (object.m_vertweight.size() < vertices) {
            return Reject(error, label + " has " + std::to_string(vertices) + " vertices but " +
                                     std::to_string(object.m_vertweight.size()) + " vertex weight entries");
        }
        for (size_t i = 0; i < vertices; ++i) {
            const std::vector<std::int32_t>& bones = object.m_vertweight[i].ID;
            // Only the first four bone numbers are checked, which are the ones PackWeights packs;
            // each must fit a byte and index m_boneid.
            for (size_t b = 0; b < bones.size() && b < PackedBones; ++b) {
                if (!InRange(bones[b], 256) || !InRange(bones[b], data.m_boneid.size())) {
                    return Reject(error, label + ": vertex " + std::to_string(i) + " uses bone number " +
                                             std::to_string(bones[b]) + ", but the model has " +
                                             std::to_string(data.m_boneid.size()) +
                                             " bones and a vertex holds bone numbers 0 to 255");
                }
            }
        }
    }
    const bool textured = !object.m_texindex.empty();
    if (textured && object.m_texindex.size() < triangles) {
        return Reject(error, label + " has " + std::to_string(triangles) + " triangles but " +
                                 std::to_string(object.m_texindex.size()) + " texture index entries");
    }
    for (size_t t = 0; t < triangles; ++t) {
        for (size_t r = 0; r < 3; ++r) {
            const std::int32_t v = object.m_triindex[t].index[r];
            if (!InRange(v, vertices)) {
                return Reject(error, label + ": triangle " + std::to_string(t) + " uses vertex " +
                                         std::to_string(v) + ", but the object has " +
                                         std::to_string(vertices) + " vertices");
            }
            if (textured && !InRange(object.m_texindex[t].index[r], object.m_texvertex.size())) {
                return Reject(error, label + ": triangle " + std::to_string(t) + " uses texture vertex " +
                                         std::to_string(object.m_texindex[t].index[r]) +
                                         ", but the object has " + std::to_string(object.m_texvertex.size()) +
                                         " texture vertices");
            }
        }
    }
    return true;
}

} // namespace

// Checks all four bone numbers before writing anything, so a rejected vertex keeps its old
// contents. Example: IDs {3, 7} give indices = 3 | 7 << 8 = 0x0703, with the two upper bytes zero.
// Weights {0.6, 0.4} give blend {0.6, 0.4, 0}.
bool PackWeights(SkinVertex& vertex, const VertWeight& weights) {
    std::array<std::int32_t, PackedBones> bones{};
    std::array<float, PackedWeights> blend{};
    for (size_t k = 0; k < PackedBones && k < weights.ID.size(); ++k) {
        if (weights.ID[k] < 0 || weights.ID[k] > 255) {
            return false;
        }
        bones[k] = weights.ID[k];
    }
    for (size_t k = 0; k < PackedWeights && k < weights.fWeight.size(); ++k) {
        blend[k] = weights.fWeight[k];
    }
    std::uint32_t indices = 0;
    for (size_t k = 0; k < PackedBones; ++k) {
        indices |= static_cast<std::uint32_t>(bones[k]) << (8 * k);
    }
    for (size_t k = 0; k < PackedWeights; ++k) {
        vertex.blend[k] = blend[k];
    }
    vertex.indices = indices;
    return true;
}

bool BuildMergedVertices(ModelData& data, std::string* error) {
    // Declared outside the loop so its storage is reused; it is reassigned for each textured
    // object.
    std::vector<unsigned char> textured;
    for (auto& pointer : data.m_object) {
        ModelObject& object = *pointer;
        if (!CheckObject(data, object, error)) {
            return false;
        }
        const size_t vertices = object.m_vertex.size();
        const size_t triangles = object.m_triindex.size();
        const bool hasTexFaces = !object.m_texindex.empty();
        auto cornerUv = [&](size_t t, size_t r) -> const D3DXVECTOR2& {
            return object.m_texvertex[static_cast<size_t>(object.m_texindex[t].index[r])];
        };
        auto isSet = [](const D3DXVECTOR2& uv) { return uv.x != UnsetTexCoord && uv.y != UnsetTexCoord; };

        // Counting pass: how many corners find their vertex already holding coordinates. The
        // lists are then sized exactly once, and nothing grows while they are filled.
        size_t copies = 0;
        if (hasTexFaces) {
            textured.assign(vertices, 0);
            for (size_t t = 0; t < triangles; ++t) {
                for (size_t r = 0; r < 3; ++r) {
                    const size_t v = static_cast<size_t>(object.m_triindex[t].index[r]);
                    // A vertex becomes textured once a corner with set coordinates reaches it;
                    // each later corner of that vertex counts one copy whatever its coordinates,
                    // as the fill pass below does.
                    if (textured[v] != 0) {
                        ++copies;
                    } else {
                        textured[v] = isSet(cornerUv(t, r)) ? 1 : 0;
                    }
                }
            }
        }

        std::vector<SkinVertex> merged;
        merged.reserve(vertices + copies);
        for (size_t i = 0; i < vertices; ++i) {
            SkinVertex& vertex = merged.emplace_back();
            vertex.position = object.m_vertex[i];
            vertex.normal = object.m_normal[i];
            if (object.m_skin) {
                // The result can be ignored here because CheckObject already refused every bone
                // number that PackWeights refuses.
                PackWeights(vertex, object.m_vertweight[i]);
            }
        }
        std::vector<std::array<std::int32_t, 3>> triples(triangles);
        for (size_t t = 0; t < triangles; ++t) {
            triples[t] = object.m_triindex[t].index;
            if (!hasTexFaces) {
                continue;
            }
            for (size_t r = 0; r < 3; ++r) {
                const size_t v = static_cast<size_t>(triples[t][r]);
                const D3DXVECTOR2& uv = cornerUv(t, r);
                // While the vertex's own coordinates are unset, the corner writes into it. Once
                // they are set, the corner gets an appended copy with its own coordinates and is
                // pointed at it, so earlier corners keep theirs. Example: in a 10-vertex object,
                // vertex 5 starts unset and is reached by two corners with set coordinates. The
                // first fills vertex 5 and the second is pointed at new vertex 10.
                if (!isSet(D3DXVECTOR2(merged[v].tu, merged[v].tv))) {
                    merged[v].tu = uv.x;
                    merged[v].tv = uv.y;
                } else {
                    SkinVertex copy = merged[v];
                    copy.tu = uv.x;
                    copy.tv = uv.y;
                    triples[t][r] = static_cast<std::int32_t>(merged.size());
                    merged.push_back(copy);
                }
            }
        }
        // An empty object, or a first triangle with a non-positive id, gives slot 0.
        object.m_matid = (triangles > 0 && object.m_triindex[0].matID > 0) ? object.m_triindex[0].matID : 0;
        object.m_mergedvertex = std::move(merged);
        object.m_mergedindex = std::move(triples);
    }
    return true;
}
