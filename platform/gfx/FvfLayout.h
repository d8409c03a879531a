#pragma once
// Where each element of a vertex lies for a flexible vertex format code.
#include "platform/gfx/D3DTypes.h"

/// Byte offsets are from the start of a vertex; -1 means the element is absent.
struct FvfLayout {
    bool valid = false;          ///< false for a code with no position or with unknown bits
    UINT stride = 0;             ///< bytes per vertex
    bool pretransformed = false; ///< XYZRHW: screen-space x, y, z and rhw
    int position = -1;           ///< three floats (four with pretransformed)
    UINT blendWeights = 0;       ///< float blend weights after the position (XYZB1..5 minus the index slot)
    int blendIndices = -1;       ///< four unsigned-byte matrix indices (LASTBETA_UBYTE4 / D3DCOLOR)
    int normal = -1;             ///< three floats
    int pointSize = -1;          ///< one float
    int diffuse = -1;            ///< D3DCOLOR
    int specular = -1;           ///< D3DCOLOR
    UINT texCount = 0;           ///< texture coordinate sets
    int texOffset[8] = {};       ///< per set
    UINT texSize[8] = {};        ///< floats per set (1 to 4)

    /// Decodes an FVF code. The result is not valid for codes without a position or with an
    /// unknown position kind.
    static FvfLayout Decode(DWORD fvf);
};
