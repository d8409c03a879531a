#pragma once
// The board as it is drawn: ten stones, eight tiles and four cubes, each an X-file mesh with its
// materials and textures, posed from the match's bodies. Loads the meshes (cloned from the preload
// where it has them), makes the collision shapes once, and draws the bodies between the match's
// last two ticks. It never changes the match.
#include "game/scene/MeshBody.h"
#include "match/Board.h"
#include "match/BodyShapes.h"

#include <array>
#include <memory>
#include <string>

class BodyPreload;
class D3DXBuffer;
class Direct3DDevice;
class Direct3DTexture;
class Match;

class BoardScene {
public:
    /// The image on the board's tiles and cubes, relative to the media folder.
    static constexpr const char* kBoardImage = "10.bmp";

    BoardScene() = default;
    BoardScene(const BoardScene&) = delete;
    BoardScene& operator=(const BoardScene&) = delete;

    /// Loads the 22 bodies' meshes, materials and textures onto device: LoadStones, LoadBoard,
    /// LoadBigCubes. preload (may be null) lends what it loaded. False, with LoadError saying why,
    /// when a mesh cannot be loaded (a texture that cannot is shown in a box and left null).
    bool LoadBodies(Direct3DDevice* device, BodyPreload* preload);
    /// The collision shapes: the preload's, or made from the loaded meshes (once, then kept for
    /// every device). False, with LoadError saying why, when a body is missing or cannot be
    /// simulated.
    bool MakeShapes(BodyPreload* preload);
    /// Why the first body that failed did; empty when none did.
    const std::string& LoadError() const { return loadError; }
    /// The shapes of MakeShapes; null before.
    const std::shared_ptr<const BodyShapes>& Shapes() const { return shapes; }

    /// Draws match's bodies from now on: its actors, and its poses as the last two ticks.
    void Attach(const Match& match);
    /// Keeps match's poses as the tick before the next one.
    void KeepPoses(const Match& match);
    /// Copies the match's actors and poses into the bodies: at alpha 1 the poses of the last tick
    /// exactly, below it part of the way from the tick before (positions lerp, rotations slerp).
    void SyncBodyPoses(const Match& match, float alpha = 1.0f);

    /// The board texture (a failure leaves it null, unreported).
    void RestoreDeviceObjects(Direct3DDevice* device, BodyPreload* preload);
    /// Releases the board texture.
    void InvalidateDeviceObjects();
    /// Releases every body's mesh and textures.
    void DeleteDeviceObjects();

    /// Draws the stones, the tiles and the cubes, in that order.
    void Draw(Direct3DDevice* device) const;

    /// The drawn body of board index i (Board.h's order).
    const MeshBody& Body(int i) const;
    /// The drawn stone of a side.
    const MeshBody& Stone(Side side, int stone) const { return Body(StoneBody(side, stone)); }
    Direct3DTexture* BoardTexture() const { return boardTexture; }

private:
    /// Loads an X file into body (managed pool) with its materials and the textures named by
    /// them from textureDirectory. False, leaving the body empty and the reason in loadError (when
    /// it is the first), when the mesh cannot be loaded.
    bool LoadMeshBody(MeshBody& body, const char* fileName, const char* textureDirectory);
    /// Loads the ten stones.
    void LoadStones();
    /// Loads the eight tiles.
    void LoadBoard();
    /// Loads the four outer cubes.
    void LoadBigCubes();
    /// Loads the meshes of bodies first..first+count-1 of the board.
    void LoadBodies(MeshBody* bodies, int first, int count);
    /// The mesh of fileName on the device with its materials: a clone of the preloaded one when
    /// the preload has the file, else loaded from the file. On failure the loader's message.
    HRESULT LoadMesh(const char* fileName, D3DXMesh** mesh, D3DXBuffer** materials, DWORD* materialCount,
                     std::string* error);
    MeshBody& MutableBody(int i);
    /// Draws a body with its own materials and textures, texture colour only.
    void DrawStone(Direct3DDevice* device, const MeshBody& body) const;
    /// Draws the tiles with the board texture.
    void DrawBoard(Direct3DDevice* device) const;
    /// Draws the cubes with whatever texture is still bound (the board texture).
    void DrawBigCubes(Direct3DDevice* device) const;

    MeshBody redStones[kStonesPerSide];      ///< RED stones 0..4
    MeshBody blueStones[kStonesPerSide];     ///< BLUE stones 0..4
    MeshBody boardTiles[kBoardTiles];        ///< the board: eight tiles of "./mesh/nemo.X"
    MeshBody bigCubes[kBigCubes];            ///< four cubes of "./mesh/bigcube.X" around the board
    Direct3DTexture* boardTexture = nullptr; ///< kBoardImage on tiles and cubes; owned; may be null
    std::shared_ptr<const BodyShapes> shapes;
    std::array<D3DXMATRIX, kBodyCount> previousPoses{}; ///< the match's poses one tick before
    std::string loadError;
    Direct3DDevice* loadingDevice = nullptr; ///< the device of the LoadBodies call running
    BodyPreload* loadingPreload = nullptr;   ///< its preload
};
