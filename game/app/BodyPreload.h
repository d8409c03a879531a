#pragma once
// The board's meshes, their textures' images, the collision shapes and a match's physics world on
// them, loaded without a device on a worker thread while the shell brings up the window and the
// device, so the game only clones each mesh onto its device and fills each texture. Each distinct
// file is read once (the eight tiles share one mesh file, the four cubes another).
#include "match/BodyShapes.h"
#include "match/Match.h"
#include "platform/gfx/D3DTypes.h"
#include "platform/gfx/TextureLoader.h"

#include <future>
#include <map>
#include <memory>
#include <string>
#include <vector>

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
    /// call (the caller keeps it until the results are taken), the images of their materials'
    /// textures and `moreImages` (images the game loads beside them), then the collision shapes
    /// and a new match on them.
    explicit BodyPreload(std::vector<std::string> moreImages = {});
    /// Waits for the worker and releases what nobody took.
    ~BodyPreload();
    BodyPreload(const BodyPreload&) = delete;
    BodyPreload& operator=(const BodyPreload&) = delete;

    /// Waits for the files; the load of `path` exactly as the board names it, or null for a path
    /// that is not one of the board's.
    const MeshFile* Find(const std::string& path);
    /// Waits for the files; the decoded image of `path` (a material's texture in its body's
    /// texture folder, as the game names it, or one of `moreImages`), or null when the worker could not read
    /// it (loading the file again tells why) or never read it.
    const DecodedImage* FindImage(const std::string& path);
    /// Waits for the files; the shapes made from the loaded meshes (once: later calls give null),
    /// or null when a mesh failed or the physics layer refused one.
    std::shared_ptr<const BodyShapes> TakeShapes();
    /// Waits for the worker; a new match on the shapes TakeShapes gives (once: later calls give
    /// null: the future is spent), or null when there are no shapes.
    std::unique_ptr<Match> TakeMatch();

private:
    /// What the worker makes first: ready while it still builds the match.
    struct Files {
        std::map<std::string, MeshFile> meshes;
        std::map<std::string, DecodedImage> images;
        std::shared_ptr<const BodyShapes> shapes;
    };
    /// The worker: reads the files and makes the shapes, hands them to `files`, then builds the
    /// match (which only holds the shapes: the meshes are the game's from then on).
    static std::unique_ptr<Match> Load(std::promise<Files> files, const std::vector<std::string>& moreImages);
    /// Decodes the image of `path` into files unless it is there; a file of the same bytes as one
    /// decoded before shares its texels.
    static void DecodeImage(const std::string& path, Files* files);
    Files& WaitForFiles();

    std::promise<Files> filesPromise;
    std::future<Files> filesReady = filesPromise.get_future();
    std::future<std::unique_ptr<Match>> matchReady;
    Files files;
    bool filesTaken = false;
};

/// The texture of the image file at path on device: made from the image preload decoded (preload
/// may be null), else loaded from the file. A failure of the preloaded image is told on standard
/// error; a file's failure is the loader's result.
HRESULT LoadPreloadedTexture(BodyPreload* preload, Direct3DDevice* device, const char* path,
                             Direct3DTexture** texture);
