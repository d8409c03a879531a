/*
 * Implements the mesh as CPU-side byte vectors of vertices, of indices (16- or 32-bit, chosen by
 * D3DXMESH_32BIT) and of one attribute per face. Lock calls hand out pointers into those vectors
 * and mark what depends on them as stale. DrawSubset then lazily creates and fills device vertex
 * and index buffers and draws the faces of one attribute. OptimizeInplace reorders faces by
 * attribute and a simulated vertex cache, renumbers vertices by first use and rebuilds the
 * attribute table. GenerateAdjacency, CloneMeshFVF and D3DXComputeNormals read the same vectors,
 * with the position taken from the start of each vertex.
 */
#include "xfile/D3DXMesh.h"

#include "platform/gfx/Direct3DDevice.h"
#include "platform/gfx/FvfLayout.h"
#include "platform/math/D3DXMath.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <numeric>
#include <unordered_map>

namespace {

// Largest vertex count D3DXCreateMeshFVF accepts without D3DXMESH_32BIT.
constexpr DWORD kMaxIndex16Vertices = 0xFFFF;

// Bytes of the position block: position, blend weights and blend indices.
UINT PositionBlockSize(const FvfLayout& layout) {
    // A pretransformed position has four floats instead of three, each blend weight adds a float
    // and blend indices add four bytes; for example two weights on an untransformed position give
    // 12 + 8 = 20 bytes.
    return (layout.pretransformed ? 16 : 12) + 4 * layout.blendWeights + (layout.blendIndices >= 0 ? 4 : 0);
}

// The managed bit wins over the system-memory bit; with neither set the default pool is used.
D3DPOOL PoolOf(DWORD options, DWORD managedBit, DWORD systemBit) {
    if (options & managedBit)
        return D3DPOOL_MANAGED;
    if (options & systemBit)
        return D3DPOOL_SYSTEMMEM;
    return D3DPOOL_DEFAULT;
}

// Reads the first three floats of the vertex, so it relies on the position being at offset 0.
D3DXVECTOR3 PositionAt(const std::vector<std::uint8_t>& vertices, DWORD stride, DWORD vertex) {
    D3DXVECTOR3 p;
    std::memcpy(&p, vertices.data() + std::size_t(vertex) * stride, sizeof p);
    return p;
}

// Linear-speed vertex cache optimisation (a post-transform cache of kCacheSize entries is
// simulated; each step emits the triangle whose vertices score highest: recently used vertices
// and vertices with few remaining triangles score high). faces holds triangle ids; tri gives
// their three vertex indices.
constexpr int kCacheSize = 32;

// Vertices with no triangles left score -1 so they never pull a triangle forward. The last
// triangle's three vertices (cache slots 0 to 2) get a flat 0.75, and later slots decay from 1 at
// slot 3 towards 0 at slot 31. Every live vertex adds 2/sqrt(remaining). For example, slot 3 with
// four triangles left scores 1 + 1 = 2, and an uncached vertex with one triangle left also scores
// 2.
float VertexScore(int cachePosition, int remaining) {
    if (remaining == 0)
        return -1.0f;
    float score = 0.0f;
    if (cachePosition >= 0) {
        if (cachePosition < 3) {
            score = 0.75f;
        } else {
            const float scaler = 1.0f / (kCacheSize - 3);
            score = std::pow(1.0f - (cachePosition - 3) * scaler, 1.5f);
        }
    }
    return score + 2.0f / std::sqrt(static_cast<float>(remaining));
}

// tri(face, k) must return an index below numVertices for every face in faces. With fewer than two
// faces the order is left unchanged.
template <typename IndexOf>
void OrderForVertexCache(std::vector<DWORD>& faces, DWORD numVertices, IndexOf tri) {
    const std::size_t n = faces.size();
    if (n < 2)
        return;
    // Vertex -> the local triangles that use it.
    std::vector<int> remaining(numVertices, 0);
    // A vertex repeated within one triangle is counted once per corner, and it is decremented the
    // same way when emitted.
    for (std::size_t t = 0; t < n; ++t)
        for (int k = 0; k < 3; ++k)
            ++remaining[tri(faces[t], k)];
    // Prefix sums give a compact table: uses[start[v]] up to uses[start[v + 1]] hold the positions
    // in faces (not face ids) of the triangles using v.
    std::vector<std::size_t> start(std::size_t(numVertices) + 1, 0);
    for (DWORD v = 0; v < numVertices; ++v)
        start[v + 1] = start[v] + remaining[v];
    // fill is each vertex's write cursor while uses is filled.
    std::vector<std::size_t> fill(start.begin(), start.end() - 1);
    std::vector<std::size_t> uses(start.back());
    for (std::size_t t = 0; t < n; ++t)
        for (int k = 0; k < 3; ++k)
            uses[fill[tri(faces[t], k)]++] = t;

    // A cache position of -1 means the vertex is not in the simulated cache.
    std::vector<int> cachePos(numVertices, -1);
    std::vector<float> vScore(numVertices, 0.0f);
    for (DWORD v = 0; v < numVertices; ++v)
        if (remaining[v] > 0)
            vScore[v] = VertexScore(-1, remaining[v]);
    std::vector<float> tScore(n);
    std::vector<bool> emitted(n, false);
    for (std::size_t t = 0; t < n; ++t)
        tScore[t] = vScore[tri(faces[t], 0)] + vScore[tri(faces[t], 1)] + vScore[tri(faces[t], 2)];

    std::vector<DWORD> cache;
    std::vector<DWORD> order;
    order.reserve(n);
    std::size_t scan = 0;
    std::size_t best = 0;
    // The first triangle is the one with the highest initial score; on a tie the earliest position
    // wins.
    for (std::size_t t = 1; t < n; ++t)
        if (tScore[t] > tScore[best])
            best = t;
    // Each pass emits exactly one triangle, so the loop runs n times.
    while (order.size() < n) {
        emitted[best] = true;
        order.push_back(faces[best]);
        // Move the triangle's vertices to the front of the cache.
        std::vector<DWORD> next;
        // next receives the emitted triangle's distinct vertices first, then the old cache entries
        // not already in it, so it can reach 35 entries before being cut back to 32.
        for (int k = 0; k < 3; ++k) {
            const DWORD v = tri(faces[best], k);
            if (std::find(next.begin(), next.end(), v) == next.end())
                next.push_back(v);
            --remaining[v];
        }
        for (DWORD v : cache)
            if (std::find(next.begin(), next.end(), v) == next.end())
                next.push_back(v);
        // Vertices pushed past the last slot leave the cache and lose their position before the
        // list is truncated.
        for (std::size_t i = kCacheSize; i < next.size(); ++i)
            cachePos[next[i]] = -1;
        if (next.size() > kCacheSize)
            next.resize(kCacheSize);
        cache.swap(next);
        for (std::size_t i = 0; i < cache.size(); ++i)
            cachePos[cache[i]] = static_cast<int>(i);
        // Rescore the vertices still affected and their triangles; pick the best among them.
        float bestScore = -1.0f;
        std::size_t candidate = n;
        for (DWORD v : cache)
            vScore[v] = VertexScore(cachePos[v], remaining[v]);
        for (int k = 0; k < 3; ++k)
            vScore[tri(faces[best], k)] =
                VertexScore(cachePos[tri(faces[best], k)], remaining[tri(faces[best], k)]);
        // Only unemitted triangles that touch a cached vertex are rescored and considered. A
        // triangle touching several cached vertices is visited more than once, which changes
        // nothing. Because the comparison is strict, the first one found keeps a tie.
        for (DWORD v : cache) {
            for (std::size_t u = start[v]; u < start[v + 1]; ++u) {
                const std::size_t t = uses[u];
                if (emitted[t])
                    continue;
                tScore[t] = vScore[tri(faces[t], 0)] + vScore[tri(faces[t], 1)] + vScore[tri(faces[t], 2)];
                // Any live triangle scores above 0, since each of its vertices has at least one
                // triangle left, so it always beats the initial -1.
                if (tScore[t] > bestScore) {
                    bestScore = tScore[t];
                    candidate = t;
                }
            }
        }
        // When no live triangle touches the cache, the lowest-position unemitted triangle is
        // taken. scan only moves forward because emitted flags never clear.
        if (candidate == n) {
            while (scan < n && emitted[scan])
                ++scan;
            candidate = scan;
        }
        best = candidate;
    }
    faces.swap(order);
}

} // namespace

