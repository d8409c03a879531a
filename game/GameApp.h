#pragma once
// The game application: an AppShell that owns the whole scene (ten stones, eight board tiles,
// four outer cubes, the camera, the font, the HUD and the sound), answers the shell's scene
// callbacks and its window procedure, and plays a Match: the rules, the shot and the physics are
// the match's; the game gives it the players' input and draws it. Time runs in ticks of exactly
// 1/60 s (one tick is one game frame of the match); frames are drawn at the display's pace with
// the bodies between their last two ticks. Everything runs on the loop thread, but for the loading
// of the board's meshes and shapes, which Create starts on a worker (BodyPreload).
#include "audio/SoundManager.h"
#include "camera/OrbitCamera.h"
#include "game/ComputerSeat.h"
#include "game/GamepadInput.h"
#include "game/HelpOverlay.h"
#include "game/HudElement.h"
#include "game/KeyBindings.h"
#include "game/KeyState.h"
#include "game/MeshBody.h"
#include "game/OrbitControl.h"
#include "game/ShotHint.h"
#include "game/ShotPreview.h"
#include "game/TickClock.h"
#include "match/Match.h"
#include "shell/AppShell.h"
#include "viewer/ModelViewer.h"
#include "xfile/XMeshObject.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class BitmapFont;
class BodyPreload;
class D3DXBuffer;

class GameApp : public AppShell {
public:
    /// The image on the board's tiles and cubes, relative to the media folder.
    static constexpr const char* kBoardImage = "10.bmp";
    /// The interface's images in the order LoadInterface loads them: the gauge's frame and bar,
    /// the press-button prompt, the three fists and the nine results.
    static std::vector<std::string> InterfaceImages();

    /// Sets the shell up for the game (title "Olmadra", a 700 by 575 client area, depth buffer,
    /// windowed) and creates the font; the match starts with RED to play, stone 0 selected.
    GameApp();
    /// Destroys the sound and the X-file mesh object, and the font when ShutdownScene never ran.
    ~GameApp() override;

    /// Starts loading the board's meshes and shapes on a worker, then creates the shell (window,
    /// device, resources) as AppShell::Create does; the resources take the worker's results.
    HRESULT Create(HINSTANCE instance) override;

    // --- Shell callbacks, in the shell's declared order ---------------------------------------
    /// Accepts every device.
    HRESULT CheckDeviceCaps(const D3DCAPS9* caps, DWORD behaviorFlags, D3DFORMAT backBufferFormat) override;
    /// Paints the loading text on the window at once, then ends the loading state.
    HRESULT InitScene() override;
    /// Font atlas, stones, tiles, cubes and the match on them, music and HUD textures. A font
    /// failure returns its code; a body that cannot be loaded or simulated shows a "Denholt" box
    /// naming its file and why, and returns E_FAIL (no match is played without all 22 bodies);
    /// a HUD failure shows "Interface Load 실패" and returns -1. A new device puts the bodies back
    /// at their start positions; the rules' state stays.
    HRESULT CreateDeviceResources() override;
    /// Board texture, camera, render states, light and the font's draw buffers. Always S_OK.
    HRESULT RestoreDeviceResources() override;
    /// Runs the ticks due since the last frame (exactly one when fixedTicks is set). Always S_OK.
    HRESULT UpdateFrame() override;
    /// Clears to blue and draws stones, tiles, cubes, HUD quads and status text, the bodies
    /// between their last two ticks. Always S_OK.
    HRESULT RenderFrame() override;
    /// Releases the font's draw buffers and the board texture.
    HRESULT InvalidateDeviceResources() override;
    /// Releases the font atlas, every body's mesh and textures and the HUD textures.
    HRESULT DeleteDeviceResources() override;
    /// Deletes the font.
    HRESULT ShutdownScene() override;
    /// The camera sees every message first; then the loading paint, F1, the shoot and restart
    /// keys, P and the right button; every message goes on to the shell.
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // --- Ticks ------------------------------------------------------------------------------
    /// One game frame: camera, polled keys, the match's tick (steps, gauge, selection, winner,
    /// dead stone), the poses, the camera's follow and the sound bookkeeping.
    void Tick();
    /// The match's own steps of a tick, the charge key and the shot; a network game plays them
    /// through its seat instead.
    virtual void TickMatch(const TickInput& input) { match->Tick(input); }
    virtual void ChargeMatch() { match->StartCharging(); }
    virtual bool FireMatch(const NxVec3& eye) { return match->Fire(match->AimShot(eye)); }
    /// The network's state for the HUD's network line; empty (no line) for a game on one computer.
    virtual std::string NetworkStatus() const { return {}; }

