/*
 * Builds the test scene's meshes in code and turns them into physics actors. BoxGeometry and
 * StoneGeometry fill a MeshGeometry with points and 16-bit triangle indices. MakeMesh copies one
 * into a D3DX mesh of any vertex layout that starts with the position. GameBoard lists the 22
 * bodies, which share two static geometries. CreateGameBoard walks that list in order, making a
 * mesh and an actor for each body and releasing each mesh once its actor exists.
 */
#include "BoardScene.h"

#include "xfile/D3DXMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// Appends the corners centre-u-v, centre+u-v, centre+u+v and centre-u+v, then the triangles (0, 1,
// 2) and (0, 2, 3) offset by the current point count. The offset is 16-bit, so a mesh built this
// way must stay under 65,536 points.
void AddQuad(MeshGeometry& mesh, const NxVec3& centre, const NxVec3& u, const NxVec3& v) {
    const auto first = std::uint16_t(mesh.points.size());
    mesh.points.insert(mesh.points.end(), {centre - u - v, centre + u - v, centre + u + v, centre - u + v});
    mesh.indices.insert(mesh.indices.end(), {first, std::uint16_t(first + 1), std::uint16_t(first + 2), first,
                                             std::uint16_t(first + 2), std::uint16_t(first + 3)});
}

} // namespace

MeshGeometry BoxGeometry(const NxVec3& size, bool originAtBase) {
    const NxVec3 h = size * 0.5f;
    // With originAtBase the centre is raised by half the height, so the bottom face lies on y = 0.
    // For size (30, 30, 30), c is (0, 15, 0) and the box spans y 0 to 30. The six quads give 24
    // points and 36 indices.
    const NxVec3 c{0, originAtBase ? h.y : 0, 0};
    MeshGeometry mesh;
    // u x v points out of each face, which makes the triangles clockwise seen from outside in
    // Direct3D's left-handed view.
    AddQuad(mesh, c + NxVec3{h.x, 0, 0}, {0, h.y, 0}, {0, 0, h.z});
    AddQuad(mesh, c - NxVec3{h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0});
    AddQuad(mesh, c + NxVec3{0, h.y, 0}, {0, 0, h.z}, {h.x, 0, 0});
    AddQuad(mesh, c - NxVec3{0, h.y, 0}, {h.x, 0, 0}, {0, 0, h.z});
    AddQuad(mesh, c + NxVec3{0, 0, h.z}, {h.x, 0, 0}, {0, h.y, 0});
    AddQuad(mesh, c - NxVec3{0, 0, h.z}, {0, h.y, 0}, {h.x, 0, 0});
    return mesh;
}

MeshGeometry StoneGeometry() {
    constexpr int rings = 24;    // latitude bands from pole to pole
    constexpr int segments = 32; // longitude bands; each ring has segments + 1 vertices (seam)
    constexpr float radius = 4, halfHeight = 3.5f, centreY = 2.5f;
    MeshGeometry mesh;
    // The top pole at y = 6 (2.5 + 3.5) is point 0. Rings 1 to 23 follow with 33 points each, then
    // the bottom centre, for 761 points in all.
    mesh.points.push_back({0, centreY + halfHeight, 0});
    for (int r = 1; r < rings; ++r) {
        const double latitude = std::numbers::pi / 2 - std::numbers::pi * r / rings;
        for (int s = 0; s <= segments; ++s) {
            // s % segments puts column 32 at the same place as column 0, which makes the seam's
            // duplicate column.
            const double longitude = 2 * std::numbers::pi * (s % segments) / segments;
            // The lower rings are clamped to y = 0, which flattens the base. At r = 20 the
            // latitude is -pi/3, and 2.5 + 3.5 sin(-pi/3) is about -0.53, so y becomes 0 while x
            // and z keep radius 4 cos(-pi/3) = 2.
            const float y = std::max(0.0f, float(centreY + halfHeight * std::sin(latitude)));
            mesh.points.push_back({float(radius * std::cos(latitude) * std::cos(longitude)), y,
                                   float(radius * std::cos(latitude) * std::sin(longitude))});
        }
    }
    mesh.points.push_back({0, 0, 0});
    // Index of column s on ring r. The pole takes index 0, so ring r starts at 1 + (r - 1) * 33;
    // for example, ring(2, 0) is 34.
    const auto ring = [](int r, int s) { return std::uint16_t(1 + (r - 1) * (segments + 1) + s); };
    // The bottom centre was pushed last, so its index is the final one.
    const auto bottom = std::uint16_t(mesh.points.size() - 1);
    // Each longitude band gets a triangle to the top pole, two triangles for each of the 22 pairs
    // of neighbouring rings, and a triangle to the bottom point. That is 46 triangles per band and
    // 1,472 in all.
    for (int s = 0; s < segments; ++s) {
        mesh.indices.insert(mesh.indices.end(), {0, ring(1, s + 1), ring(1, s)});
        for (int r = 1; r + 1 < rings; ++r) {
            mesh.indices.insert(mesh.indices.end(), {ring(r, s), ring(r + 1, s + 1), ring(r + 1, s),
                                                     ring(r, s), ring(r, s + 1), ring(r + 1, s + 1)});
        }
        mesh.indices.insert(mesh.indices.end(), {ring(rings - 1, s), ring(rings - 1, s + 1), bottom});
    }
    return mesh;
}