// Releases the device buffers and the device reference taken by D3DXCreateMeshFVF.
D3DXMesh::~D3DXMesh() {
    ReleaseDeviceBuffers();
    if (device != nullptr)
        device->Release();
}

// *out is written even when there is no device. On success the caller receives an added reference
// that it must release.
HRESULT D3DXMesh::GetDevice(Direct3DDevice** out) {
    if (out == nullptr)
        return D3DERR_INVALIDCALL;
    *out = device;
    if (device == nullptr)
        return D3DERR_INVALIDCALL;
    device->AddRef();
    return S_OK;
}

// memcpy avoids assuming the byte vector is aligned for the index width, and that width follows
// the mesh's options.
DWORD D3DXMesh::Index(std::size_t i) const {
    if (options & D3DXMESH_32BIT) {
        DWORD v;
        std::memcpy(&v, indices.data() + i * 4, 4);
        return v;
    }
    std::uint16_t v;
    std::memcpy(&v, indices.data() + i * 2, 2);
    return v;
}

void D3DXMesh::SetIndex(std::size_t i, DWORD value) {
    if (options & D3DXMESH_32BIT) {
        std::memcpy(indices.data() + i * 4, &value, 4);
    } else {
        // In 16-bit meshes values above 0xFFFF are truncated to their low 16 bits.
        const auto v = static_cast<std::uint16_t>(value);
        std::memcpy(indices.data() + i * 2, &v, 2);
    }
}

