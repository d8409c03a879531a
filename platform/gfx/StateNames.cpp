/*
 * Turns numeric Direct3D enumerator values into their names for recorded calls and messages. Each
 * function is a switch over the values it knows and returns the name as a string. Any other value
 * comes back as its decimal number, so every input gives some text. TransformName also builds
 * names for the texture-matrix and world-matrix ranges.
 */
#include "platform/gfx/StateNames.h"

// Covers the render states used by the state-block lists plus D3DRS_WRAP0. A value with no case,
// such as 1, comes back as "1".
std::string RenderStateName(DWORD value) {
    switch (value) {
    case 7:
        return "D3DRS_ZENABLE";
    case 8:
        return "D3DRS_FILLMODE";
    case 9:
        return "D3DRS_SHADEMODE";
    case 14:
        return "D3DRS_ZWRITEENABLE";
    case 15:
        return "D3DRS_ALPHATESTENABLE";
    case 16:
        return "D3DRS_LASTPIXEL";
    case 19:
        return "D3DRS_SRCBLEND";
    case 20:
        return "D3DRS_DESTBLEND";
    case 22:
        return "D3DRS_CULLMODE";
    case 23:
        return "D3DRS_ZFUNC";
    case 24:
        return "D3DRS_ALPHAREF";
    case 25:
        return "D3DRS_ALPHAFUNC";
    case 26:
        return "D3DRS_DITHERENABLE";
    case 27:
        return "D3DRS_ALPHABLENDENABLE";
    case 28:
        return "D3DRS_FOGENABLE";
    case 29:
        return "D3DRS_SPECULARENABLE";
    case 34:
        return "D3DRS_FOGCOLOR";
    case 35:
        return "D3DRS_FOGTABLEMODE";
    case 36:
        return "D3DRS_FOGSTART";
    case 37:
        return "D3DRS_FOGEND";
    case 38:
        return "D3DRS_FOGDENSITY";
    case 48:
        return "D3DRS_RANGEFOGENABLE";
    case 52:
        return "D3DRS_STENCILENABLE";
    case 53:
        return "D3DRS_STENCILFAIL";
    case 54:
        return "D3DRS_STENCILZFAIL";
    case 55:
        return "D3DRS_STENCILPASS";
    case 56:
        return "D3DRS_STENCILFUNC";
    case 57:
        return "D3DRS_STENCILREF";
    case 58:
        return "D3DRS_STENCILMASK";
    case 59:
        return "D3DRS_STENCILWRITEMASK";
    case 60:
        return "D3DRS_TEXTUREFACTOR";
    case 128:
        return "D3DRS_WRAP0";
    case 136:
        return "D3DRS_CLIPPING";
    case 137:
        return "D3DRS_LIGHTING";
    case 139:
        return "D3DRS_AMBIENT";
    case 140:
        return "D3DRS_FOGVERTEXMODE";
    case 141:
        return "D3DRS_COLORVERTEX";
    case 142:
        return "D3DRS_LOCALVIEWER";
    case 143:
        return "D3DRS_NORMALIZENORMALS";
    case 145:
        return "D3DRS_DIFFUSEMATERIALSOURCE";
    case 146:
        return "D3DRS_SPECULARMATERIALSOURCE";
    case 147:
        return "D3DRS_AMBIENTMATERIALSOURCE";
    case 148:
        return "D3DRS_EMISSIVEMATERIALSOURCE";
    case 151:
        return "D3DRS_VERTEXBLEND";
    case 152:
        return "D3DRS_CLIPPLANEENABLE";
    case 154:
        return "D3DRS_POINTSIZE";
    case 161:
        return "D3DRS_MULTISAMPLEANTIALIAS";
    case 162:
        return "D3DRS_MULTISAMPLEMASK";
    case 167:
        return "D3DRS_INDEXEDVERTEXBLENDENABLE";
    case 168:
        return "D3DRS_COLORWRITEENABLE";
    case 170:
        return "D3DRS_TWEENFACTOR";
    case 171:
        return "D3DRS_BLENDOP";
    case 174:
        return "D3DRS_SCISSORTESTENABLE";
    case 175:
        return "D3DRS_SLOPESCALEDEPTHBIAS";
    case 176:
        return "D3DRS_ANTIALIASEDLINEENABLE";
    case 195:
        return "D3DRS_DEPTHBIAS";
    case 206:
        return "D3DRS_SEPARATEALPHABLENDENABLE";
    case 207:
        return "D3DRS_SRCBLENDALPHA";
    case 208:
        return "D3DRS_DESTBLENDALPHA";
    case 209:
        return "D3DRS_BLENDOPALPHA";
    default:
        return std::to_string(value);
    }
}

