/*
 * Loads meshes from X-file data into a D3DXMesh. ReadMesh turns one Mesh object into MeshParts
 * through NumberCursor, which bounds every count by the numbers left. CollectMeshes walks frames,
 * placing each mesh by its accumulated transform and merging it through Append. Build writes the
 * vertex, index and attribute buffers, plus the optional adjacency and material buffers. Both
 * entry points clear their outputs first and, on failure, leave a message in the thread-local
 * lastLoadError, which D3DXGetLastLoadError returns.
 */
#include "xfile/D3DXLoadMeshFromX.h"

#include "platform/math/D3DXMath.h"
#include "xfile/XFileData.h"
#include "xfile/XFileDocument.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// The message is per thread, so loads on different threads do not overwrite each other's message.
// Each entry point clears it first.
thread_local std::string lastLoadError;

// One material plus its texture file name. hasTexture separates "no texture" from a texture whose
// name is an empty string.
struct MaterialRecord {
    D3DMATERIAL9 material;
    std::string texture;
    bool hasTexture = false;
};

// A mesh read from its data object, after triangulation and the split of positions by normals.
struct MeshParts {
    std::vector<D3DXVECTOR3> positions;
    std::vector<D3DXVECTOR3> normals;
    std::vector<D3DXVECTOR2> uvs;
    std::vector<D3DCOLOR> colors;
    // Each flag says whether the matching array is filled. When a flag is set, its array holds one
    // entry per position, and the split and Append both keep it that way.
    bool hasNormals = false;
    bool hasUvs = false;
    bool hasColors = false;
    std::vector<DWORD> indices; ///< three per triangle
    // One material index per triangle, parallel to indices taken three at a time.
    std::vector<DWORD> attributes;
    std::vector<MaterialRecord> materials;
    /// Faces of merged meshes that brought no materials; they get a default material when
    /// other meshes have materials.
    std::vector<DWORD> facesWithoutMaterial;
};

// Reads the numbers of one data object in order, checking every count against what is left, so
// no count read from a file can allocate more than the file holds.
class NumberCursor {
public:
    NumberCursor(const XFileData& data_, std::string* error_)
        : data(data_), numbers(data_.GetNumbers()), error(error_) {}

    // Numbers are stored as doubles and narrowed to float here.
    bool Float(float* value) {
        if (pos >= numbers.size())
            return Fail("ends early");
        *value = static_cast<float>(numbers[pos++]);
        return true;
    }

    /// A non-negative integer; with perItem > 0 it counts items of perItem numbers that must follow.
    bool Count(const char* what, DWORD* value, std::size_t perItem) {
        if (pos >= numbers.size())
            return Fail(std::string("ends before ") + what);
        const double v = numbers[pos++];
        // Rejects NaN (which fails v >= 0), negatives, fractions and values beyond the DWORD
        // range. For example, 3.5 and -1 both fail here.
        if (!(v >= 0) || v != std::floor(v) || v > 4294967295.0)
            return Fail(std::string("has an invalid ") + what + " (" + std::to_string(v) + ")");
        *value = static_cast<DWORD>(v);
        // Dividing what is left avoids overflowing value * perItem. With 10 numbers left and
        // perItem 3, a count of 3 passes and a count of 4 fails, since 10 / 3 is 3.
        if (perItem > 0 && *value > (numbers.size() - pos) / perItem)
            return Fail(std::string("declares ") + std::to_string(*value) + " " + what + " but holds fewer");
        return true;
    }

    // The message is the template name, then the object's name when it has one, then the problem.
    // For template T and object n it reads "T n ends early".
    bool Fail(const std::string& problem) {
        *error =
            data.GetTemplateName() + (data.GetName().empty() ? "" : " " + data.GetName()) + " " + problem;
        return false;
    }

private:
    const XFileData& data;
    const std::vector<double>& numbers;
    std::size_t pos = 0;
    std::string* error;
};

// Polygons as read: the corner count of each face and the position index of each corner.
struct Polygons {
    std::vector<DWORD> cornerCounts;
    std::vector<DWORD> corners;
};