// The pointer goes straight into the CPU copy, and unlocking does nothing. Any lock without
// D3DLOCK_READONLY makes the next DrawSubset re-upload both buffers. OptimizeInplace replaces the
// storage, so a pointer from an earlier lock no longer points into the mesh.
HRESULT D3DXMesh::LockVertexBuffer(DWORD flags, void** data) {
    if (data == nullptr)
        return D3DERR_INVALIDCALL;
    *data = vertices.data();
    if (!(flags & D3DLOCK_READONLY))
        deviceCopyStale = true;
    return S_OK;
}

HRESULT D3DXMesh::UnlockVertexBuffer() {
    return S_OK;
}

HRESULT D3DXMesh::LockIndexBuffer(DWORD flags, void** data) {
    if (data == nullptr)
        return D3DERR_INVALIDCALL;
    *data = indices.data();
    if (!(flags & D3DLOCK_READONLY))
        deviceCopyStale = true;
    return S_OK;
}

HRESULT D3DXMesh::UnlockIndexBuffer() {
    return S_OK;
}

// Attributes are never uploaded, so a writable lock only invalidates the runs DrawSubset derives
// when no attribute table is set.
HRESULT D3DXMesh::LockAttributeBuffer(DWORD flags, DWORD** data) {
    if (data == nullptr)
        return D3DERR_INVALIDCALL;
    *data = attributes.data();
    if (!(flags & D3DLOCK_READONLY))
        attributeRunsStale = true;
    return S_OK;
}

HRESULT D3DXMesh::UnlockAttributeBuffer() {
    return S_OK;
}

// Passing a null table returns just the count, which lets the caller size the array for a second
// call.
HRESULT D3DXMesh::GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) const {
    if (size == nullptr)
        return D3DERR_INVALIDCALL;
    if (table != nullptr)
        std::copy(attributeTable.begin(), attributeTable.end(), table);
    *size = static_cast<DWORD>(attributeTable.size());
    return S_OK;
}

// The sums are taken in 64 bits so they cannot wrap; for example FaceStart 0xFFFFFFFF with
// FaceCount 2 is rejected rather than read as 1. A null table with size 0 clears the table, and
// the table is replaced only after every range passes.
HRESULT D3DXMesh::SetAttributeTable(const D3DXATTRIBUTERANGE* table, DWORD size) {
    if (table == nullptr && size > 0)
        return D3DERR_INVALIDCALL;
    for (DWORD i = 0; i < size; ++i) {
        const D3DXATTRIBUTERANGE& r = table[i];
        if (std::uint64_t(r.FaceStart) + r.FaceCount > numFaces ||
            std::uint64_t(r.VertexStart) + r.VertexCount > numVertices)
            return D3DERR_INVALIDCALL;
    }
    attributeTable.assign(table, table + size);
    return S_OK;
}

