// libFuzzer target: any bytes as an X file through the reader, the mesh loader (each Mesh object
// and the whole file merged by frames), optimisation and adjacency. Built by run-xfile-fuzz.sh
// with clang, AddressSanitizer and UndefinedBehaviorSanitizer; not part of the default build.
#include "xfile/D3DXLoadMeshFromX.h"
#include "xfile/XFileDocument.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

/// The file each input is written to for the whole-file loader, which reads files only.
const std::string& InputPath() {
    static const std::string path = "/tmp/olmadra-xfile-fuzz-" + std::to_string(getpid()) + ".x";
    return path;
}

void Exercise(D3DXMesh* mesh) {
    std::vector<DWORD> adjacency(mesh->GetNumFaces() * 3);
    mesh->GenerateAdjacency(0.0f, adjacency.data());
    mesh->OptimizeInplace(D3DXMESHOPT_COMPACT | D3DXMESHOPT_ATTRSORT | D3DXMESHOPT_VERTEXCACHE,
                          adjacency.data(), nullptr, nullptr, nullptr);
    mesh->Release();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    XFileDocument document;
    if (SUCCEEDED(document.LoadFromMemory(data, size, "fuzz.x"))) {
        for (const XFileData* object : document.GetAllObjects()) {
            if (object->GetType() != TID_D3DRMMesh)
                continue;
            D3DXMesh* mesh = nullptr;
            D3DXBuffer* materials = nullptr;
            DWORD count = 0;
            if (SUCCEEDED(D3DXLoadMeshFromXof(object, D3DXMESH_SYSTEMMEM, nullptr, nullptr, &materials,
                                              nullptr, &count, &mesh))) {
                Exercise(mesh);
                if (materials != nullptr)
                    materials->Release();
            }
        }
    }
    if (std::FILE* file = std::fopen(InputPath().c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        D3DXMesh* mesh = nullptr;
        D3DXBuffer* adjacency = nullptr;
        D3DXBuffer* materials = nullptr;
        if (SUCCEEDED(D3DXLoadMeshFromXA(InputPath().c_str(), D3DXMESH_MANAGED | D3DXMESH_32BIT, nullptr,
                                         &adjacency, &materials, nullptr, nullptr, &mesh))) {
            Exercise(mesh);
            adjacency->Release();
            if (materials != nullptr)
                materials->Release();
        }
    }
    return 0;
}
