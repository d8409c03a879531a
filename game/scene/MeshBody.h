#pragma once
// One body of the scene: drawn from an X-file mesh and simulated by a physics actor.
#include "platform/gfx/D3DTypes.h"
#include "platform/math/D3DXMath.h"

#include <cstdint>
#include <vector>

class D3DXMesh;
class Direct3DTexture;
class NxActor;

/// A rendered and simulated body. The mesh and the textures are owned (released by the game's
/// DeleteDeviceResources); the actor belongs to the physics scene.
struct MeshBody {
    D3DXMesh* mesh = nullptr;               ///< the loaded mesh; null while not loaded
    std::vector<Direct3DTexture*> textures; ///< one per subset; null where a subset has none
    std::vector<D3DMATERIAL9> materials;    ///< one per subset, Ambient equal to Diffuse
    std::int32_t subsetCount = 0;           ///< number of subsets (materials) of the mesh
    NxActor* actor = nullptr;               ///< the body's actor; not owned; null without one
    D3DXMATRIX world;                       ///< world transform, refreshed from the actor's pose
};