// Marking the copy stale ensures that recreated buffers are filled before use.
void D3DXMesh::ReleaseDeviceBuffers() {
    if (deviceVertices != nullptr)
        deviceVertices->Release();
    if (deviceIndices != nullptr)
        deviceIndices->Release();
    deviceVertices = nullptr;
    deviceIndices = nullptr;
    deviceCopyStale = true;
}

// Buffers are created at the current CPU sizes with write-only usage and pool taken from the
// options. If index buffer creation fails, the vertex buffer is kept and the next call creates
// only what is missing. A failed lock returns with the copy still stale, so the next call retries
// the whole copy.
HRESULT D3DXMesh::UploadToDevice() {
    const UINT vertexBytes = static_cast<UINT>(vertices.size());
    const UINT indexBytes = static_cast<UINT>(indices.size());
    HRESULT hr = S_OK;
    const DWORD vbUsage = (options & D3DXMESH_VB_WRITEONLY) ? D3DUSAGE_WRITEONLY : 0;
    const DWORD ibUsage = (options & D3DXMESH_IB_WRITEONLY) ? D3DUSAGE_WRITEONLY : 0;
    if (deviceVertices == nullptr) {
        hr = device->CreateVertexBuffer(vertexBytes, vbUsage, fvf,
                                        PoolOf(options, D3DXMESH_VB_MANAGED, D3DXMESH_VB_SYSTEMMEM),
                                        &deviceVertices, nullptr);
        if (FAILED(hr))
            return hr;
        deviceCopyStale = true;
    }
    if (deviceIndices == nullptr) {
        hr = device->CreateIndexBuffer(
            indexBytes, ibUsage, (options & D3DXMESH_32BIT) ? D3DFMT_INDEX32 : D3DFMT_INDEX16,
            PoolOf(options, D3DXMESH_IB_MANAGED, D3DXMESH_IB_SYSTEMMEM), &deviceIndices, nullptr);
        if (FAILED(hr))
            return hr;
        deviceCopyStale = true;
    }
    if (!deviceCopyStale)
        return S_OK;
    void* p = nullptr;
    if (FAILED(hr = deviceVertices->Lock(0, 0, &p, 0)))
        return hr;
    std::memcpy(p, vertices.data(), vertexBytes);
    deviceVertices->Unlock();
    if (FAILED(hr = deviceIndices->Lock(0, 0, &p, 0)))
        return hr;
    std::memcpy(p, indices.data(), indexBytes);
    deviceIndices->Unlock();
    deviceCopyStale = false;
    return S_OK;
}