// The listed values have gaps; a value between them, such as 12, falls to the default and prints
// as "12".
std::string StageStateName(DWORD value) {
    switch (value) {
    case 1:
        return "D3DTSS_COLOROP";
    case 2:
        return "D3DTSS_COLORARG1";
    case 3:
        return "D3DTSS_COLORARG2";
    case 4:
        return "D3DTSS_ALPHAOP";
    case 5:
        return "D3DTSS_ALPHAARG1";
    case 6:
        return "D3DTSS_ALPHAARG2";
    case 7:
        return "D3DTSS_BUMPENVMAT00";
    case 8:
        return "D3DTSS_BUMPENVMAT01";
    case 9:
        return "D3DTSS_BUMPENVMAT10";
    case 10:
        return "D3DTSS_BUMPENVMAT11";
    case 11:
        return "D3DTSS_TEXCOORDINDEX";
    case 22:
        return "D3DTSS_BUMPENVLSCALE";
    case 23:
        return "D3DTSS_BUMPENVLOFFSET";
    case 24:
        return "D3DTSS_TEXTURETRANSFORMFLAGS";
    case 26:
        return "D3DTSS_COLORARG0";
    case 27:
        return "D3DTSS_ALPHAARG0";
    case 28:
        return "D3DTSS_RESULTARG";
    case 32:
        return "D3DTSS_CONSTANT";
    default:
        return std::to_string(value);
    }
}

// The sampler cases form one unbroken run, so only zero and values past the last case print as
// numbers.
std::string SamplerStateName(DWORD value) {
    switch (value) {
    case 1:
        return "D3DSAMP_ADDRESSU";
    case 2:
        return "D3DSAMP_ADDRESSV";
    case 3:
        return "D3DSAMP_ADDRESSW";
    case 4:
        return "D3DSAMP_BORDERCOLOR";
    case 5:
        return "D3DSAMP_MAGFILTER";
    case 6:
        return "D3DSAMP_MINFILTER";
    case 7:
        return "D3DSAMP_MIPFILTER";
    case 8:
        return "D3DSAMP_MIPMAPLODBIAS";
    case 9:
        return "D3DSAMP_MAXMIPLEVEL";
    case 10:
        return "D3DSAMP_MAXANISOTROPY";
    case 11:
        return "D3DSAMP_SRGBTEXTURE";
    case 12:
        return "D3DSAMP_ELEMENTINDEX";
    case 13:
        return "D3DSAMP_DMAPOFFSET";
    default:
        return std::to_string(value);
    }
}

// Values outside the six cases, 0 for example, come back as their number.
std::string PrimitiveTypeName(DWORD value) {
    switch (value) {
    case 1:
        return "D3DPT_POINTLIST";
    case 2:
        return "D3DPT_LINELIST";
    case 3:
        return "D3DPT_LINESTRIP";
    case 4:
        return "D3DPT_TRIANGLELIST";
    case 5:
        return "D3DPT_TRIANGLESTRIP";
    case 6:
        return "D3DPT_TRIANGLEFAN";
    default:
        return std::to_string(value);
    }
}

// Names a transform slot in three steps: first the exact view, projection and world slots, then
// the texture range, then the world-matrix range.
std::string TransformName(DWORD value) {
    switch (value) {
    case D3DTS_VIEW:
        return "D3DTS_VIEW";
    case D3DTS_PROJECTION:
        return "D3DTS_PROJECTION";
    // D3DTS_WORLD is matched here, so it is named "D3DTS_WORLD" and never "D3DTS_WORLDMATRIX(0)".
    case D3DTS_WORLD:
        return "D3DTS_WORLD";
    default:
        break;
    }
    // The subtraction gives the stage, so D3DTS_TEXTURE0 + 3 yields "D3DTS_TEXTURE3".
    if (value >= D3DTS_TEXTURE0 && value <= D3DTS_TEXTURE7) {
        return "D3DTS_TEXTURE" + std::to_string(value - D3DTS_TEXTURE0);
    }
    // The lower bound is exclusive because D3DTS_WORLD itself was named above. D3DTS_WORLD + 5
    // yields "D3DTS_WORLDMATRIX(5)", and the range ends at offset 255.
    if (value > D3DTS_WORLD && value < D3DTS_WORLD + 256) {
        return "D3DTS_WORLDMATRIX(" + std::to_string(value - D3DTS_WORLD) + ")";
    }
    // Any other slot prints as its decimal number.
    return std::to_string(value);
}
