/*
 * Splits multi-material objects of a model into one object per material. CheckIds validates every
 * id and bounds the memory before anything changes, so a failed check leaves the data as it was.
 * SplitByMaterial then handles one object at a time: it inserts placeholder names, shifts later
 * ids, parents and bone entries, and replaces the object with copies that each hold one run of
 * triangles.
 */
#include "animation/SplitByMaterial.h"

#include <cstdint>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

namespace {

/// Start and length of each maximal run of triangles with the same material id, in list order.
std::vector<std::pair<size_t, size_t>> MaterialRuns(const std::vector<TriFace>& faces) {
    // Faces with materials 2, 2, 5, 2 give runs (0,2), (2,1), (3,1). A material that reappears
    // later opens a new run.
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t t = 0; t < faces.size(); ++t) {
        if (t == 0 || faces[t].matID != faces[t - 1].matID) {
            runs.emplace_back(t, 0);
        }
        ++runs.back().second;
    }
    return runs;
}

/// Bytes one sub-object of `object` holds: its record, the lists copied whole into it, the
/// merged vertices built from its vertex list, and its name entry.
std::uint64_t SubObjectBytes(const ModelObject& object) {
    // Each vertex is counted twice, once as a position and once as the merged SkinVertex built
    // from it. The class name counts by its capacity.
    std::uint64_t bytes =
        sizeof(ModelObject) + sizeof(std::string) +
        object.m_vertex.size() * (sizeof(D3DXVECTOR3) + sizeof(SkinVertex)) +
        object.m_normal.size() * sizeof(D3DXVECTOR3) + object.m_texvertex.size() * sizeof(D3DXVECTOR2) +
        object.m_track.pos.size() * sizeof(PosKey) + object.m_track.rot.size() * sizeof(RotKey) +
        object.m_track.scl.size() * sizeof(SclKey) + object.m_class.capacity();
    for (const VertWeight& weight : object.m_vertweight) {
        bytes += sizeof(VertWeight) + weight.ID.size() * sizeof(std::int32_t) +
                 weight.fWeight.size() * sizeof(float);
    }
    return bytes;
}

bool Reject(std::string* error, std::string reason) {
    if (error != nullptr) {
        *error = std::move(reason);
    }
    return false;
}

/// Checks the ids and counts the split relies on; the reason of the first fault goes to `error`.
bool CheckIds(const ModelData& data, std::string* error) {
    const std::int64_t names = static_cast<std::int64_t>(data.m_objname.size());
    auto isObjectId = [names](std::int32_t id) { return id >= 0 && id < names; };
    for (size_t b = 0; b < data.m_boneid.size(); ++b) {
        if (!isObjectId(data.m_boneid[b])) {
            return Reject(error, "bone " + std::to_string(b) + " has object id " +
                                     std::to_string(data.m_boneid[b]) + ", but there are " +
                                     std::to_string(names) + " object names");
        }
    }
    std::int64_t added = 0;
    std::uint64_t splitBytes = 0;
    for (const auto& object : data.m_object) {
        const std::string label = data.ObjectLabel(*object);
        if (!isObjectId(object->m_id)) {
            return Reject(error, label + " has an id outside the " + std::to_string(names) + " object names");
        }
        // -1 marks a root and is the only parent allowed outside the object ids.
        if (object->m_parent != -1 && !isObjectId(object->m_parent)) {
            return Reject(error, label + " has parent " + std::to_string(object->m_parent) +
                                     ", which is neither -1 nor one of the " + std::to_string(names) +
                                     " object ids");
        }
        if (object->m_matcount <= 1) {
            continue;
        }
        const std::uint64_t count = static_cast<std::uint64_t>(object->m_matcount);
        const std::uint64_t bytes = SubObjectBytes(*object);
        // Dividing what is left of the limit by one copy's size avoids computing count × bytes,
        // which could overflow. For example, with 100 MiB left and 30 MiB per copy, the quotient
        // is 3, so a count of 4 is refused. bytes is at least sizeof(ModelObject), so the division
        // is defined. splitBytes stays within the limit, so the subtraction cannot wrap.
        if (count > (SplitMemoryLimit - splitBytes) / bytes) {
            constexpr double mebibyte = 1 << 20;
            char taken[32];
            std::snprintf(taken, sizeof taken, "%.0f",
                          static_cast<double>(count) * static_cast<double>(bytes) / mebibyte);
            const size_t runs = MaterialRuns(object->m_triindex).size();
            return Reject(error, label + " has MaterialCount " + std::to_string(count) + " (" +
                                     std::to_string(runs) + (runs == 1 ? " material run" : " material runs") +
                                     "): its sub-objects would take " + taken + " MiB, more than the " +
                                     std::to_string(SplitMemoryLimit >> 20) +
                                     " MiB a model's sub-objects may take");
        }
        splitBytes += count * bytes;
        // An empty texture list is accepted. A shorter non-empty list is refused, because the
        // per-run slices taken during the split index it by triangle position.
        if (!object->m_texindex.empty() && object->m_texindex.size() < object->m_triindex.size()) {
            return Reject(error, label + " has " + std::to_string(object->m_triindex.size()) +
                                     " triangles but " + std::to_string(object->m_texindex.size()) +
                                     " texture index entries");
        }
        added += object->m_matcount - 1;
    }
    // added counts the new objects, and the total must still fit the 32-bit ids assigned during
    // the split.
    if (names + added > std::numeric_limits<std::int32_t>::max()) {
        return Reject(error, "the split would make more than 2^31 objects");
    }
    return true;
}

} // namespace