// Without an attribute table, the ranges are runs of equal consecutive attributes in the current
// face order. For example, attributes 0,0,1,0 give runs {0: faces 0–1}, {1: face 2} and {0: face
// 3}, so DrawSubset(0) makes two draw calls. Each matching, non-empty range is drawn as a triangle
// list starting at index FaceStart * 3, and drawing stops at the first failed draw.
HRESULT D3DXMesh::DrawSubset(DWORD attribId) {
    if (device == nullptr)
        return D3DERR_INVALIDCALL;
    HRESULT hr = UploadToDevice();
    if (FAILED(hr))
        return hr;
    const std::vector<D3DXATTRIBUTERANGE>* ranges = &attributeTable;
    if (attributeTable.empty()) {
        if (attributeRunsStale) {
            attributeRuns.clear();
            for (DWORD f = 0; f < numFaces; ++f) {
                if (attributeRuns.empty() || attributeRuns.back().AttribId != attributes[f])
                    attributeRuns.push_back({attributes[f], f, 0, 0, numVertices});
                ++attributeRuns.back().FaceCount;
            }
            attributeRunsStale = false;
        }
        ranges = &attributeRuns;
    }
    device->SetFVF(fvf);
    device->SetStreamSource(0, deviceVertices, 0, stride);
    device->SetIndices(deviceIndices);
    for (const D3DXATTRIBUTERANGE& r : *ranges) {
        if (r.AttribId != attribId || r.FaceCount == 0)
            continue;
        hr = device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, r.VertexStart, r.VertexCount,
                                          r.FaceStart * 3, r.FaceCount);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

// The clone gets the same face and vertex counts, and its components start zeroed. The shorter
// position block is copied, so two weights to none copies only the 12-byte position. Normal, point
// size and colours are copied when both formats have them. Texture sets are copied by index up to
// the smaller count, each with the smaller number of floats. Indices pass through SetIndex, so the
// width follows newOptions. Device buffers are not copied; the clone uploads on its first draw.
HRESULT D3DXMesh::CloneMeshFVF(DWORD newOptions, DWORD newFvf, Direct3DDevice* newDevice, D3DXMesh** clone) {
    if (clone == nullptr)
        return D3DERR_INVALIDCALL;
    *clone = nullptr;
    const FvfLayout from = FvfLayout::Decode(fvf);
    const FvfLayout to = FvfLayout::Decode(newFvf);
    if (!from.valid || !to.valid)
        return D3DERR_INVALIDCALL;
    D3DXMesh* copy = nullptr;
    HRESULT hr = D3DXCreateMeshFVF(numFaces, numVertices, newOptions, newFvf, newDevice, &copy);
    if (FAILED(hr))
        return hr;
    for (DWORD v = 0; v < numVertices; ++v) {
        const std::uint8_t* src = vertices.data() + std::size_t(v) * stride;
        std::uint8_t* dst = copy->vertices.data() + std::size_t(v) * copy->stride;
        std::memcpy(dst, src, std::min(PositionBlockSize(from), PositionBlockSize(to)));
        if (from.normal >= 0 && to.normal >= 0)
            std::memcpy(dst + to.normal, src + from.normal, 12);
        if (from.pointSize >= 0 && to.pointSize >= 0)
            std::memcpy(dst + to.pointSize, src + from.pointSize, 4);
        if (from.diffuse >= 0 && to.diffuse >= 0)
            std::memcpy(dst + to.diffuse, src + from.diffuse, 4);
        if (from.specular >= 0 && to.specular >= 0)
            std::memcpy(dst + to.specular, src + from.specular, 4);
        for (UINT t = 0; t < std::min(from.texCount, to.texCount); ++t)
            std::memcpy(dst + to.texOffset[t], src + from.texOffset[t],
                        4 * std::min(from.texSize[t], to.texSize[t]));
    }
    for (std::size_t i = 0; i < std::size_t(numFaces) * 3; ++i)
        copy->SetIndex(i, Index(i));
    copy->attributes = attributes;
    copy->attributeTable = attributeTable;
    *clone = copy;
    return S_OK;
}

// adjacency must hold three entries per face. Entry f * 3 + k is the face across the edge from
// corner k to corner k + 1, or D3DX_UNUSED_FACE.
HRESULT D3DXMesh::GenerateAdjacency(float epsilon, DWORD* adjacency) const {
    if (adjacency == nullptr)
        return D3DERR_INVALIDCALL;
    // Representative vertex of every position: the lowest index within epsilon on every axis.
    std::vector<DWORD> rep(numVertices);
    std::vector<DWORD> byX(numVertices);
    std::iota(byX.begin(), byX.end(), 0);
    std::vector<D3DXVECTOR3> p(numVertices);
    for (DWORD v = 0; v < numVertices; ++v)
        p[v] = PositionAt(vertices, stride, v);
    // After a stable sort by x, only vertices within epsilon in x of each other are compared, and
    // matching ones both take the lower representative. With epsilon 0 only exactly equal
    // positions are joined.
    std::stable_sort(byX.begin(), byX.end(), [&](DWORD a, DWORD b) { return p[a].x < p[b].x; });
    std::iota(rep.begin(), rep.end(), 0);
    for (std::size_t i = 0; i < byX.size(); ++i) {
        const DWORD a = byX[i];
        for (std::size_t j = i + 1; j < byX.size() && p[byX[j]].x - p[a].x <= epsilon; ++j) {
            const DWORD b = byX[j];
            if (std::fabs(p[a].y - p[b].y) <= epsilon && std::fabs(p[a].z - p[b].z) <= epsilon) {
                const DWORD low = std::min(rep[a], rep[b]);
                rep[a] = rep[b] = low;
            }
        }
    }
    // A single pass replaces each representative with that vertex's own representative.
    for (DWORD v = 0; v < numVertices; ++v)
        rep[v] = rep[rep[v]];

    // Directed edge (rep a, rep b) -> the faces that have it; a face's neighbour across an edge is
    // the first other face that has the reverse edge.
    std::unordered_multimap<std::uint64_t, DWORD> edges;
    edges.reserve(std::size_t(numFaces) * 3);
    // Packs the two 32-bit representatives into one 64-bit key, with the edge's start in the high
    // half.
    auto key = [](DWORD a, DWORD b) { return (std::uint64_t(a) << 32) | b; };
    for (DWORD f = 0; f < numFaces; ++f)
        for (int k = 0; k < 3; ++k)
            edges.emplace(key(rep[Index(f * 3 + k)], rep[Index(f * 3 + (k + 1) % 3)]), f);
    for (DWORD f = 0; f < numFaces; ++f) {
        for (int k = 0; k < 3; ++k) {
            DWORD neighbour = D3DX_UNUSED_FACE;
            // Only the reversed edge matches, so faces sharing an edge with opposite winding
            // become neighbours. For example, faces (0,1,2) and (2,1,3) give adjacency[1] = 1 and
            // adjacency[3] = 0. Among several matches the lowest other face id is chosen.
            auto range = edges.equal_range(key(rep[Index(f * 3 + (k + 1) % 3)], rep[Index(f * 3 + k)]));
            for (auto it = range.first; it != range.second; ++it)
                if (it->second != f && (neighbour == D3DX_UNUSED_FACE || it->second < neighbour))
                    neighbour = it->second;
            adjacency[f * 3 + k] = neighbour;
        }
    }
    return S_OK;
}

// Every index is checked against the vertex count before anything changes, so a bad index leaves
// the mesh untouched.
HRESULT D3DXMesh::OptimizeInplace(DWORD flags, const DWORD* adjacencyIn, DWORD* adjacencyOut,
                                  DWORD* faceRemap, D3DXBuffer** vertexRemap) {
    if (vertexRemap != nullptr)
        *vertexRemap = nullptr;
    for (std::size_t i = 0; i < std::size_t(numFaces) * 3; ++i)
        if (Index(i) >= numVertices)
            return D3DERR_INVALIDCALL;

    // A stable sort keeps the original relative order of faces that share an attribute.
    const bool sortByAttribute =
        flags & (D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER);
    std::vector<DWORD> order(numFaces);
    std::iota(order.begin(), order.end(), 0);
    if (sortByAttribute)
        std::stable_sort(order.begin(), order.end(),
                         [&](DWORD a, DWORD b) { return attributes[a] < attributes[b]; });
    if (flags & (D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER)) {
        auto tri = [this](DWORD face, int k) { return Index(std::size_t(face) * 3 + k); };
        std::size_t begin = 0;
        // Each pass takes one run of equal attributes; after the sort there is one run per
        // attribute, and cache ordering never moves a face across runs.
        while (begin < order.size()) {
            std::size_t end = begin;
            while (end < order.size() && attributes[order[end]] == attributes[order[begin]])
                ++end;
            std::vector<DWORD> group(order.begin() + begin, order.begin() + end);
            OrderForVertexCache(group, numVertices, tri);
            std::copy(group.begin(), group.end(), order.begin() + begin);
            begin = end;
        }
    }

    // New vertex order: first use in the new face order; unused vertices follow in their old
    // order unless compacting drops them.
    std::vector<DWORD> newOf(numVertices, D3DX_UNUSED_FACE);
    std::vector<DWORD> oldOf;
    oldOf.reserve(numVertices);
    // For example, if the new face order uses vertices 5,2,7 and then 2,7,9, they become 0,1,2,3.
    // newOf uses D3DX_UNUSED_FACE to mark a vertex not yet numbered.
    const bool reorderVertices =
        !(flags & D3DXMESHOPT_IGNOREVERTS) && (flags & (D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT |
                                                        D3DXMESHOPT_VERTEXCACHE | D3DXMESHOPT_STRIPREORDER));
    if (reorderVertices) {
        for (DWORD f : order)
            for (int k = 0; k < 3; ++k) {
                const DWORD v = Index(std::size_t(f) * 3 + k);
                if (newOf[v] == D3DX_UNUSED_FACE) {
                    newOf[v] = static_cast<DWORD>(oldOf.size());
                    oldOf.push_back(v);
                }
            }
        if (!(flags & D3DXMESHOPT_COMPACT))
            for (DWORD v = 0; v < numVertices; ++v)
                if (newOf[v] == D3DX_UNUSED_FACE) {
                    newOf[v] = static_cast<DWORD>(oldOf.size());
                    oldOf.push_back(v);
                }
    } else {
        for (DWORD v = 0; v < numVertices; ++v) {
            newOf[v] = v;
            oldOf.push_back(v);
        }
    }

    std::vector<std::uint8_t> newVertices(oldOf.size() * stride);
    for (std::size_t v = 0; v < oldOf.size(); ++v)
        std::memcpy(newVertices.data() + v * stride, vertices.data() + std::size_t(oldOf[v]) * stride,
                    stride);
    // The old indices are copied first because SetIndex overwrites the index buffer in place while
    // later faces still read old values.
    std::vector<DWORD> oldIndices(std::size_t(numFaces) * 3);
    for (std::size_t i = 0; i < oldIndices.size(); ++i)
        oldIndices[i] = Index(i);
    std::vector<DWORD> newAttributes(numFaces);
    for (DWORD f = 0; f < numFaces; ++f) {
        for (int k = 0; k < 3; ++k)
            SetIndex(std::size_t(f) * 3 + k, newOf[oldIndices[std::size_t(order[f]) * 3 + k]]);
        newAttributes[f] = attributes[order[f]];
        if (faceRemap != nullptr)
            faceRemap[f] = order[f];
    }
    vertices.swap(newVertices);
    attributes.swap(newAttributes);
    // With COMPACT the vertex count can shrink. The face count and the index buffer size stay the
    // same.
    numVertices = static_cast<DWORD>(oldOf.size());
    deviceCopyStale = true;
    attributeRunsStale = true;
    // The device buffers may now have the wrong size.
    ReleaseDeviceBuffers();

    // The table is rebuilt only when faces were sorted; otherwise the existing table is kept.
    // VertexCount 0 marks a range with no vertex yet, and VertexStart starts at the maximum so the
    // first min takes the first vertex. For example, faces using 4,6,5 and then 3,4,8 give
    // VertexStart 3 and VertexCount 6.
    if (sortByAttribute) {
        attributeTable.clear();
        for (DWORD f = 0; f < numFaces; ++f) {
            if (attributeTable.empty() || attributeTable.back().AttribId != attributes[f])
                attributeTable.push_back({attributes[f], f, 0, std::numeric_limits<DWORD>::max(), 0});
            D3DXATTRIBUTERANGE& r = attributeTable.back();
            ++r.FaceCount;
            for (int k = 0; k < 3; ++k) {
                const DWORD v = Index(std::size_t(f) * 3 + k);
                const DWORD last = r.VertexCount == 0 ? v : std::max(r.VertexStart + r.VertexCount - 1, v);
                r.VertexStart = std::min(r.VertexStart, v);
                r.VertexCount = last - r.VertexStart + 1;
            }
        }
    }

    // Entry i of the buffer is the old index of new vertex i. If creating the buffer fails, the
    // mesh has already been rewritten.
    if (vertexRemap != nullptr) {
        D3DXBuffer* remap = nullptr;
        HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(oldOf.size() * sizeof(DWORD)), &remap);
        if (FAILED(hr))
            return hr;
        std::memcpy(remap->GetBufferPointer(), oldOf.data(), oldOf.size() * sizeof(DWORD));
        *vertexRemap = remap;
    }
    // Adjacency is rebuilt from the new layout with epsilon 0, so only exactly equal positions are
    // joined.
    if (adjacencyOut != nullptr)
        GenerateAdjacency(0.0f, adjacencyOut);
    return S_OK;
}

