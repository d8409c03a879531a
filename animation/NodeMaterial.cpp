/*
 * Manages the four owned texture references of a material. Both moves take the source's pointers
 * and null them, so each reference is released once: by the destructor, or by a move assignment
 * that replaces it.
 */
#include "animation/NodeMaterial.h"

#include "platform/gfx/Direct3DTexture.h"

#include <utility>

NodeMaterial::~NodeMaterial() {
    ReleaseTextures();
}

NodeMaterial::NodeMaterial(NodeMaterial&& other) noexcept : material(other.material), opacity(other.opacity) {
    for (int i = 0; i < 4; ++i) {
        textures[i] = std::exchange(other.textures[i], nullptr);
    }
}

NodeMaterial& NodeMaterial::operator=(NodeMaterial&& other) noexcept {
    if (this != &other) {
        // The textures held now are released before the other's are taken, so overwriting a
        // material does not leak its references.
        ReleaseTextures();
        material = other.material;
        opacity = other.opacity;
        for (int i = 0; i < 4; ++i) {
            textures[i] = std::exchange(other.textures[i], nullptr);
        }
    }
    return *this;
}

void NodeMaterial::ReleaseTextures() {
    for (Direct3DTexture*& texture : textures) {
        if (texture != nullptr) {
            texture->Release();
            texture = nullptr;
        }
    }
}
