#pragma once
// The first pass after reading a model file: every object whose triangles use several materials
// becomes one sub-object per material, and the ids that refer to objects are renumbered.
#include "animation/ModelData.h"

#include <cstdint>
#include <string>

/// Most bytes the sub-objects of one model may take (each a copy of its object's lists); a larger
/// material count is refused instead of filling the memory.
constexpr std::uint64_t SplitMemoryLimit = std::uint64_t{256} << 20;

/// Splits every object with m_matcount n > 1 into n sub-objects (ids k..k+n-1, names " " after the
/// first, the j-th run of equal material ids as the j-th sub-object's triangles; sub-objects past
/// the last run get no triangles), renumbers ids, parents and bone entries, and sets m_objcount to
/// the number of objects. Before changing anything it checks every id the data holds: an object id
/// or bone entry outside m_objname, a parent that is neither -1 nor an object id, texture indices
/// fewer than the triangles of an object to split, or sub-objects that would take more than
/// SplitMemoryLimit fail the pass with `data` untouched and the reason in `error` (when given).
bool SplitByMaterial(ModelData& data, std::string* error = nullptr);
