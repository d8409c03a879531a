// Our loader against Assimp as an independent reader. Assimp splits meshes by material and gives
// each face corner its own vertex, so the comparison is per triangle: the position, normal and
// texture coordinates of each corner, in winding order.
#include "xfile/D3DXLoadMeshFromX.h"

#include "XFileFixtures.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <array>
#include <cmath>
#include <cstring>
#include <map>

#include <gtest/gtest.h>

namespace {

using Corner = std::array<float, 8>; // position, normal, texture coordinates
using Triangle = std::array<Corner, 3>;

// Loads with 32-bit indices so indices below can be read as DWORD. On failure it returns an empty
// list, with the reason attached to the failed expectation.
std::vector<Triangle> OurTriangles(const std::string& path) {
    std::vector<Triangle> out;
    D3DXMesh* mesh = nullptr;
    EXPECT_EQ(D3DXLoadMeshFromXA(path.c_str(), D3DXMESH_MANAGED | D3DXMESH_32BIT, nullptr, nullptr, nullptr,
                                 nullptr, nullptr, &mesh),
              S_OK)
        << D3DXGetLastLoadError();
    if (mesh == nullptr)
        return out;
    const DWORD fvf = mesh->GetFVF();
    const DWORD stride = mesh->GetNumBytesPerVertex();
    // Texture coordinates follow the position (3 floats), the normal (3 floats) if present and the
    // diffuse colour (one DWORD) if present. For example, XYZ|NORMAL|TEX1 puts them at float 6 and
    // XYZ|DIFFUSE|TEX1 at float 4.
    const int uvOffset = 3 + ((fvf & D3DFVF_NORMAL) ? 3 : 0) + ((fvf & D3DFVF_DIFFUSE) ? 1 : 0);
    void* v = nullptr;
    void* ix = nullptr;
    mesh->LockVertexBuffer(D3DLOCK_READONLY, &v);
    mesh->LockIndexBuffer(D3DLOCK_READONLY, &ix);
    for (DWORD f = 0; f < mesh->GetNumFaces(); ++f) {
        Triangle t{};
        for (int k = 0; k < 3; ++k) {
            // A face's three indices are consecutive. The vertex is found by byte stride, since
            // the layout depends on the FVF.
            const DWORD index = static_cast<const DWORD*>(ix)[f * 3 + k];
            const float* p = reinterpret_cast<const float*>(static_cast<const char*>(v) + index * stride);
            // Each copy of 12 bytes is three floats. Fields the FVF lacks stay zero from t{}, as
            // CollectAssimp leaves them when Assimp has no data.
            std::memcpy(&t[k][0], p, 12);
            if (fvf & D3DFVF_NORMAL)
                std::memcpy(&t[k][3], p + 3, 12);
            if (fvf & D3DFVF_TEX1)
                std::memcpy(&t[k][6], p + uvOffset, 8);
        }
        out.push_back(t);
    }
    mesh->UnlockIndexBuffer();
    mesh->UnlockVertexBuffer();
    mesh->Release();
    return out;
}

void CollectAssimp(const aiScene* scene, const aiNode* node, const aiMatrix4x4& parent,
                   std::vector<Triangle>* out) {
    // Transforms accumulate from the root as parent × node, so each vertex ends in world space.
    const aiMatrix4x4 transform = parent * node->mTransformation;
    // Normals use only the 3x3 part, so translation does not move them.
    aiMatrix3x3 rotation(transform);
    for (unsigned m = 0; m < node->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[node->mMeshes[m]];
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            // Polygons as fans, as the X format defines them.
            for (unsigned k = 1; k + 1 < face.mNumIndices; ++k) {
                Triangle t{};
                // Corner 0 with each consecutive pair: a five-corner face gives (0,1,2), (0,2,3),
                // (0,3,4).
                const unsigned corners[3] = {face.mIndices[0], face.mIndices[k], face.mIndices[k + 1]};
                for (int c = 0; c < 3; ++c) {
                    const aiVector3D p = transform * mesh->mVertices[corners[c]];
                    t[c][0] = p.x;
                    t[c][1] = p.y;
                    t[c][2] = p.z;
                    if (mesh->HasNormals()) {
                        aiVector3D n = rotation * mesh->mNormals[corners[c]];
                        // Normals are renormalised only under a non-identity transform, so
                        // untransformed normals keep the file's exact values.
                        if (!node->mTransformation.IsIdentity() || parent != aiMatrix4x4())
                            n.Normalize();
                        t[c][3] = n.x;
                        t[c][4] = n.y;
                        t[c][5] = n.z;
                    }
                    if (mesh->HasTextureCoords(0)) {
                        t[c][6] = mesh->mTextureCoords[0][corners[c]].x;
                        t[c][7] = mesh->mTextureCoords[0][corners[c]].y;
                    }
                }
                out->push_back(t);
            }
        }
    }
    for (unsigned c = 0; c < node->mNumChildren; ++c)
        CollectAssimp(scene, node->mChildren[c], transform, out);
}

