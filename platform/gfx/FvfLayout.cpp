/*
 * Turns an FVF code into byte offsets of the vertex elements in D3D's fixed order: position, blend
 * weights, blend indices, normal, point size, diffuse, specular, then the texture coordinate sets.
 * The running offset left at the end becomes the stride.
 */
#include "platform/gfx/FvfLayout.h"

FvfLayout FvfLayout::Decode(DWORD fvf) {
    FvfLayout layout;
    UINT offset = 0;
    const DWORD position = fvf & D3DFVF_POSITION_MASK;
    UINT blendValues = 0;
    switch (position) {
    case D3DFVF_XYZ:
        break;
    case D3DFVF_XYZRHW:
        layout.pretransformed = true;
        break;
    case D3DFVF_XYZB1:
    case D3DFVF_XYZB2:
    case D3DFVF_XYZB3:
    case D3DFVF_XYZB4:
    case D3DFVF_XYZB5:
        // XYZB1 to XYZB5 follow XYZRHW in steps of two, so XYZB3 (0x0A) gives (0x0A − 0x04) / 2 =
        // 3 blend values.
        blendValues = (position - D3DFVF_XYZRHW) / 2;
        break;
    default:
        return layout;
    }
    layout.position = 0;
    offset = layout.pretransformed ? 16 : 12;
    if (blendValues > 0) {
        // With a LASTBETA flag the last blend value holds four byte indices instead of a weight:
        // XYZB4 with UBYTE4 gives 3 float weights and indices at offset 12 + 12 = 24.
        const bool indexed = (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) != 0;
        layout.blendWeights = indexed ? blendValues - 1 : blendValues;
        offset += layout.blendWeights * 4;
        if (indexed) {
            layout.blendIndices = static_cast<int>(offset);
            offset += 4;
        }
    }
    if ((fvf & D3DFVF_NORMAL) != 0) {
        layout.normal = static_cast<int>(offset);
        offset += 12;
    }
    if ((fvf & D3DFVF_PSIZE) != 0) {
        layout.pointSize = static_cast<int>(offset);
        offset += 4;
    }
    if ((fvf & D3DFVF_DIFFUSE) != 0) {
        layout.diffuse = static_cast<int>(offset);
        offset += 4;
    }
    if ((fvf & D3DFVF_SPECULAR) != 0) {
        layout.specular = static_cast<int>(offset);
        offset += 4;
    }
    layout.texCount = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // More than eight sets cannot be laid out in texOffset and texSize, so the result is an
    // invalid, default layout.
    if (layout.texCount > 8) {
        return FvfLayout();
    }
    for (UINT i = 0; i < layout.texCount; ++i) {
        static constexpr UINT kSizes[4] = {2, 3, 4, 1}; // D3DFVF_TEXTUREFORMAT2, 3, 4, 1
        // The format of set i sits in two bits starting at bit 16 + 2i.
        layout.texSize[i] = kSizes[(fvf >> (16 + 2 * i)) & 3];
        layout.texOffset[i] = static_cast<int>(offset);
        offset += layout.texSize[i] * 4;
    }
    layout.stride = offset;
    layout.valid = true;
    return layout;
}
