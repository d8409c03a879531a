#pragma once
// The bounded name copy of the mesh and frame objects.
#include <cstddef>

/// Copies src into dst[size] and terminates it: at most size - 1 bytes, never cutting a UTF-8
/// sequence in half. A null src gives an empty name.
void CopyName(char* dst, std::size_t size, const char* src);