// Reads a face count, then for each face its corner count followed by that many position indices,
// each below limit. Both counts are checked against at least one number per item, so the reserve
// stays bounded by the file's size.
bool ReadPolygons(NumberCursor& in, DWORD limit, const char* what, Polygons* out) {
    DWORD faceCount = 0;
    if (!in.Count(what, &faceCount, 1))
        return false;
    out->cornerCounts.reserve(faceCount);
    for (DWORD f = 0; f < faceCount; ++f) {
        DWORD n = 0;
        if (!in.Count("corner count", &n, 1))
            return false;
        // Faces with fewer than three corners are rejected, so the fan step always yields n - 2
        // triangles per face, at least one.
        if (n < 3)
            return in.Fail("face " + std::to_string(f) + " has " + std::to_string(n) +
                           " corners (at least 3 needed)");
        out->cornerCounts.push_back(n);
        for (DWORD k = 0; k < n; ++k) {
            DWORD index = 0;
            if (!in.Count("index", &index, 0))
                return false;
            if (index >= limit)
                return in.Fail("face " + std::to_string(f) + " uses index " + std::to_string(index) +
                               " of only " + std::to_string(limit));
            out->corners.push_back(index);
        }
    }
    return true;
}

D3DCOLOR ColorFromFloats(float r, float g, float b, float a) {
    // Each channel is clamped to [0, 1] and rounded to 0..255. For example, 0.5 gives
    // lround(127.5) = 128, and 1.7 gives 255.
    auto channel = [](float v) {
        return static_cast<DWORD>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
    };
    // D3DCOLOR packs alpha in the top byte, then red, green and blue.
    return D3DCOLOR_ARGB(channel(a), channel(r), channel(g), channel(b));
}

bool ReadMaterial(const XFileData& data, MaterialRecord* out, std::string* error) {
    NumberCursor in(data, error);
    D3DMATERIAL9& m = out->material;
    m = D3DMATERIAL9{};
    // Reads eleven numbers in file order: diffuse RGBA, the specular power, specular RGB and
    // emissive RGB. Running short of data fails the whole material.
    if (!in.Float(&m.Diffuse.r) || !in.Float(&m.Diffuse.g) || !in.Float(&m.Diffuse.b) ||
        !in.Float(&m.Diffuse.a) || !in.Float(&m.Power) || !in.Float(&m.Specular.r) ||
        !in.Float(&m.Specular.g) || !in.Float(&m.Specular.b) || !in.Float(&m.Emissive.r) ||
        !in.Float(&m.Emissive.g) || !in.Float(&m.Emissive.b))
        return false;
    // The file gives no alpha for specular and emissive, so they are set opaque. Ambient stays
    // zero from the value-initialised material.
    m.Specular.a = 1.0f;
    m.Emissive.a = 1.0f;
    // Only the first TextureFilename child that holds a string is used.
    for (const XFileData::Child& child : data.GetChildren()) {
        if (child.object != nullptr && child.object->GetType() == TID_D3DRMTextureFilename &&
            !child.object->GetStrings().empty()) {
            out->texture = child.object->GetStrings().front();
            out->hasTexture = true;
            break;
        }
    }
    return true;
}

