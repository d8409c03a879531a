#pragma once
// The per-object summary of a parsed model, as the model viewer logs it after loading.
#include "animation/ModelData.h"

#include <string>
#include <vector>

/// For every object in list order: a line of 37 hyphens, "ID:[id,name]", "Parent:[id,name]" (name
/// "undefined" for -1), "Vertex:[n]", "Index:[n]", "MergedVertex:[n]", "Skin:[true|false]" and the
/// hyphens again. An id without a name shows an empty name.
std::vector<std::string> ModelSummary(const ModelData& data);