// The device may be null, in which case DrawSubset refuses to draw. The reference taken here is
// dropped by the destructor. No device buffers are created until the first draw. On allocation
// failure *mesh stays null.
HRESULT D3DXCreateMeshFVF(DWORD numFaces, DWORD numVertices, DWORD options, DWORD fvf, Direct3DDevice* device,
                          D3DXMesh** mesh) {
    if (mesh == nullptr)
        return D3DERR_INVALIDCALL;
    *mesh = nullptr;
    const FvfLayout layout = FvfLayout::Decode(fvf);
    if (numFaces == 0 || numVertices == 0 || !layout.valid)
        return D3DERR_INVALIDCALL;
    if (!(options & D3DXMESH_32BIT) && numVertices > kMaxIndex16Vertices)
        return D3DERR_INVALIDCALL;
    // Rejects face counts whose three indices per face would not fit in a DWORD.
    if (numFaces > std::numeric_limits<DWORD>::max() / 3)
        return D3DERR_INVALIDCALL;
    D3DXMesh* m = nullptr;
    try {
        m = new D3DXMesh();
        m->numFaces = numFaces;
        m->numVertices = numVertices;
        m->options = options;
        m->fvf = fvf;
        m->stride = layout.stride;
        m->vertices.assign(std::size_t(numVertices) * layout.stride, 0);
        m->indices.assign(std::size_t(numFaces) * 3 * ((options & D3DXMESH_32BIT) ? 4 : 2), 0);
        m->attributes.assign(numFaces, 0);
    } catch (const std::bad_alloc&) {
        if (m != nullptr)
            m->Release();
        return E_OUTOFMEMORY;
    }
    m->device = device;
    if (device != nullptr)
        device->AddRef();
    *mesh = m;
    return S_OK;
}