bool ReadMaterialList(const XFileData& data, DWORD polygonCount, std::vector<DWORD>* polygonMaterials,
                      std::vector<MaterialRecord>* materials, std::string* error) {
    NumberCursor in(data, error);
    DWORD materialCount = 0, indexCount = 0;
    // The material count needs no per-item numbers, because materials are child objects. Each face
    // index entry needs one number.
    if (!in.Count("material count", &materialCount, 0) || !in.Count("face index count", &indexCount, 1))
        return false;
    // More entries than faces is an error. Fewer is allowed and filled in below.
    if (indexCount > polygonCount)
        return in.Fail("gives " + std::to_string(indexCount) + " face materials for " +
                       std::to_string(polygonCount) + " faces");
    polygonMaterials->assign(polygonCount, 0);
    for (DWORD f = 0; f < indexCount; ++f) {
        DWORD index = 0;
        if (!in.Count("material index", &index, 0))
            return false;
        if (index >= materialCount)
            return in.Fail("gives face " + std::to_string(f) + " material " + std::to_string(index) +
                           " of only " + std::to_string(materialCount));
        (*polygonMaterials)[f] = index;
    }
    // Faces without an entry take the last one given (exporters write a single index for all).
    for (DWORD f = indexCount; f < polygonCount && indexCount > 0; ++f)
        (*polygonMaterials)[f] = (*polygonMaterials)[indexCount - 1];

    // Material children are taken in order until materialCount of them are read, and later
    // children are not examined. An unresolved reference fails, while children of other types are
    // skipped.
    for (const XFileData::Child& child : data.GetChildren()) {
        if (materials->size() == materialCount)
            break;
        if (child.object == nullptr) {
            if (child.isReference)
                return in.Fail("refers to material \"" + child.referenceName +
                               "\", which the file does not hold");
            continue;
        }
        if (child.object->GetType() != TID_D3DRMMaterial)
            continue;
        MaterialRecord record;
        if (!ReadMaterial(*child.object, &record, error))
            return false;
        materials->push_back(std::move(record));
    }
    // For example, a list declaring 3 materials with only 2 Material children fails here.
    if (materials->size() < materialCount)
        return in.Fail("declares " + std::to_string(materialCount) + " materials but holds " +
                       std::to_string(materials->size()));
    return true;
}

// Returns the first resolved child of the given type, or null when there is none.
const XFileData* FirstChildOfType(const XFileData& data, const XGuid& type) {
    for (const XFileData::Child& child : data.GetChildren())
        if (child.object != nullptr && child.object->GetType() == type)
            return child.object;
    return nullptr;
}

