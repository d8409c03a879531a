#pragma once
// The game application: an AppShell that owns the whole scene (ten stones, eight board tiles,
// four outer cubes, the camera, the font, the HUD and the sound), answers the shell's scene
// callbacks and its window procedure, and keeps the match state the rules, the shot and the HUD
// work on. Every body is drawn from an X-file mesh and simulated by a physics actor; each frame
// the actors' poses are copied into the bodies' world matrices. Single-threaded: everything runs
// on the shell's loop thread.
#include "audio/SoundManager.h"
#include "camera/OrbitCamera.h"
#include "game/HudElement.h"
#include "game/KeyState.h"
#include "game/MeshBody.h"
#include "game/Winner.h"
#include "physics/NxVec3.h"
#include "shell/AppShell.h"
#include "viewer/ModelViewer.h"
#include "xfile/XMeshObject.h"

#include <cstdint>

class BitmapFont;

/// Number of stones of each side.
constexpr int kStonesPerSide = 5;
/// Number of board tiles.
constexpr int kBoardTiles = 8;
/// Number of outer cubes.
constexpr int kBigCubes = 4;
/// A stone whose world y is not greater than this is down.
constexpr float kDownHeight = 25.0f;
/// Gauge at the start of every turn.
constexpr float kGaugeStart = 0.01f;

/// Start position of RED stone i (scene units).
NxVec3 RedStart(int i);
/// Start position of BLUE stone i (scene units).
NxVec3 BlueStart(int i);
/// Density of stone i of either side.
float StoneDensity(int i);

class GameApp : public AppShell {
public:
    /// Sets the shell up for the game (title "Olmadra", a 700 by 575 client area, depth buffer,
    /// windowed) and creates the font; the match starts with RED to play, stone 0 selected.
    GameApp();
    /// Destroys the sound and the X-file mesh object, and the font when ShutdownScene never ran.
    ~GameApp() override;

    // --- Shell callbacks, in the shell's declared order ---------------------------------------
    /// Accepts every device.
    HRESULT CheckDeviceCaps(const D3DCAPS9* caps, DWORD behaviorFlags, D3DFORMAT backBufferFormat) override;
    /// Paints the loading text on the window at once, then ends the loading state.
    HRESULT InitScene() override;
    /// Font atlas, physics world, stones, tiles, cubes, music and HUD textures. A font failure
    /// returns its code; a HUD failure shows "Interface Load 실패" and returns -1.
    HRESULT CreateDeviceResources() override;
    /// Board texture, camera, render states, light and the font's draw buffers. Always S_OK.
    HRESULT RestoreDeviceResources() override;
    /// Two physics steps around gauge, camera, keys, pose copy and win check. Always S_OK.
    HRESULT UpdateFrame() override;
    /// Clears to blue and draws stones, tiles, cubes, HUD quads and status text. Always S_OK.
    HRESULT RenderFrame() override;
    /// Releases the font's draw buffers and the board texture.
    HRESULT InvalidateDeviceResources() override;
    /// Releases the font atlas, every body's mesh and textures and the HUD textures.
    HRESULT DeleteDeviceResources() override;
    /// Deletes the font.
    HRESULT ShutdownScene() override;
    /// The camera sees every message first; then the loading paint, space bar, Page Down and the
    /// right button; every message goes on to the shell.
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // --- Scene loading and drawing ----------------------------------------------------------
    /// Loads an X file into body (managed pool) with its materials and the textures named by
    /// them from textureDirectory. False, leaving the body empty, when the mesh cannot be loaded.
    bool LoadMeshBody(MeshBody& body, const char* fileName, const char* textureDirectory);
    /// Loads the ten stones and creates their actors at their start positions.
    void LoadStones();
    /// Loads the eight tiles and creates their actors.
    void LoadBoard();
    /// Loads the four outer cubes and creates their actors.
    void LoadBigCubes();
    /// Copies every actor's pose into its body's world matrix.
    void SyncBodyPoses();
    /// Draws a body with its own materials and textures, texture colour only.
    void DrawStone(const MeshBody& body);
    /// Draws the tiles with the board texture.
    void DrawBoard();
    /// Draws the cubes with whatever texture is still bound (the board texture).
    void DrawBigCubes();

