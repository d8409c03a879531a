#pragma once
// One drawing material of a model: the device material, the slot's opacity and up to four
// textures (diffuse, bump, specular, displacement), of which only the first is ever bound.
#include "platform/gfx/D3DTypes.h"

class Direct3DTexture;

class NodeMaterial {
public:
    NodeMaterial() = default;
    /// Releases the textures it holds.
    ~NodeMaterial();
    NodeMaterial(const NodeMaterial&) = delete;
    NodeMaterial& operator=(const NodeMaterial&) = delete;
    NodeMaterial(NodeMaterial&& other) noexcept;
    NodeMaterial& operator=(NodeMaterial&& other) noexcept;

    D3DMATERIAL9 material;
    float opacity = 0; ///< also the alpha of the four colours
    /// Owned references; null where the slot names no texture or it could not be loaded.
    Direct3DTexture* textures[4] = {nullptr, nullptr, nullptr, nullptr};

private:
    void ReleaseTextures();
};