bool ReadMesh(const XFileData& data, MeshParts* out, std::string* error) {
    NumberCursor in(data, error);
    DWORD vertexCount = 0;
    // Three numbers per vertex must follow, so an oversized count fails before the resize
    // allocates.
    if (!in.Count("vertex count", &vertexCount, 3))
        return false;
    if (vertexCount == 0)
        return in.Fail("has no vertices");
    out->positions.resize(vertexCount);
    for (D3DXVECTOR3& p : out->positions)
        if (!in.Float(&p.x) || !in.Float(&p.y) || !in.Float(&p.z))
            return false;
    Polygons polygons;
    if (!ReadPolygons(in, vertexCount, "face count", &polygons))
        return false;
    if (polygons.cornerCounts.empty())
        return in.Fail("has no faces");

    // Normals: one index per corner, parallel to the faces.
    std::vector<D3DXVECTOR3> normalValues;
    Polygons normalFaces;
    // Normals, texture coordinates, colours and the material list are each optional, and only the
    // first child of each kind is read.
    if (const XFileData* normals = FirstChildOfType(data, TID_D3DRMMeshNormals)) {
        NumberCursor nin(*normals, error);
        DWORD normalCount = 0;
        if (!nin.Count("normal count", &normalCount, 3))
            return false;
        normalValues.resize(normalCount);
        for (D3DXVECTOR3& n : normalValues)
            if (!nin.Float(&n.x) || !nin.Float(&n.y) || !nin.Float(&n.z))
                return false;
        if (!ReadPolygons(nin, normalCount, "normal face count", &normalFaces))
            return false;
        // The normal faces must match the mesh faces in number and in corner count per face. That
        // way corner c of the normals pairs with corner c of the positions in the split below.
        if (normalFaces.cornerCounts != polygons.cornerCounts)
            return nin.Fail("does not match the faces of its mesh (" +
                            std::to_string(normalFaces.cornerCounts.size()) + " faces for " +
                            std::to_string(polygons.cornerCounts.size()) + ", or other corner counts)");
        out->hasNormals = true;
    }

    if (const XFileData* coords = FirstChildOfType(data, TID_D3DRMMeshTextureCoords)) {
        NumberCursor tin(*coords, error);
        DWORD count = 0;
        if (!tin.Count("texture coordinate count", &count, 2))
            return false;
        // Extra coordinates beyond the vertex count are ignored, while too few fail.
        if (count < vertexCount)
            return tin.Fail("has " + std::to_string(count) + " texture coordinates for " +
                            std::to_string(vertexCount) + " vertices");
        out->uvs.resize(vertexCount);
        for (D3DXVECTOR2& uv : out->uvs)
            if (!tin.Float(&uv.x) || !tin.Float(&uv.y))
                return false;
        out->hasUvs = true;
    }

    if (const XFileData* colors = FirstChildOfType(data, TID_D3DRMMeshVertexColors)) {
        NumberCursor cin(*colors, error);
        DWORD count = 0;
        // Each entry is a vertex index followed by four floats, five numbers in all.
        if (!cin.Count("vertex colour count", &count, 5))
            return false;
        // Vertices the list does not name stay opaque white, and a vertex named twice keeps its
        // last colour.
        out->colors.assign(vertexCount, D3DCOLOR_ARGB(255, 255, 255, 255));
        for (DWORD i = 0; i < count; ++i) {
            DWORD index = 0;
            float r, g, b, a;
            if (!cin.Count("vertex index", &index, 0) || !cin.Float(&r) || !cin.Float(&g) || !cin.Float(&b) ||
                !cin.Float(&a))
                return false;
            if (index >= vertexCount)
                return cin.Fail("colours vertex " + std::to_string(index) + " of only " +
                                std::to_string(vertexCount));
            out->colors[index] = ColorFromFloats(r, g, b, a);
        }
        out->hasColors = true;
    }

    // Without a material list every face keeps material 0 and materials stays empty.
    std::vector<DWORD> polygonMaterials(polygons.cornerCounts.size(), 0);
    if (const XFileData* list = FirstChildOfType(data, TID_D3DRMMeshMaterialList)) {
        if (!ReadMaterialList(*list, static_cast<DWORD>(polygons.cornerCounts.size()), &polygonMaterials,
                              &out->materials, error))
            return false;
    }

    // One vertex per (position, normal): the first normal a position meets keeps its index; each
    // further, different normal appends a copy of the position.
    std::vector<DWORD> cornerVertex(polygons.corners.size());
    if (out->hasNormals) {
        out->normals.assign(vertexCount, D3DXVECTOR3(0, 0, 0));
        std::vector<bool> seen(vertexCount, false);
        std::vector<std::vector<DWORD>> copies(vertexCount);
        // Normals are compared bit for bit, so 0.0 and -0.0 count as different and get separate
        // vertices.
        auto same = [](const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
            return std::memcmp(&a, &b, sizeof a) == 0;
        };
        for (std::size_t c = 0; c < polygons.corners.size(); ++c) {
            const DWORD p = polygons.corners[c];
            const D3DXVECTOR3& n = normalValues[normalFaces.corners[c]];
            if (!seen[p]) {
                seen[p] = true;
                out->normals[p] = n;
                cornerVertex[c] = p;
                continue;
            }
            if (same(out->normals[p], n)) {
                cornerVertex[c] = p;
                continue;
            }
            DWORD found = D3DX_UNUSED_FACE;
            // Copies of one position are only added when no existing copy matches, so their
            // normals are distinct and at most one can match.
            for (DWORD copy : copies[p])
                if (same(out->normals[copy], n))
                    found = copy;
            // Example: position 5 first met with normal A keeps index 5. If the list then holds 8
            // positions, a corner with normal B on position 5 appends index 8, carrying position
            // 5's coordinates, UV and colour. Later B corners on position 5 reuse 8.
            if (found == D3DX_UNUSED_FACE) {
                found = static_cast<DWORD>(out->positions.size());
                out->positions.push_back(out->positions[p]);
                out->normals.push_back(n);
                // UVs and colours, when present, hold one entry per position, so the copy takes
                // the original's values.
                if (out->hasUvs)
                    out->uvs.push_back(out->uvs[p]);
                if (out->hasColors)
                    out->colors.push_back(out->colors[p]);
                copies[p].push_back(found);
            }
            cornerVertex[c] = found;
        }
    } else {
        // Without normals, every corner uses its position index unchanged.
        cornerVertex = polygons.corners;
    }

    // Polygons become fans around their first corner.
    std::size_t first = 0;
    // Each polygon becomes a fan. A quad a b c d gives triangles (a b c) and (a c d), both
    // carrying the polygon's material.
    for (std::size_t f = 0; f < polygons.cornerCounts.size(); ++f) {
        const DWORD n = polygons.cornerCounts[f];
        for (DWORD k = 1; k + 1 < n; ++k) {
            out->indices.push_back(cornerVertex[first]);
            out->indices.push_back(cornerVertex[first + k]);
            out->indices.push_back(cornerVertex[first + k + 1]);
            out->attributes.push_back(polygonMaterials[f]);
        }
        // Steps over this polygon's corners to the first corner of the next one.
        first += n;
    }
    return true;
}

