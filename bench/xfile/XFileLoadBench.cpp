// Loading a mesh of the game's size (a 32 by 32 grid of quads: 1,089 vertices, 2,048 triangles,
// with normals, texture coordinates and one material) from its text and binary encodings, and
// optimising it as the X-file mesh object does.
#include "xfile/D3DXLoadMeshFromX.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Thirty-two cells a side give kSide = 33 grid lines, so the mesh has 33 x 33 = 1,089 vertices and
// 32 x 32 = 1,024 quads.
constexpr int kCells = 32;
constexpr int kSide = kCells + 1;

// Vertex i has positions[3i..3i+2], normals[3i..3i+2] and uvs[2i..2i+1]; quads holds four vertex
// indices per face.
struct Grid {
    std::vector<float> positions, normals, uvs;
    std::vector<std::uint32_t> quads; // four corners each
};

// Vertices are laid out row by row, with index y * kSide + x. The surface spans 0 to 10 in x and
// z, with a height of at most 0.2 from the sine and cosine bump. Every normal is stored as (0, 1,
// 0).
Grid MakeGrid() {
    Grid g;
    for (int y = 0; y < kSide; ++y) {
        for (int x = 0; x < kSide; ++x) {
            const float u = float(x) / kCells, v = float(y) / kCells;
            const float h = 0.2f * std::sin(u * 6.28f) * std::cos(v * 6.28f);
            g.positions.insert(g.positions.end(), {u * 10, h, v * 10});
            g.normals.insert(g.normals.end(), {0, 1, 0});
            g.uvs.insert(g.uvs.end(), {u, v});
        }
    }
    for (int y = 0; y < kCells; ++y)
        for (int x = 0; x < kCells; ++x) {
            // The corners run a, a + kSide, a + kSide + 1, a + 1. For the first cell (x = 0, y =
            // 0) that is 0, 33, 34, 1.
            const std::uint32_t a = y * kSide + x;
            g.quads.insert(g.quads.end(), {a, a + kSide, a + kSide + 1, a + 1});
        }
    return g;
}

// Builds the text encoding. Each element's components end in ';', elements are separated by ",\n",
// and the last element of a list ends in ";\n". The 96-byte buffer holds the longest face line,
// such as "4;1055,1088,1089,1056;," with room to spare.
std::string TextFile(const Grid& g) {
    std::string s = "xof 0303txt 0032\nMesh grid {\n" + std::to_string(kSide * kSide) + ";\n";
    char buffer[96];
    auto floats = [&](const std::vector<float>& values, int per) {
        for (std::size_t i = 0; i < values.size(); i += per) {
            for (int k = 0; k < per; ++k) {
                std::snprintf(buffer, sizeof buffer, "%f;", values[i + k]);
                s += buffer;
            }
            s += i + per < values.size() ? ",\n" : ";\n";
        }
    };
    auto faces = [&]() {
        s += std::to_string(g.quads.size() / 4) + ";\n";
        for (std::size_t i = 0; i < g.quads.size(); i += 4) {
            std::snprintf(buffer, sizeof buffer, "4;%u,%u,%u,%u;%s\n", g.quads[i], g.quads[i + 1],
                          g.quads[i + 2], g.quads[i + 3], i + 4 < g.quads.size() ? "," : ";");
            s += buffer;
        }
    };
    floats(g.positions, 3);
    faces();
    s += "MeshNormals {\n" + std::to_string(kSide * kSide) + ";\n";
    floats(g.normals, 3);
    // The face list is written again for the normals, because normal i belongs to vertex i and the
    // normal faces can reuse the vertex indices.
    faces();
    s += "}\nMeshTextureCoords {\n" + std::to_string(kSide * kSide) + ";\n";
    floats(g.uvs, 2);
    // One material with one face index (0) closes the mesh; the final brace closes "Mesh grid".
    s += "}\nMeshMaterialList { 1; 1; 0;; Material { 1;1;1;1;; 10; 0;0;0;; 0;0;0;; } }\n}\n";
    return s;
}