bool SplitByMaterial(ModelData& data, std::string* error) {
    if (!CheckIds(data, error)) {
        return false;
    }
    for (auto it = data.m_object.begin(); it != data.m_object.end();) {
        const ModelObject& object = **it;
        const std::int32_t n = object.m_matcount;
        if (n <= 1) {
            ++it;
            continue;
        }
        // Earlier splits in this loop have already shifted this object's id, so k is its current
        // id.
        const std::int32_t k = object.m_id;
        // n-1 placeholder names go right after k, so sub-object j takes name slot k+j. For
        // example, k=3 and n=3 inserts two names at 4 and 5 and shifts every later id by 2.
        data.m_objname.insert(data.m_objname.begin() + k + 1, static_cast<size_t>(n - 1), std::string(" "));
        for (std::int32_t& bone : data.m_boneid) {
            // The comparison is strict, so bone entries and parents equal to k stay on the first
            // sub-object.
            if (bone > k) {
                bone += n - 1;
            }
        }
        for (auto& other : data.m_object) {
            if (other->m_id > k) {
                other->m_id += n - 1;
            }
            if (other->m_parent > k) {
                other->m_parent += n - 1;
            }
        }

        // The object leaves the list and remains the template that every part is copied from.
        std::unique_ptr<ModelObject> whole = std::move(*it);
        it = data.m_object.erase(it);
        const auto runs = MaterialRuns(whole->m_triindex);
        // The triangle lists are moved out and cleared, so the copies below do not duplicate every
        // triangle. A material count of 1 keeps the parts from being split again.
        std::vector<TriFace> faces = std::move(whole->m_triindex);
        std::vector<TexFace> texFaces = std::move(whole->m_texindex);
        whole->m_triindex.clear();
        whole->m_texindex.clear();
        whole->m_matcount = 1;
        for (std::int32_t j = 0; j < n; ++j) {
            auto part = std::make_unique<ModelObject>(*whole);
            part->m_id = k + j;
            // When n exceeds the number of runs, the extra parts get no triangles. Runs beyond the
            // n-th are not placed in any part.
            if (static_cast<size_t>(j) < runs.size()) {
                const auto [start, length] = runs[static_cast<size_t>(j)];
                part->m_triindex.assign(faces.begin() + static_cast<std::ptrdiff_t>(start),
                                        faces.begin() + static_cast<std::ptrdiff_t>(start + length));
                if (!texFaces.empty()) {
                    part->m_texindex.assign(texFaces.begin() + static_cast<std::ptrdiff_t>(start),
                                            texFaces.begin() + static_cast<std::ptrdiff_t>(start + length));
                }
            }
            // Inserting before it keeps the parts in id order at the old position. It still points
            // at the next unprocessed object, so the parts are not revisited.
            data.m_object.insert(it, std::move(part));
        }
    }
    data.m_objcount = static_cast<std::int32_t>(data.m_object.size());
    return true;
}