// The comparison is exact, so a matrix that differs from the identity in any element is applied.
bool IsIdentity(const D3DXMATRIX& m) {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    return m == identity;
}

// Appends mesh to total, placed by matrix; materials and attributes follow those already there.
void Append(MeshParts& total, MeshParts& mesh, const D3DXMATRIX& matrix) {
    // Identity matrices are skipped. Normals are transformed without the translation and then
    // renormalised, since scaling changes their length. Zero-length normals are left as they are.
    if (!IsIdentity(matrix)) {
        for (D3DXVECTOR3& p : mesh.positions)
            D3DXVec3TransformCoord(&p, &p, &matrix);
        for (D3DXVECTOR3& n : mesh.normals) {
            D3DXVec3TransformNormal(&n, &n, &matrix);
            if (D3DXVec3Length(&n) > 0)
                D3DXVec3Normalize(&n, &n);
        }
    }
    // The appended mesh's indices are shifted by the vertices already in total. For example, with
    // 100 positions already there, its index 0 becomes 100.
    const DWORD base = static_cast<DWORD>(total.positions.size());
    const std::size_t before = total.positions.size();
    const std::size_t count = mesh.positions.size();
    total.positions.insert(total.positions.end(), mesh.positions.begin(), mesh.positions.end());
    // Keeps each attribute array at one entry per position. The first mesh that has an attribute
    // back-fills earlier positions with fill, and any later mesh lacking it is padded with fill.
    auto merge = [&](auto& into, bool& intoHas, const auto& from, bool fromHas, auto fill) {
        if (!intoHas && fromHas) {
            into.assign(before, fill);
            intoHas = true;
        }
        if (fromHas)
            into.insert(into.end(), from.begin(), from.end());
        else if (intoHas)
            into.insert(into.end(), count, fill);
    };
    merge(total.normals, total.hasNormals, mesh.normals, mesh.hasNormals, D3DXVECTOR3(0, 0, 0));
    merge(total.uvs, total.hasUvs, mesh.uvs, mesh.hasUvs, D3DXVECTOR2(0, 0));
    merge(total.colors, total.hasColors, mesh.colors, mesh.hasColors, D3DCOLOR_ARGB(255, 255, 255, 255));
    for (DWORD index : mesh.indices)
        total.indices.push_back(index + base);
    // Attribute indices are shifted by the materials already present. Faces of a mesh with no
    // materials are recorded by their index in total, so the loader can point them at a default
    // material.
    const DWORD materialBase = static_cast<DWORD>(total.materials.size());
    for (DWORD attribute : mesh.attributes) {
        if (mesh.materials.empty())
            total.facesWithoutMaterial.push_back(static_cast<DWORD>(total.attributes.size()));
        total.attributes.push_back(attribute + materialBase);
    }
    total.materials.insert(total.materials.end(), mesh.materials.begin(), mesh.materials.end());
}