    // --- Turn and match rules ---------------------------------------------------------------
    /// Sets winner when all five stones of a side are down (RED checked last wins a tie).
    void CheckWinner();
    /// Points the camera from (0, 100, 0) at the selected stone of the side to play (the board
    /// centre when that stone is down) and updates deadStone.
    void FollowSelectedStone();
    /// Passes the turn to the other side with a fresh gauge.
    void SwitchTurn();
    /// Puts every stone back upright at its start position (velocities are kept) and clears the
    /// winner; does nothing while winner is None.
    void RestartMatch();
    /// True when the stone is down: its height is at most kDownHeight, or it has no actor.
    static bool IsDown(const MeshBody& stone);
    /// The stones of the side to play.
    MeshBody* SideToPlay() { return blueTurn ? blueStones : redStones; }

    // --- Aiming, gauge and shot -------------------------------------------------------------
    /// Polls keys '1' to '5' into keys (all up while the shell is inactive).
    void ReadKeys();
    /// The first held key of '1'..'5' selects stone 0..4; none held keeps the selection.
    void SelectStone();
    /// Raises the gauge by 0.005, held at 0.605.
    void ChargeGauge();
    /// Plays the shot sound, kicks the selected stone along the line from the camera's eye
    /// through it with a velocity change of (p - eye) x gauge x 3, and passes the turn.
    void FireShot();

    // --- HUD --------------------------------------------------------------------------------
    /// Loads the HUD textures in order and builds their quads; on the first failure shows a box
    /// naming the file and returns false.
    bool LoadInterface();
    /// Draws the gauge fill and its frame (and the elements that are shown) with alpha blending.
    void DrawInterface();
    /// Draws the banners at the top left and whose turn it is at the bottom left.
    void DrawStatusText();
    /// Width and height of the texture's level 0; (0, 0) for null or when it cannot be read.
    static SIZE TextureSize(Direct3DTexture* texture);

    // --- Members ----------------------------------------------------------------------------
    XMeshObject xfileMesh;                   ///< never loaded; only restored and invalidated
    OrbitCamera camera;                      ///< view and projection; sees every message first
    MeshBody redStones[kStonesPerSide];      ///< RED stones 0..4
    MeshBody blueStones[kStonesPerSide];     ///< BLUE stones 0..4
    MeshBody boardTiles[kBoardTiles];        ///< the board: eight tiles of "./mesh/nemo.X"
    MeshBody bigCubes[kBigCubes];            ///< four cubes of "./mesh/bigcube.X" around the board
    Direct3DTexture* boardTexture = nullptr; ///< "10.bmp" on tiles and cubes; owned; may be null
    bool blueTurn = false;                   ///< side to play: false RED, true BLUE
    bool deadStone = false;                  ///< the selected stone of the side to play is down
    Winner winner = Winner::None;            ///< result of the match
    std::int32_t selectedStone = 0;          ///< stone 0..4 the side to play will shoot
    float gauge = kGaugeStart;               ///< shot power, 0.01 to 0.605
    bool charging = false;                   ///< the gauge rises each frame
    KeyState keys;                           ///< keys polled this frame
    SoundManager sound;                      ///< music and effects
    ModelViewer viewer;                      ///< animated model behind the camera's target; one pass per shot
    HudElement<1> gaugeFrame;                ///< "./int/powergage.tga" at (0, 420)
    HudElement<1> gaugeBar;                  ///< "./int/powergagebar.tga" at (0, 420), cropped by gauge
    HudElement<1> pressButton;               ///< "./int/pressbutton.tga" at (140, 390); never shown
    HudElement<3> fistImages;                ///< "./int/주먹1..3.tga" at (0, 300); never shown
    HudElement<9> resultImages;              ///< "./int/result1..9.tga" at (200, 150); never shown
    bool loading = true;                     ///< while set, WM_PAINT paints the loading text
    BitmapFont* m_pFont = nullptr;           ///< all on-screen text; owned, deleted by ShutdownScene

    /// True while the right mouse button is held: the camera orbits instead of following.
    static inline bool rightDrag = false;
    /// Alpha (0..255) of the fading-in result image; reset every frame it is not shown.
    static inline std::int32_t resultFade = 0;

private:
    /// Loads the same mesh into every body of an array and creates their actors at positions.
    void LoadBodies(MeshBody* bodies, int count, const char* fileName, const NxVec3* positions,
                    float density);
    /// Releases a body's mesh and textures and frees its arrays.
    static void ReleaseBody(MeshBody& body);
    /// SetTexture, SetFVF and a two-triangle strip from memory.
    void DrawQuad(Direct3DTexture* texture, const HudQuad& quad);
    /// Formats text into a zeroed 260-byte buffer and draws it with the font.
    void DrawLine(float x, float y, D3DCOLOR colour, const char* text);
};