D3DXMesh* MakeMesh(const MeshGeometry& geometry, DWORD fvf, DWORD options) {
    D3DXMesh* mesh = nullptr;
    const auto faces = DWORD(geometry.indices.size() / 3);
    const auto vertices = DWORD(geometry.points.size());
    // The mesh is made without a device; if creation fails, null is returned before any buffer is
    // touched.
    if (FAILED(D3DXCreateMeshFVF(faces, vertices, options, fvf, nullptr, &mesh))) {
        return nullptr;
    }
    // The stride comes from the mesh, so layouts with normals or texture coordinates step over
    // their extra bytes.
    const DWORD stride = mesh->GetNumBytesPerVertex();
    void* data = nullptr;
    mesh->LockVertexBuffer(0, &data);
    auto* bytes = static_cast<unsigned char*>(data);
    for (DWORD i = 0; i < vertices; ++i) {
        unsigned char* vertex = bytes + std::size_t{i} * stride;
        // The whole vertex is first filled with the byte 0x5A + i, wrapping at 256, and then the
        // position overwrites its first 12 bytes. For example, vertex 3 ends up with 0x5D in every
        // byte after its position.
        std::fill(vertex, vertex + stride, std::uint8_t(0x5A + i));
        std::memcpy(vertex, &geometry.points[i], sizeof(NxVec3));
    }
    mesh->UnlockVertexBuffer();
    mesh->LockIndexBuffer(0, &data);
    for (std::size_t j = 0; j < geometry.indices.size(); ++j) {
        // The index width follows the D3DXMESH_32BIT option the mesh was created with; when it is
        // set, the geometry's 16-bit indices are widened.
        if (options & D3DXMESH_32BIT) {
            static_cast<std::uint32_t*>(data)[j] = geometry.indices[j];
        } else {
            static_cast<std::uint16_t*>(data)[j] = geometry.indices[j];
        }
    }
    mesh->UnlockIndexBuffer();
    return mesh;
}

const std::vector<BoardBody>& GameBoard() {
    // Function-local statics are built once, on the first call. The bodies hold pointers to stone
    // and block, which stay valid for the rest of the program.
    static const MeshGeometry stone = StoneGeometry();
    static const MeshGeometry block = BoxGeometry({30, 30, 30}, true);
    static const std::vector<BoardBody> bodies = [] {
        const float stoneDensity[5] = {30, 20, 40, 10, 100};
        std::vector<BoardBody> list;
        // Stones come first and take list indices 0 to 9: five at x = -25, then five at x = 25.
        // Each sits at y = 31.5, with z = -30, -15, 0, 15, 30 and densities 30, 20, 40, 10, 100 in
        // that order.
        for (const float x : {-25.0f, 25.0f}) {
            for (int i = 0; i < 5; ++i) {
                list.push_back({&stone, {x, 31.5f, -30.0f + 15.0f * i}, stoneDensity[i]});
            }
        }
        // Eight tiles of density 1000 follow as indices 10 to 17, then four cubes of density 10000
        // as indices 18 to 21.
        for (const NxVec3& tile : {NxVec3{-30.1f, 0, 30.1f}, NxVec3{0, 0, 20.1f}, NxVec3{30.1f, 0, 30.1f},
                                   NxVec3{30.1f, 0, 0}, NxVec3{30.1f, 0, -30.1f}, NxVec3{0, 0, -20.1f},
                                   NxVec3{-30.1f, 0, -30.1f}, NxVec3{-30.1f, 0, 0}}) {
            list.push_back({&block, tile, 1000});
        }
        for (const NxVec3& cube :
             {NxVec3{90.5f, 0, 0}, NxVec3{-90.5f, 0, 0}, NxVec3{0, 0, -90.5f}, NxVec3{0, 0, 90.5f}}) {
            list.push_back({&block, cube, 10000});
        }
        return list;
    }();
    return bodies;
}

std::vector<NxActor*> CreateGameBoard() {
    std::vector<NxActor*> actors;
    for (const BoardBody& body : GameBoard()) {
        D3DXMesh* mesh = MakeMesh(*body.geometry);
        // The actor is pushed even when null, so actors[i] always belongs to GameBoard()[i]. A
        // null mesh from MakeMesh is passed straight to CreateMeshActor.
        actors.push_back(CreateMeshActor(mesh, body.position, body.density));
        if (mesh != nullptr) {
            mesh->Release();
        }
    }
    return actors;
}