// Builds the mesh and the output buffers from parts. Returns the failure code and sets error.
HRESULT Build(MeshParts& parts, DWORD options, Direct3DDevice* device, D3DXBuffer** adjacency,
              D3DXBuffer** materials, DWORD* materialCount, D3DXMesh** mesh, std::string* error) {
    const std::size_t vertexCount = parts.positions.size();
    // Without D3DXMESH_32BIT the indices are 16-bit, so at most 65535 vertices fit. For example,
    // 70000 vertices fail with a message naming the option.
    if (!(options & D3DXMESH_32BIT) && vertexCount > 0xFFFF) {
        *error =
            std::to_string(vertexCount) + " vertices do not fit 16-bit indices (load with D3DXMESH_32BIT)";
        return E_FAIL;
    }
    // Keeps the DWORD casts below from wrapping. Triangles times three must fit in 32 bits, and
    // 0x55555555 * 3 is 0xFFFFFFFF.
    if (vertexCount > 0xFFFFFFFEu || parts.attributes.size() > 0x55555555u) {
        *error = "too many vertices or faces";
        return E_FAIL;
    }
    // The FVF order matches the copy loop below: position, normal, diffuse colour, then one set of
    // 2D texture coordinates.
    DWORD fvf = D3DFVF_XYZ;
    if (parts.hasNormals)
        fvf |= D3DFVF_NORMAL;
    if (parts.hasColors)
        fvf |= D3DFVF_DIFFUSE;
    if (parts.hasUvs)
        fvf |= D3DFVF_TEX1;
    D3DXMesh* result = nullptr;
    HRESULT hr = D3DXCreateMeshFVF(static_cast<DWORD>(parts.attributes.size()),
                                   static_cast<DWORD>(vertexCount), options, fvf, device, &result);
    if (FAILED(hr)) {
        *error = hr == E_OUTOFMEMORY ? "out of memory for the mesh" : "cannot create the mesh";
        return hr;
    }
    // Vertex i starts at i * stride, and its fields are packed in FVF order: 12 bytes of position,
    // 12 of normal, 4 of colour and 8 of UV.
    const DWORD stride = result->GetNumBytesPerVertex();
    void* v = nullptr;
    result->LockVertexBuffer(0, &v);
    auto* bytes = static_cast<std::uint8_t*>(v);
    for (std::size_t i = 0; i < vertexCount; ++i) {
        std::uint8_t* out = bytes + i * stride;
        std::memcpy(out, &parts.positions[i], 12);
        out += 12;
        if (parts.hasNormals) {
            std::memcpy(out, &parts.normals[i], 12);
            out += 12;
        }
        if (parts.hasColors) {
            std::memcpy(out, &parts.colors[i], 4);
            out += 4;
        }
        if (parts.hasUvs)
            std::memcpy(out, &parts.uvs[i], 8);
    }
    result->UnlockVertexBuffer();
    void* ix = nullptr;
    result->LockIndexBuffer(0, &ix);
    for (std::size_t i = 0; i < parts.indices.size(); ++i) {
        // The index width follows the option. In the 16-bit case the earlier check keeps vertex
        // indices at most 0xFFFE, so the narrowing keeps every bit.
        if (options & D3DXMESH_32BIT) {
            static_cast<DWORD*>(ix)[i] = parts.indices[i];
        } else {
            static_cast<std::uint16_t*>(ix)[i] = static_cast<std::uint16_t>(parts.indices[i]);
        }
    }
    result->UnlockIndexBuffer();
    DWORD* attributes = nullptr;
    result->LockAttributeBuffer(0, &attributes);
    std::copy(parts.attributes.begin(), parts.attributes.end(), attributes);
    result->UnlockAttributeBuffer();

    D3DXBuffer* adjacencyBuffer = nullptr;
    D3DXBuffer* materialBuffer = nullptr;
    if (adjacency != nullptr) {
        // Three adjacency entries per triangle, filled by GenerateAdjacency with an epsilon of 0.
        hr = D3DXCreateBuffer(static_cast<DWORD>(parts.attributes.size() * 3 * sizeof(DWORD)),
                              &adjacencyBuffer);
        if (SUCCEEDED(hr))
            result->GenerateAdjacency(0.0f, static_cast<DWORD*>(adjacencyBuffer->GetBufferPointer()));
    }
    // No material buffer is made when there are no materials, and the output then stays null.
    if (SUCCEEDED(hr) && materials != nullptr && !parts.materials.empty()) {
        // D3DXMATERIAL records first, then the texture names they point to.
        std::size_t size = parts.materials.size() * sizeof(D3DXMATERIAL);
        // Example: two materials, one with texture "a.png", take 2 * sizeof(D3DXMATERIAL) + 6
        // bytes, the 6 bytes holding the name and its terminator.
        for (const MaterialRecord& m : parts.materials)
            size += m.hasTexture ? m.texture.size() + 1 : 0;
        hr = D3DXCreateBuffer(static_cast<DWORD>(size), &materialBuffer);
        if (SUCCEEDED(hr)) {
            auto* base = static_cast<std::uint8_t*>(materialBuffer->GetBufferPointer());
            auto* records = reinterpret_cast<D3DXMATERIAL*>(base);
            char* text = reinterpret_cast<char*>(base + parts.materials.size() * sizeof(D3DXMATERIAL));
            for (std::size_t i = 0; i < parts.materials.size(); ++i) {
                records[i].MatD3D = parts.materials[i].material;
                records[i].pTextureFilename = nullptr;
                if (parts.materials[i].hasTexture) {
                    std::memcpy(text, parts.materials[i].texture.c_str(),
                                parts.materials[i].texture.size() + 1);
                    // The name pointer points into the same buffer, so it stays valid as long as
                    // that buffer is held.
                    records[i].pTextureFilename = text;
                    text += parts.materials[i].texture.size() + 1;
                }
            }
        }
    }
    // On failure the adjacency buffer and the mesh are released. The outputs stay as ClearOutputs
    // left them, because the material buffer is only created on the success path.
    if (FAILED(hr)) {
        *error = "out of memory for the mesh's buffers";
        if (adjacencyBuffer != nullptr)
            adjacencyBuffer->Release();
        result->Release();
        return hr;
    }
    // Ownership of the buffers and the mesh passes to the caller only here, once every step has
    // succeeded.
    if (adjacency != nullptr)
        *adjacency = adjacencyBuffer;
    if (materials != nullptr)
        *materials = materialBuffer;
    if (materialCount != nullptr)
        *materialCount = static_cast<DWORD>(parts.materials.size());
    *mesh = result;
    return S_OK;
}