    // --- Scene loading and drawing ----------------------------------------------------------
    /// Loads an X file into body (managed pool) with its materials and the textures named by
    /// them from textureDirectory. False, leaving the body empty and the reason in
    /// bodyLoadError (when it is the first), when the mesh cannot be loaded.
    bool LoadMeshBody(MeshBody& body, const char* fileName, const char* textureDirectory);
    /// Loads the ten stones.
    void LoadStones();
    /// Loads the eight tiles.
    void LoadBoard();
    /// Loads the four outer cubes.
    void LoadBigCubes();
    /// Copies the match's actors and poses into the bodies: at alpha 1 the poses of the last
    /// tick exactly, below it part of the way from the tick before (positions lerp, rotations
    /// slerp).
    void SyncBodyPoses(float alpha = 1.0f);
    /// Draws a body with its own materials and textures, texture colour only.
    void DrawStone(const MeshBody& body);
    /// Draws the tiles with the board texture.
    void DrawBoard();
    /// Draws the cubes with whatever texture is still bound (the board texture).
    void DrawBigCubes();

    // --- Turn and match rules (the match's; the game points the camera) --------------------
    /// Points the camera from (0, 100, 0) at the drawn selected stone of the side to play (the
    /// board centre while the match finds that stone down).
    void FollowSelectedStone();
    /// After a win, puts every stone back upright at its start position; nothing otherwise. A
    /// network game restarts through its seat instead.
    virtual void RestartMatch();
    /// A match from the start in place of the one played (RED to play, no shot yet, tick 0),
    /// drawn at once; nothing before the bodies are loaded.
    void NewMatch();
    /// The drawn stones of the side to play.
    MeshBody* SideToPlay() { return match->BlueTurn() ? blueStones : redStones; }

    // --- Aiming, gauge and shot -------------------------------------------------------------
    /// Polls the five selection keys into keys (all up while the shell is inactive).
    void ReadKeys();
    /// The stone whose selection key is held (the first of stones 0..4), else the stone the
    /// gamepad chose this tick, or -1 when neither did.
    std::int32_t SelectionKey() const;
    /// Plays the shot sound, starts the model's animation and fires the match's shot along the
    /// line from the camera's eye through the selected stone.
    void FireShot();
    /// The shoot key or the gamepad's fire button let go: FireShot unless the selected stone is
    /// down (the gauge then goes on rising).
    void ReleaseShot();

    // --- Controls ---------------------------------------------------------------------------
    /// The rebindable keys the game reads (selection, shoot, restart, device settings).
    const KeyBindings& Bindings() const { return bindings; }
    /// Reads the keys of these bindings from now on; the device settings' accelerator follows.
    void SetKeyBindings(const KeyBindings& newBindings);
    /// The menu over the game (the gamepad's Start): what Esc does (the pause menu, or back a step
    /// in a menu; a run without menus closes).
    void OpenMenu();

