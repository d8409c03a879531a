#pragma once
// A triangle mesh with the behaviour of D3DX's ID3DXMesh: one vertex buffer in a flexible vertex
// format, an index buffer (16-bit unless D3DXMESH_32BIT), one attribute (subset id) per face, an
// optional attribute table, and drawing of one subset at a time through a device. The vertex,
// index and attribute data always live in memory, so a mesh made without a device (device null)
// serves tools and tests: counts, locks, cloning and optimising work; only DrawSubset needs the
// device.
#include "platform/gfx/D3DTypes.h"
#include "platform/gfx/RefCounted.h"
#include "xfile/D3DXBuffer.h"

#include <cstdint>
#include <vector>

class Direct3DDevice;
class Direct3DIndexBuffer;
class Direct3DVertexBuffer;

// Mesh creation options.
constexpr DWORD D3DXMESH_32BIT = 0x001; ///< 32-bit indices; without it indices are 16-bit.
constexpr DWORD D3DXMESH_DONOTCLIP = 0x002;
constexpr DWORD D3DXMESH_POINTS = 0x004;
constexpr DWORD D3DXMESH_RTPATCHES = 0x008;
constexpr DWORD D3DXMESH_VB_SYSTEMMEM = 0x010;
constexpr DWORD D3DXMESH_VB_MANAGED = 0x020;
constexpr DWORD D3DXMESH_VB_WRITEONLY = 0x040;
constexpr DWORD D3DXMESH_VB_DYNAMIC = 0x080;
constexpr DWORD D3DXMESH_IB_SYSTEMMEM = 0x100;
constexpr DWORD D3DXMESH_IB_MANAGED = 0x200;
constexpr DWORD D3DXMESH_IB_WRITEONLY = 0x400;
constexpr DWORD D3DXMESH_IB_DYNAMIC = 0x800;
constexpr DWORD D3DXMESH_VB_SHARE = 0x1000;
constexpr DWORD D3DXMESH_USEHWONLY = 0x2000;
constexpr DWORD D3DXMESH_NPATCHES = 0x4000;
constexpr DWORD D3DXMESH_SYSTEMMEM = 0x110; ///< Vertex and index buffers in system memory.
constexpr DWORD D3DXMESH_MANAGED = 0x220;   ///< Managed buffers: they survive a device reset.
constexpr DWORD D3DXMESH_WRITEONLY = 0x440;
constexpr DWORD D3DXMESH_DYNAMIC = 0x880;

// OptimizeInplace flags.
constexpr DWORD D3DXMESHOPT_DEVICEINDEPENDENT = 0x00400000;
constexpr DWORD D3DXMESHOPT_COMPACT = 0x01000000;     ///< Drop vertices no face uses.
constexpr DWORD D3DXMESHOPT_ATTRSORT = 0x02000000;    ///< Sort faces by attribute; build the table.
constexpr DWORD D3DXMESHOPT_VERTEXCACHE = 0x04000000; ///< Reorder for the post-transform cache.
constexpr DWORD D3DXMESHOPT_STRIPREORDER = 0x08000000;
constexpr DWORD D3DXMESHOPT_IGNOREVERTS = 0x10000000; ///< Reorder faces only.
constexpr DWORD D3DXMESHOPT_DONOTSPLIT = 0x20000000;

/// "No neighbour" in adjacency arrays.
constexpr DWORD D3DX_UNUSED_FACE = 0xFFFFFFFF;

/// One subset's run of faces and the range of vertices they use.
struct D3DXATTRIBUTERANGE {
    DWORD AttribId = 0;
    DWORD FaceStart = 0;
    DWORD FaceCount = 0;
    DWORD VertexStart = 0;
    DWORD VertexCount = 0;
};

class D3DXMesh : public RefCounted {
public:
    /// Number of triangles.
    DWORD GetNumFaces() const { return numFaces; }
    /// Number of vertices.
    DWORD GetNumVertices() const { return numVertices; }
    /// Size of one vertex in bytes (follows from the FVF).
    DWORD GetNumBytesPerVertex() const { return stride; }
    /// The vertex format (D3DFVF_* bits).
    DWORD GetFVF() const { return fvf; }
    /// The creation options (D3DXMESH_* bits).
    DWORD GetOptions() const { return options; }
    /// The device the mesh draws through, with a reference; null (and D3DERR_INVALIDCALL) for a
    /// mesh made without one.
    HRESULT GetDevice(Direct3DDevice** device);

