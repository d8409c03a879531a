#pragma once
// The board's meshes and collision shapes, loaded without a device on a worker thread while the
// shell brings up the window and the device, so the game only clones each mesh onto its device.
// Each distinct mesh file is read once (the eight tiles share one file, the four cubes another).
#include "match/BodyShapes.h"
#include "platform/gfx/D3DTypes.h"

#include <future>
#include <map>
#include <memory>
#include <string>

class D3DXBuffer;
class D3DXMesh;

class BodyPreload {
public:
    /// One mesh file as loaded without a device (D3DXMESH_MANAGED), or why it could not be.
    struct MeshFile {
        D3DXMesh* mesh = nullptr;        ///< owned by the preload; null when the load failed
        D3DXBuffer* materials = nullptr; ///< owned by the preload; null without materials
        DWORD materialCount = 0;         ///< number of D3DXMATERIAL records in materials
        std::string error;               ///< the loader's message when mesh is null
    };

    /// Starts the worker: every mesh file of the board, relative to the working directory at this
    /// call (the caller keeps it until the results are taken), then their collision shapes.
    BodyPreload();
    /// Waits for the worker and releases what nobody took.
    ~BodyPreload();
    BodyPreload(const BodyPreload&) = delete;
    BodyPreload& operator=(const BodyPreload&) = delete;

    /// Waits for the worker; the load of `path` exactly as the board names it, or null for a path
    /// that is not one of the board's.
    const MeshFile* Find(const std::string& path);
    /// Waits for the worker; the shapes made from the loaded meshes (once: later calls give
    /// null), or null when a mesh failed or the physics layer refused one.
    std::shared_ptr<const BodyShapes> TakeShapes();

private:
    struct Results {
        std::map<std::string, MeshFile> files;
        std::shared_ptr<const BodyShapes> shapes;
    };
    static Results Load();
    Results& Wait();

    std::future<Results> worker;
    Results results;
    bool waited = false;
};
