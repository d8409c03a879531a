#pragma once
// The first pass after reading a model file: every object whose triangles use several materials
// becomes one sub-object per material, and the ids that refer to objects are renumbered.
#include "animation/ModelData.h"

#include <string>

/// Splits every object with m_matcount n > 1 into n sub-objects (ids k..k+n-1, names " " after the
/// first, the j-th run of equal material ids as the j-th sub-object's triangles), renumbers ids,
/// parents and bone entries, and sets m_objcount to the number of objects. Before changing
/// anything it checks every id the data holds: an object id or bone entry outside m_objname, a
/// parent that is neither -1 nor an object id, texture indices fewer than the triangles of an
/// object to split, or a material count above both the object's runs and the material slots
/// fails the pass with `data` untouched and the reason in `error` (when given).
bool SplitByMaterial(ModelData& data, std::string* error = nullptr);