    /// Maps the vertices (GetNumVertices() × GetNumBytesPerVertex() bytes) until the unlock.
    /// D3DLOCK_READONLY promises no writes; other locks refresh the device copy on unlock.
    HRESULT LockVertexBuffer(DWORD flags, void** data);
    HRESULT UnlockVertexBuffer();
    /// Maps the indices: three per face, 16-bit (or 32-bit with D3DXMESH_32BIT), in face order.
    HRESULT LockIndexBuffer(DWORD flags, void** data);
    HRESULT UnlockIndexBuffer();
    /// Maps the attribute (subset id) of every face.
    HRESULT LockAttributeBuffer(DWORD flags, DWORD** data);
    HRESULT UnlockAttributeBuffer();

    /// Copies the attribute table (null table: only its size); size 0 when there is none.
    HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) const;
    /// Replaces the attribute table; every range must lie inside the mesh.
    HRESULT SetAttributeTable(const D3DXATTRIBUTERANGE* table, DWORD size);

    /// Draws the faces whose attribute is attribId with the device's current states (sets the
    /// FVF, stream 0 and the indices). Nothing is drawn for an id no face has.
    HRESULT DrawSubset(DWORD attribId);

    /// A copy with other options (index size, pool) and another vertex format: elements present in
    /// both formats are copied, new ones are zero. Fails when 32-bit indices would have to become
    /// 16-bit ones that cannot hold the vertex count.
    HRESULT CloneMeshFVF(DWORD options, DWORD fvf, Direct3DDevice* device, D3DXMesh** clone);

    /// Reorders faces (and vertices unless D3DXMESHOPT_IGNOREVERTS) by the D3DXMESHOPT_* flags.
    /// adjacencyIn (3 per face) is accepted but not required; adjacencyOut receives the adjacency
    /// of the result, faceRemap[new face] = old face, vertexRemap a buffer of DWORD
    /// [new vertex] = old vertex. Every output may be null.
    HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut, DWORD* faceRemap,
                            D3DXBuffer** vertexRemap);

    /// Three entries per face: the face across edge (v0,v1), (v1,v2), (v2,v0), or D3DX_UNUSED_FACE.
    /// Vertices whose positions differ by at most epsilon on every axis count as one.
    HRESULT GenerateAdjacency(float epsilon, DWORD* adjacency) const;

private:
    friend HRESULT D3DXCreateMeshFVF(DWORD, DWORD, DWORD, DWORD, Direct3DDevice*, D3DXMesh**);

    D3DXMesh() = default;
    ~D3DXMesh() override;

    DWORD Index(std::size_t i) const;
    void SetIndex(std::size_t i, DWORD value);
    HRESULT UploadToDevice();
    void ReleaseDeviceBuffers();

    DWORD numFaces = 0;
    DWORD numVertices = 0;
    DWORD options = 0;
    DWORD fvf = 0;
    DWORD stride = 0;
    std::vector<std::uint8_t> vertices;
    std::vector<std::uint8_t> indices; ///< 2 or 4 bytes per index
    std::vector<DWORD> attributes;
    std::vector<D3DXATTRIBUTERANGE> attributeTable;

    Direct3DDevice* device = nullptr; ///< holds a reference; may be null
    Direct3DVertexBuffer* deviceVertices = nullptr;
    Direct3DIndexBuffer* deviceIndices = nullptr;
    bool deviceCopyStale = true;
    /// Runs of consecutive faces with one attribute, used to draw subsets without a table.
    std::vector<D3DXATTRIBUTERANGE> attributeRuns;
    bool attributeRunsStale = true;

    friend HRESULT D3DXComputeNormals(D3DXMesh*, const DWORD*);
};

/// Creates a mesh of numFaces triangles and numVertices vertices, all zero, in the given vertex
/// format. device may be null: the mesh then works on the processor only. D3DERR_INVALIDCALL for
/// zero counts, a format without XYZ position, or 16-bit indices that cannot address numVertices.
HRESULT D3DXCreateMeshFVF(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf, Direct3DDevice* device,
                          D3DXMesh** mesh);

/// Recomputes every vertex normal as the normalised sum of the area-weighted normals of the faces
/// that use that vertex (clockwise front faces). The format must have D3DFVF_NORMAL. adjacency is
/// accepted for the D3DX signature and not needed: vertices split at a crease keep their own
/// normals.
HRESULT D3DXComputeNormals(D3DXMesh* mesh, const DWORD* adjacency);

/// Bytes of one vertex in the format fvf; 0 for a format without a known position type.
UINT D3DXGetFVFVertexSize(DWORD fvf);