    // --- Shot preview -----------------------------------------------------------------------
    /// Switches the preview on or off (key P; off at start).
    void TogglePreview();
    /// While the preview is on and the selected stone stands: asks for the prediction of the shot
    /// the side to play would fire now from the camera's eye. Called every tick.
    void RequestPreview();
    /// Draws the newest prediction: the stone's path and a cross over each stone it would bring
    /// down; and the suggested shot's, in its own colour, once it is there.
    void DrawPreview();
    /// Draws prediction's path in pathColour and its crosses.
    void DrawPrediction(const ShotPrediction& prediction, D3DCOLOR pathColour);
    /// Key H: asks for a suggested shot for the player to play (searched once the board rests);
    /// again, forgets it.
    void AskForHint();
    /// Forgets the suggestion and the wish for one; a search still running finishes on its own.
    void ForgetHint();
    /// Every tick: starts the asked-for search once the board rests with a player (not the
    /// computer) to play; forgets the suggestion once the board moves, a side wins or the turn
    /// passes.
    void UpdateHint();
    /// True when the side to play is this game's player's: not the computer's, not a network peer's.
    virtual bool PlayerToPlay() const;
    /// The HUD line of the suggestion: searching, or its stone and power; empty when none.
    std::string HintLine();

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
    XMeshObject xfileMesh;                    ///< never loaded; only restored and invalidated
    OrbitCamera camera;                       ///< view and projection; sees every message first
    MeshBody redStones[kStonesPerSide];       ///< RED stones 0..4
    MeshBody blueStones[kStonesPerSide];      ///< BLUE stones 0..4
    MeshBody boardTiles[kBoardTiles];         ///< the board: eight tiles of "./mesh/nemo.X"
    MeshBody bigCubes[kBigCubes];             ///< four cubes of "./mesh/bigcube.X" around the board
    Direct3DTexture* boardTexture = nullptr;  ///< kBoardImage on tiles and cubes; owned; may be null
    std::shared_ptr<const BodyShapes> shapes; ///< the bodies' collision shapes, made once
    std::unique_ptr<Match> match;             ///< the match played; null until the bodies load
    std::unique_ptr<ShotPreview> preview;     ///< the shot preview while it is on; null when off
    std::unique_ptr<ShotHint> hint;           ///< the suggested shot asked for; null when none
    bool hintWanted = false;                  ///< H was pressed; the search waits for a rest
    std::vector<std::unique_ptr<ShotHint>> searchingHints; ///< forgotten, their searches still running
    std::unique_ptr<ComputerSeat> computer;                ///< the computer's sides; null: players on both
    KeyState keys;                                         ///< keys polled this tick
    OrbitControl orbit;                                    ///< the player's mouse settings on the orbit
    std::string redName = "RED";                           ///< RED's name on the turn line and the banner
    std::string blueName = "BLUE";                         ///< BLUE's name on the turn line and the banner
    bool fixedTicks = false;                               ///< one tick per drawn frame, drawn as it stands
    TickClock tickClock;                                   ///< real time into ticks when fixedTicks is unset
    int ticksThisFrame = 0;                                ///< ticks run by the last UpdateFrame
    std::array<D3DXMATRIX, kBodyCount> previousPoses{};    ///< the match's poses one tick before
    std::string bodyLoadError;                             ///< why the first body that failed did
    SoundManager sound;                                    ///< music and effects
    HelpOverlay help;                                      ///< the list of controls; F1 shows and hides it
    GamepadInput gamepad;                                  ///< the gamepads' controls, read every tick
    ModelViewer viewer;                   ///< animated model behind the camera's target; one pass per shot
    HudElement<1> gaugeFrame;             ///< "./int/powergage.tga" at (0, 420)
    HudElement<1> gaugeBar;               ///< "./int/powergagebar.tga" at (0, 420), cropped by gauge
    HudElement<1> pressButton;            ///< "./int/pressbutton.tga" at (140, 390); never shown
    HudElement<3> fistImages;             ///< "./int/주먹1..3.tga" at (0, 300); never shown
    HudElement<9> resultImages;           ///< "./int/result1..9.tga" at (200, 150); never shown
    bool loading = true;                  ///< while set, WM_PAINT paints the loading text
    BitmapFont* m_pFont = nullptr;        ///< all on-screen text; owned, deleted by ShutdownScene
    std::unique_ptr<BodyPreload> preload; ///< meshes and shapes loading from Create until the match starts

    /// True while the right mouse button is held: the camera orbits instead of following.
    static inline bool rightDrag = false;
    /// Alpha (0..255) of the fading-in result image; reset every frame it is not shown.
    static inline std::int32_t resultFade = 0;

private:
    KeyBindings bindings; ///< the keys read; set through SetKeyBindings
    /// Loads the meshes of bodies first..first+count-1 of the board.
    void LoadBodies(MeshBody* bodies, int first, int count);
    /// The texture of the image file at path: made from the preloaded image when the preload has
    /// it, else loaded from the file. A failure is told on standard error.
    HRESULT LoadTexture(const char* path, Direct3DTexture** texture);
    /// The mesh of fileName on the device with its materials: a clone of the preloaded one when
    /// the preload has the file, else loaded from the file. On failure the loader's message.
    HRESULT LoadMesh(const char* fileName, D3DXMesh** mesh, D3DXBuffer** materials, DWORD* materialCount,
                     std::string* error);
    /// The drawn body of board index i.
    MeshBody& Body(int i);
    const MeshBody& Body(int i) const { return const_cast<GameApp*>(this)->Body(i); }
    /// Makes the match on the loaded bodies (or puts its bodies back at their starts). False,
    /// with bodyLoadError saying why, when a body is missing or cannot be simulated.
    bool StartMatch();
    /// Releases a body's mesh and textures and frees its arrays.
    static void ReleaseBody(MeshBody& body);
    /// SetTexture, SetFVF and a two-triangle strip from memory.
    void DrawQuad(Direct3DTexture* texture, const HudQuad& quad);
    /// Formats text into a zeroed 260-byte buffer and draws it with the font.
    void DrawLine(float x, float y, D3DCOLOR colour, const char* text);
};
