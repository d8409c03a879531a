#pragma once
// The second pass after reading a model file: render-ready SkinVertex records and index triples
// for every object, with vertices copied where their triangle corners need other texture
// coordinates.
#include "animation/ModelData.h"
#include "animation/SkinVertex.h"
#include "animation/VertWeight.h"

#include <string>

/// Fills m_matid, m_mergedvertex and m_mergedindex of every object in list order. An object whose
/// data would be read out of range fails the pass (objects before it keep their results; the
/// reason, naming the object and the value, goes to `error` when given): fewer normals or (with
/// m_skin) weight entries than vertices, a vertex or texture index outside its list, fewer texture
/// index entries than triangles, or a packed bone number outside 0..255 or the model's bone list.
bool BuildMergedVertices(ModelData& data, std::string* error = nullptr);

/// Writes the first three weights into `vertex.blend` and the first four bone numbers into the
/// bytes of `vertex.indices` (lists shorter than four count as padded with zeros; entries past
/// the fourth are dropped; weights are not normalised). False, with `vertex` untouched, when one
/// of the four bone numbers lies outside 0..255.
bool PackWeights(SkinVertex& vertex, const VertWeight& weights);