// Every mesh under frame (or the top-level mesh itself), placed by the frames' matrices.
bool CollectMeshes(const XFileData& data, const D3DXMATRIX& parent, int depth, MeshParts* total,
                   std::string* error) {
    // A Mesh is read and merged under the combined matrix of its frames. Running out of memory
    // while reading or merging becomes a failure with a message instead of a thrown exception.
    if (data.GetType() == TID_D3DRMMesh) {
        try {
            MeshParts parts;
            if (!ReadMesh(data, &parts, error))
                return false;
            Append(*total, parts, parent);
        } catch (const std::bad_alloc&) {
            *error = "out of memory";
            return false;
        }
        return true;
    }
    // Other object types are ignored, as are frames nested deeper than 128 levels, which bounds
    // the recursion.
    if (data.GetType() != TID_D3DRMFrame || depth > 128)
        return true;
    D3DXMATRIX combined = parent;
    if (const XFileData* transform = FirstChildOfType(data, TID_D3DRMFrameTransformMatrix)) {
        const std::vector<double>& n = transform->GetNumbers();
        if (n.size() < 16) {
            *error = "FrameTransformMatrix of frame " + data.GetName() + " has " + std::to_string(n.size()) +
                     " numbers, 16 needed";
            return false;
        }
        D3DXMATRIX local;
        // The sixteen numbers fill the matrix row by row, number i going to row i / 4, column i %
        // 4. For example, number 13 lands at row 3, column 1.
        for (int i = 0; i < 16; ++i)
            local.m[i / 4][i % 4] = static_cast<float>(n[i]);
        // The product is local * parent. With row vectors, the frame's own transform applies first
        // and its parent's after it.
        D3DXMatrixMultiply(&combined, &local, &parent);
    }
    for (const XFileData::Child& child : data.GetChildren()) {
        // Frames are followed only where they are nested, so references cannot form cycles.
        if (child.object == nullptr || (child.isReference && child.object->GetType() != TID_D3DRMMesh))
            continue;
        if (!CollectMeshes(*child.object, combined, depth + 1, total, error))
            return false;
    }
    return true;
}

