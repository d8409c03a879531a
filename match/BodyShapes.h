#pragma once
// The collision shapes of the board's bodies, made once from their meshes and shared read-only by
// every match built on them, on any thread.
#include "match/Board.h"

#include <array>
#include <memory>
#include <string>

class D3DXMesh;
class NxPhysicsSDK;
class NxTriangleMesh;

class BodyShapes {
public:
    /// Loads the board's mesh files from mediaDirectory without a device and makes their shapes.
    /// Null, with *error naming the file and the reason, when a body cannot be loaded or the
    /// physics layer refuses its mesh.
    static std::shared_ptr<const BodyShapes> Load(const std::string& mediaDirectory, std::string* error);
    /// Makes the shapes from meshes already loaded, one per body in board order (the game's render
    /// meshes); bodies of the same mesh file share one shape. Null, with *error naming the file
    /// and the reason, when a mesh is missing or refused.
    static std::shared_ptr<const BodyShapes> FromMeshes(const std::array<D3DXMesh*, kBodyCount>& meshes,
                                                        std::string* error);
    ~BodyShapes();

    /// The SDK whose materials and meshes the shapes are; matches build their scenes on it.
    const NxPhysicsSDK& Sdk() const { return *sdk; }
    /// The shape of body 0..kBodyCount-1.
    const NxTriangleMesh* Shape(int body) const { return shapes[static_cast<std::size_t>(body)]; }

private:
    BodyShapes() = default;

    std::unique_ptr<NxPhysicsSDK> sdk;
    std::array<const NxTriangleMesh*, kBodyCount> shapes{};
};
