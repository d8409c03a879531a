#pragma once
// Loading meshes and their materials from X files, with D3DX's behaviour: the file's vertex and
// face order are kept; polygons become triangle fans; a position that its faces give different
// normals becomes one vertex per normal (the first keeps its index, the others are appended in
// the order their corners appear); nothing else is welded or reordered. One attribute per face
// (its material's index), 16-bit indices unless D3DXMESH_32BIT is asked for.
#include "platform/gfx/D3DTypes.h"
#include "xfile/D3DXBuffer.h"
#include "xfile/D3DXMesh.h"

#include <string>

class Direct3DDevice;
class XFileData;

/// One material of a loaded mesh. pTextureFilename points into the same buffer (null when the
/// material names no texture), so the buffer's lifetime covers it.
struct D3DXMATERIAL {
    D3DMATERIAL9 MatD3D;
    char* pTextureFilename;
};

/// Loads every mesh of an X file as one mesh: meshes inside frames are placed by the product of
/// their frames' transformation matrices, their materials follow one another in file order and
/// their faces' attributes are offset accordingly. Outputs (each may be null): adjacency (three
/// DWORD per face, see D3DXMesh::GenerateAdjacency), materials (materialCount D3DXMATERIAL, null
/// when there are none), effectInstances (always set to null), materialCount. On failure the
/// code is returned, nothing is handed out and D3DXGetLastLoadError() says what went wrong.
HRESULT D3DXLoadMeshFromXA(const char* path, DWORD options, Direct3DDevice* device, D3DXBuffer** adjacency,
                           D3DXBuffer** materials, D3DXBuffer** effectInstances, DWORD* materialCount,
                           D3DXMesh** mesh);

/// Loads one Mesh data object (its own vertices, untransformed) in the same way.
HRESULT D3DXLoadMeshFromXof(const XFileData* meshData, DWORD options, Direct3DDevice* device,
                            D3DXBuffer** adjacency, D3DXBuffer** materials, D3DXBuffer** effectInstances,
                            DWORD* materialCount, D3DXMesh** mesh);

/// The message of the calling thread's last failed load ("<file>: <problem>"); empty after a
/// success.
const std::string& D3DXGetLastLoadError();