// Every output that is given is reset first, so a failure never leaves stale values.
// effectInstances is only ever set to null.
void ClearOutputs(D3DXBuffer** adjacency, D3DXBuffer** materials, D3DXBuffer** effectInstances,
                  DWORD* materialCount, D3DXMesh** mesh) {
    if (adjacency != nullptr)
        *adjacency = nullptr;
    if (materials != nullptr)
        *materials = nullptr;
    if (effectInstances != nullptr)
        *effectInstances = nullptr;
    if (materialCount != nullptr)
        *materialCount = 0;
    if (mesh != nullptr)
        *mesh = nullptr;
}

} // namespace

HRESULT D3DXLoadMeshFromXA(const char* path, DWORD options, Direct3DDevice* device, D3DXBuffer** adjacency,
                           D3DXBuffer** materials, D3DXBuffer** effectInstances, DWORD* materialCount,
                           D3DXMesh** mesh) {
    ClearOutputs(adjacency, materials, effectInstances, materialCount, mesh);
    lastLoadError.clear();
    // Only the path and the mesh pointer are required; the other outputs are optional.
    if (path == nullptr || mesh == nullptr) {
        lastLoadError = "no file name or no mesh pointer given";
        return D3DERR_INVALIDCALL;
    }
    XFileDocument document;
    HRESULT hr = document.LoadFromFile(path);
    if (FAILED(hr)) {
        lastLoadError = document.Error();
        return hr;
    }
    MeshParts total;
    std::string problem;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    bool any = false;
    // Every top-level object is walked. any records whether at least one of them added triangles,
    // so a file with no Mesh reachable this way fails below.
    for (const XFileData* object : document.GetTopLevel()) {
        const std::size_t facesBefore = total.attributes.size();
        if (!CollectMeshes(*object, identity, 0, &total, &problem)) {
            lastLoadError = std::string(path) + ": " + problem;
            return E_FAIL;
        }
        any = any || total.attributes.size() > facesBefore;
    }
    if (!any) {
        lastLoadError = std::string(path) + ": holds no Mesh";
        return E_FAIL;
    }
    // A default white material is appended only when other meshes brought materials, and it takes
    // the old material count as its index. For example, with 3 materials the material-less faces
    // get 3. Without any materials, those faces keep attribute 0.
    if (!total.materials.empty() && !total.facesWithoutMaterial.empty()) {
        MaterialRecord plain;
        plain.material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
        for (DWORD face : total.facesWithoutMaterial)
            total.attributes[face] = static_cast<DWORD>(total.materials.size());
        total.materials.push_back(plain);
    }
    hr = Build(total, options, device, adjacency, materials, materialCount, mesh, &problem);
    if (FAILED(hr))
        lastLoadError = std::string(path) + ": " + problem;
    return hr;
}

HRESULT D3DXLoadMeshFromXof(const XFileData* meshData, DWORD options, Direct3DDevice* device,
                            D3DXBuffer** adjacency, D3DXBuffer** materials, D3DXBuffer** effectInstances,
                            DWORD* materialCount, D3DXMesh** mesh) {
    ClearOutputs(adjacency, materials, effectInstances, materialCount, mesh);
    lastLoadError.clear();
    // Only a Mesh object is accepted. Frames are not walked here, and no transform is applied.
    if (meshData == nullptr || mesh == nullptr || meshData->GetType() != TID_D3DRMMesh) {
        lastLoadError = "not a Mesh data object";
        return D3DERR_INVALIDCALL;
    }
    MeshParts parts;
    std::string problem;
    try {
        // Running out of memory while reading returns E_OUTOFMEMORY here, whereas the file loader
        // reports the same case as E_FAIL.
        if (!ReadMesh(*meshData, &parts, &problem)) {
            lastLoadError = problem;
            return E_FAIL;
        }
    } catch (const std::bad_alloc&) {
        lastLoadError = "out of memory";
        return E_OUTOFMEMORY;
    }
    // With a single mesh no default material is added, so faces without a material list keep
    // material 0.
    const HRESULT hr = Build(parts, options, device, adjacency, materials, materialCount, mesh, &problem);
    if (FAILED(hr))
        lastLoadError = problem;
    return hr;
}

// Returns the message of the last load on the calling thread, which is empty after a success. The
// reference stays valid, but the next load on this thread changes its contents.
const std::string& D3DXGetLastLoadError() {
    return lastLoadError;
}
