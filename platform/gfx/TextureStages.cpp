/*
 * Sets fixed-function texture stage states: one helper makes stage 0 multiply texture by diffuse
 * for colour and alpha, the other adds stage 0's coordinate set and transform and turns stage 1
 * off.
 */
#include "platform/gfx/TextureStages.h"

#include "platform/gfx/Direct3DDevice.h"

void SetTextureTimesDiffuse(Direct3DDevice* device) {
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
}

void SetSingleTextureStage(Direct3DDevice* device) {
    SetTextureTimesDiffuse(device);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
    // A disabled stage 1 ends the cascade, so stages past it are not used.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}
