#pragma once
#include "platform/Result.h"

/// Copies at most length - 1 characters of source into destination and always terminates it
/// (strncpy semantics, then a terminator at index length - 1). E_INVALIDARG when either
/// pointer is null or length < 1.
HRESULT CopyBounded(char* destination, const char* source, int length);