// Each token is a 16-bit code followed by its payload, appended in host byte order. Name writes
// code 1, a length and the characters without a terminator. Ints writes code 6, a count and that
// many 32-bit integers. Floats writes code 7, a count and the raw 4-byte floats.
class BinaryFile {
public:
    std::string bytes = "xof 0303bin 0032";
    void Word(std::uint16_t v) { bytes.append(reinterpret_cast<const char*>(&v), 2); }
    void Dword(std::uint32_t v) { bytes.append(reinterpret_cast<const char*>(&v), 4); }
    void Name(const char* name) {
        Word(1);
        Dword(static_cast<std::uint32_t>(std::strlen(name)));
        bytes += name;
    }
    void Ints(const std::vector<std::uint32_t>& values) {
        Word(6);
        Dword(static_cast<std::uint32_t>(values.size()));
        for (std::uint32_t v : values)
            Dword(v);
    }
    void Floats(const std::vector<float>& values) {
        Word(7);
        Dword(static_cast<std::uint32_t>(values.size()));
        bytes.append(reinterpret_cast<const char*>(values.data()), values.size() * 4);
    }
};

// The integer list starts with the face count and then holds, for each face, a 4 and its four
// corners: 1 + 1,024 x 5 = 5,121 integers. Word(10) opens a body and Word(11) closes one. The
// three closes end MeshNormals, MeshTextureCoords and then Mesh. This encoding carries no material
// list.
std::string BinaryMesh(const Grid& g) {
    std::vector<std::uint32_t> faces = {static_cast<std::uint32_t>(g.quads.size() / 4)};
    for (std::size_t i = 0; i < g.quads.size(); i += 4)
        faces.insert(faces.end(), {4, g.quads[i], g.quads[i + 1], g.quads[i + 2], g.quads[i + 3]});
    BinaryFile b;
    b.Name("Mesh");
    b.Word(10);
    b.Ints({kSide * kSide});
    b.Floats(g.positions);
    b.Ints(faces);
    b.Name("MeshNormals");
    b.Word(10);
    b.Ints({kSide * kSide});
    b.Floats(g.normals);
    b.Ints(faces);
    b.Word(11);
    b.Name("MeshTextureCoords");
    b.Word(10);
    b.Ints({kSide * kSide});
    b.Floats(g.uvs);
    b.Word(11);
    b.Word(11);
    return b.bytes;
}

std::string Write(const char* name, const std::string& bytes) {
    // The process id in the name keeps concurrent runs from writing over each other's files.
    const std::string path = "/tmp/olmadra-bench-" + std::to_string(getpid()) + "-" + name;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// Every iteration parses and builds the whole mesh. Reading the face count through DoNotOptimize
// keeps the load from being discarded. The materials buffer is released only when one came back.
void LoadFile(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        D3DXMesh* mesh = nullptr;
        D3DXBuffer* adjacency = nullptr;
        D3DXBuffer* materials = nullptr;
        if (FAILED(D3DXLoadMeshFromXA(path.c_str(), D3DXMESH_MANAGED, nullptr, &adjacency, &materials,
                                      nullptr, nullptr, &mesh))) {
            state.SkipWithError(D3DXGetLastLoadError().c_str());
            break;
        }
        benchmark::DoNotOptimize(mesh->GetNumFaces());
        mesh->Release();
        adjacency->Release();
        if (materials != nullptr)
            materials->Release();
    }
    // The file is removed only after the loop, so it exists for every iteration, including after a
    // failed load breaks out.
    std::remove(path.c_str());
}

void BM_LoadText(benchmark::State& state) {
    LoadFile(state, Write("grid.x", TextFile(MakeGrid())));
}
void BM_LoadBinary(benchmark::State& state) {
    LoadFile(state, Write("grid-bin.x", BinaryMesh(MakeGrid())));
}

// The file is loaded once and deleted at once, since the source mesh stays in memory. Each
// iteration clones a fresh copy with timing paused, because OptimizeInplace changes the mesh it is
// given. Only the compaction, attribute sort and vertex-cache reordering are timed.
void BM_OptimizeInplace(benchmark::State& state) {
    const std::string path = Write("grid-opt.x", BinaryMesh(MakeGrid()));
    D3DXMesh* source = nullptr;
    D3DXLoadMeshFromXA(path.c_str(), D3DXMESH_SYSTEMMEM, nullptr, nullptr, nullptr, nullptr, nullptr,
                       &source);
    std::remove(path.c_str());
    if (source == nullptr) {
        state.SkipWithError(D3DXGetLastLoadError().c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        D3DXMesh* mesh = nullptr;
        source->CloneMeshFVF(D3DXMESH_SYSTEMMEM, source->GetFVF(), nullptr, &mesh);
        state.ResumeTiming();
        mesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE, nullptr,
                              nullptr, nullptr, nullptr);
        state.PauseTiming();
        mesh->Release();
        state.ResumeTiming();
    }
    source->Release();
}

} // namespace

// All three benchmarks report in milliseconds.
BENCHMARK(BM_LoadText)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBinary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptimizeInplace)->Unit(benchmark::kMillisecond);