// Each face adds the cross product (b − a) × (c − a) to its three vertices. Its length is twice
// the face's area, so larger faces weigh more, and its direction follows the winding. For example,
// (0,0,0), (1,0,0), (0,1,0) adds (0,0,1). Vertices whose sum is zero get a zero normal. An
// out-of-range index returns before any normal is written.
HRESULT D3DXComputeNormals(D3DXMesh* mesh, const DWORD* adjacency) {
    if (mesh == nullptr)
        return D3DERR_INVALIDCALL;
    const FvfLayout layout = FvfLayout::Decode(mesh->fvf);
    if (!layout.valid || layout.normal < 0)
        return D3DERR_INVALIDCALL;
    std::vector<D3DXVECTOR3> sums(mesh->numVertices);
    for (DWORD f = 0; f < mesh->numFaces; ++f) {
        const DWORD a = mesh->Index(std::size_t(f) * 3), b = mesh->Index(std::size_t(f) * 3 + 1),
                    c = mesh->Index(std::size_t(f) * 3 + 2);
        if (a >= mesh->numVertices || b >= mesh->numVertices || c >= mesh->numVertices)
            return D3DERR_INVALIDCALL;
        const D3DXVECTOR3 pa = PositionAt(mesh->vertices, mesh->stride, a);
        const D3DXVECTOR3 e1 = PositionAt(mesh->vertices, mesh->stride, b) - pa;
        const D3DXVECTOR3 e2 = PositionAt(mesh->vertices, mesh->stride, c) - pa;
        D3DXVECTOR3 n;
        D3DXVec3Cross(&n, &e1, &e2);
        sums[a] += n;
        sums[b] += n;
        sums[c] += n;
    }
    for (DWORD v = 0; v < mesh->numVertices; ++v) {
        D3DXVECTOR3 n(0, 0, 0);
        if (D3DXVec3Length(&sums[v]) > 0)
            D3DXVec3Normalize(&n, &sums[v]);
        std::memcpy(mesh->vertices.data() + std::size_t(v) * mesh->stride + layout.normal, &n, 12);
    }
    mesh->deviceCopyStale = true;
    return S_OK;
}

// Returns 0 for an FVF the layout decoder rejects.
UINT D3DXGetFVFVertexSize(DWORD fvf) {
    const FvfLayout layout = FvfLayout::Decode(fvf);
    return layout.valid ? layout.stride : 0;
}
