// olmadra-xinfo FILE: loads an X file as the game does and prints, for whoever makes new media,
// one line per Mesh data object in file order:
//   mesh <name> vertices <V> faces <F> subsets <S>
// (name "-" when the mesh has none; S is the number of materials), then the frame hierarchy,
// the materials, and the single mesh the game's loader makes of the whole file. A file the
// loader rejects prints the loader's message on standard error and exits with status 1.
#include "xfile/D3DXLoadMeshFromX.h"
#include "xfile/XFileData.h"
#include "xfile/XFileDocument.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* NameOrDash(const std::string& name) {
    return name.empty() ? "-" : name.c_str();
}

void PrintMaterials(const char* owner, D3DXBuffer* materials, DWORD count) {
    if (materials == nullptr)
        return;
    const auto* records = static_cast<const D3DXMATERIAL*>(materials->GetBufferPointer());
    for (DWORD i = 0; i < count; ++i) {
        const D3DMATERIAL9& m = records[i].MatD3D;
        std::printf(
            "material %s %u diffuse %g %g %g %g power %g specular %g %g %g emissive %g %g %g texture %s\n",
            owner, i, m.Diffuse.r, m.Diffuse.g, m.Diffuse.b, m.Diffuse.a, m.Power, m.Specular.r, m.Specular.g,
            m.Specular.b, m.Emissive.r, m.Emissive.g, m.Emissive.b,
            records[i].pTextureFilename != nullptr ? records[i].pTextureFilename : "-");
    }
}

void PrintFrames(const XFileData& data, int depth) {
    if (data.GetType() != TID_D3DRMFrame || depth > 128)
        return;
    std::printf("frame %*s%s", depth * 2, "", NameOrDash(data.GetName()));
    for (const XFileData::Child& child : data.GetChildren()) {
        if (child.object != nullptr && child.object->GetType() == TID_D3DRMMesh)
            std::printf(" %smesh %s", child.isReference ? "ref " : "", NameOrDash(child.object->GetName()));
    }
    std::printf("\n");
    for (const XFileData::Child& child : data.GetChildren())
        if (!child.isReference && child.object != nullptr)
            PrintFrames(*child.object, depth + 1);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: olmadra-xinfo FILE.x\n");
        return 2;
    }
    const char* path = argv[1];
    D3DXMesh* whole = nullptr;
    D3DXBuffer* wholeMaterials = nullptr;
    DWORD wholeCount = 0;
    if (FAILED(D3DXLoadMeshFromXA(path, D3DXMESH_MANAGED, nullptr, nullptr, &wholeMaterials, nullptr,
                                  &wholeCount, &whole))) {
        std::fprintf(stderr, "%s\n", D3DXGetLastLoadError().c_str());
        return 1;
    }
    XFileDocument document;
    if (FAILED(document.LoadFromFile(path))) {
        std::fprintf(stderr, "%s\n", document.Error().c_str());
        return 1;
    }

    int status = 0;
    struct LoadedMaterials {
        std::string owner;
        D3DXBuffer* buffer;
        DWORD count;
    };
    std::vector<LoadedMaterials> loaded;
    for (const XFileData* object : document.GetAllObjects()) {
        if (object->GetType() != TID_D3DRMMesh)
            continue;
        D3DXMesh* mesh = nullptr;
        D3DXBuffer* materials = nullptr;
        DWORD count = 0;
        if (FAILED(D3DXLoadMeshFromXof(object, D3DXMESH_MANAGED, nullptr, nullptr, &materials, nullptr,
                                       &count, &mesh))) {
            std::fprintf(stderr, "%s: %s\n", path, D3DXGetLastLoadError().c_str());
            status = 1;
            continue;
        }
        std::printf("mesh %s vertices %u faces %u subsets %u\n", NameOrDash(object->GetName()),
                    mesh->GetNumVertices(), mesh->GetNumFaces(), count);
        mesh->Release();
        loaded.push_back({NameOrDash(object->GetName()), materials, count});
    }
    for (const XFileData* object : document.GetTopLevel())
        PrintFrames(*object, 0);
    for (const LoadedMaterials& entry : loaded) {
        PrintMaterials(entry.owner.c_str(), entry.buffer, entry.count);
        if (entry.buffer != nullptr)
            entry.buffer->Release();
    }
    std::printf("file vertices %u faces %u materials %u fvf 0x%X bytes-per-vertex %u\n",
                whole->GetNumVertices(), whole->GetNumFaces(), wholeCount, whole->GetFVF(),
                whole->GetNumBytesPerVertex());
    whole->Release();
    if (wholeMaterials != nullptr)
        wholeMaterials->Release();
    return status;
}
