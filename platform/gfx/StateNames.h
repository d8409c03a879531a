#pragma once
// Direct3D names of state and primitive enumerators, for recorded calls and messages.
#include "platform/gfx/D3DTypes.h"

#include <string>

/// "D3DRS_ZENABLE", or the number for a state without a name.
std::string RenderStateName(DWORD state);
/// "D3DTSS_COLOROP", or the number.
std::string StageStateName(DWORD type);
/// "D3DSAMP_MINFILTER", or the number.
std::string SamplerStateName(DWORD type);
/// "D3DTS_WORLD", "D3DTS_WORLDMATRIX(5)", "D3DTS_TEXTURE0", or the number.
std::string TransformName(DWORD state);
/// "D3DPT_TRIANGLELIST", or the number.
std::string PrimitiveTypeName(DWORD type);