// Compares corner k of a with corner (k+rotation)%3 of b over all eight floats, allowing 1e-4 plus
// 1e-4 of a's value. Rotating keeps the winding, so a triangle with reversed corners never
// matches.
bool Close(const Triangle& a, const Triangle& b, int rotation) {
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < 8; ++j)
            if (std::fabs(a[k][j] - b[(k + rotation) % 3][j]) > 1e-4f * (1.0f + std::fabs(a[k][j])))
                return false;
    return true;
}

// Number of our triangles that find no unused equal Assimp triangle (any rotation, same winding).
std::size_t Unmatched(const std::vector<Triangle>& ours, const std::vector<Triangle>& theirs) {
    // Their triangles are bucketed by floor(10 × sum of corner x), and a lookup checks only the
    // key and its two neighbours. Sums of 1.2 and 1.1999 land in 12 and 11, and are still
    // compared.
    std::multimap<long, std::size_t> byX;
    for (std::size_t i = 0; i < theirs.size(); ++i) {
        const float cx = theirs[i][0][0] + theirs[i][1][0] + theirs[i][2][0];
        byX.emplace(std::lround(std::floor(cx * 10)), i);
    }
    // Each of their triangles can match only one of ours, so repeated triangles must appear
    // equally often on both sides.
    std::vector<bool> used(theirs.size(), false);
    std::size_t missing = 0;
    for (const Triangle& t : ours) {
        const float cx = t[0][0] + t[1][0] + t[2][0];
        const long key = std::lround(std::floor(cx * 10));
        bool found = false;
        for (long k = key - 1; k <= key + 1 && !found; ++k) {
            auto range = byX.equal_range(k);
            for (auto it = range.first; it != range.second && !found; ++it) {
                if (used[it->second])
                    continue;
                for (int r = 0; r < 3 && !found; ++r)
                    found = Close(t, theirs[it->second], r);
                if (found)
                    used[it->second] = true;
            }
        }
        if (!found) {
            ++missing;
            std::string text;
            for (const Corner& c : t)
                for (float f : c)
                    text += std::to_string(f) + " ";
            // Prints the 24 numbers of each unmatched triangle.
            ADD_FAILURE() << "no match for " << text;
        }
    }
    return missing;
}

void Compare(const std::string& path) {
    SCOPED_TRACE(path);
    Assimp::Importer importer;
    // aiProcess_ConvertToLeftHanded converts handedness, flips UVs and reverses winding. Assimp's
    // output is then compared directly with the loader's.
    const aiScene* scene = importer.ReadFile(path, aiProcess_ConvertToLeftHanded);
    ASSERT_NE(scene, nullptr) << importer.GetErrorString();
    std::vector<Triangle> theirs;
    CollectAssimp(scene, scene->mRootNode, aiMatrix4x4(), &theirs);
    const std::vector<Triangle> ours = OurTriangles(path);
    // Equal counts and no unmatched triangle mean the two sets match one to one.
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_EQ(Unmatched(ours, theirs), 0u);
}

} // namespace

TEST(D3DXLoadMeshFromXAssimpTest, AgreesOnOurFixturesInEveryEncoding) {
    // Each fixture is appended after its first 17 characters, the "xof 0303txt 0032" header and
    // its newline. The cube ends up inside two nested frames, with outer's rotation and
    // translation and inner's translation, and the quad inside an untransformed frame.
    const std::string frames = R"(xof 0303txt 0032
Frame outer {
 FrameTransformMatrix { 0.0,1.0,0.0,0.0, -1.0,0.0,0.0,0.0, 0.0,0.0,1.0,0.0, 3.0,0.0,1.0,1.0;; }
 Frame inner {
  FrameTransformMatrix { 1.0,0.0,0.0,0.0, 0.0,1.0,0.0,0.0, 0.0,0.0,1.0,0.0, 0.0,2.0,0.0,1.0;; }
)" + xfixtures::CubeText().substr(17) +
                               " }\n}\nFrame plain {\n" + std::string(xfixtures::kQuadText).substr(17) +
                               "}\n";
    Compare(scratch::Write("diff_frames.x", frames));
    // The same document through xfixtures::MsZipFile, so both readers see the compressed encoding
    // too.
    Compare(scratch::Write("diff_frames_tzip.x", xfixtures::MsZipFile(frames)));
}

TEST(D3DXLoadMeshFromXAssimpTest, AgreesOnFilesFromOtherPrograms) {
    for (const char* name :
         {"fromtruespace_bin32.x", "kwxport_test_cubewithvcolors.x", "test_cube_compressed.x"}) {
        const std::string path = std::string(OLMADRA_TESTDATA_DIR) + "/x/" + name;
        // These files are optional; the test skips at the first one missing.
        if (FILE* f = std::fopen(path.c_str(), "rb"))
            std::fclose(f);
        else
            GTEST_SKIP() << "no test data at " << path;
        Compare(path);
    }
}
