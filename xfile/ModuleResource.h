#pragma once
// Data built into the program and found by name and type, as a Windows module's resources are:
// the program registers a block once at start-up; loaders look it up. Names and types compare
// without case. The blocks are not copied: they must stay valid while registered.
#include <cstddef>

/// Registers (or replaces) the block data[size] under name and type.
void AddModuleResource(const char* name, const char* type, const void* data, std::size_t size);
/// Removes the block registered under name and type, if any.
void RemoveModuleResource(const char* name, const char* type);
/// Finds a block; false when none is registered under name and type.
bool FindModuleResource(const char* name, const char* type, const void** data, std::size_t* size);
