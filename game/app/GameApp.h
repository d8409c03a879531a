#pragma once
// The game application: an AppShell that answers the shell's scene callbacks and its window
// procedure and plays a Match through the parts it owns: the board scene (the bodies, drawn), the
// board camera, the HUD, the aim assists, the list of controls, the sources of play (keyboard and
// mouse, gamepads, the computer's seat) and the match's link (where the match runs). The rules,
// the shot and the physics are the match's; the game gives it the players' commands and draws it.
// Time runs in ticks of exactly 1/60 s (one tick is one game frame of the match); frames are drawn
// at the display's pace with the bodies between their last two ticks. Everything runs on the loop
// thread, but for the loading of the board's meshes and shapes, which Create starts on a worker
// (BodyPreload).
#include "audio/SoundManager.h"
#include "game/app/TickClock.h"
#include "game/assist/AimAssists.h"
#include "game/hud/HelpOverlay.h"
#include "game/hud/Hud.h"
#include "game/input/GamepadInput.h"
#include "game/input/InputChain.h"
#include "game/input/KeyboardMouseInput.h"
#include "game/links/MatchLink.h"
#include "game/scene/BoardCamera.h"
#include "game/scene/BoardScene.h"
#include "game/seats/ComputerSeat.h"
#include "match/Match.h"
#include "shell/AppShell.h"
#include "viewer/ModelViewer.h"
#include "xfile/XMeshObject.h"

#include <memory>
#include <string>

class BitmapFont;
class BodyPreload;

class GameApp : public AppShell {
public:
    /// Sets the shell up for the game (title "Olmadra", a 700 by 575 client area, depth buffer,
    /// windowed) and creates the font; the match, once loaded, is played on this computer by
    /// players on both sides.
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
    /// Runs the ticks due since the last frame (exactly one with fixed ticks). Always S_OK.
    HRESULT UpdateFrame() override;
    /// Clears to blue and draws stones, tiles, cubes, the aim assists, HUD quads, status text, the
    /// viewer's model and the list of controls, the bodies between their last two ticks. Always S_OK.
    HRESULT RenderFrame() override;
    /// Releases the font's draw buffers and the board texture.
    HRESULT InvalidateDeviceResources() override;
    /// Releases the font atlas, every body's mesh and textures and the HUD textures.
    HRESULT DeleteDeviceResources() override;
    /// Deletes the font.
    HRESULT ShutdownScene() override;
    /// The input chain's parts first (Input()); what none takes goes to the camera, then the
    /// loading paint and the match's keys, and always on to the shell.
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;

    // --- The match and who plays it -----------------------------------------------------------
    /// A match from the start in place of the one played (RED to play, no shot yet, tick 0),
    /// drawn at once; nothing before the bodies are loaded. Commands not carried out yet go.
    void NewMatch();
    /// The seats go: a computer's search ends, a host tells its guests; the match is played on this
    /// computer by players until SeatPlayers.
    void EndSeats();
    /// Plays the match through link (null: on this computer), with the computer at the sides
    /// computer plays (null: none).
    void SeatPlayers(std::unique_ptr<MatchLink> link, std::unique_ptr<ComputerSeat> computer);
    /// The match played; null until the bodies load.
    Match* CurrentMatch() const { return match.get(); }
    /// Where the match runs.
    MatchLink& Link() const { return *link; }
    /// The computer's seat; null when players play both sides.
    const ComputerSeat* Computer() const { return computer.get(); }
    /// True when the side to play is this game's player's: not the computer's, not a network peer's.
    bool PlayerToPlay() const;
    /// A menu is over a match that goes on (a network match): the player's stone keys do not
    /// reach it meanwhile.
    void SetMenuOver(bool over) { menuOver = over; }

    // --- Ticks --------------------------------------------------------------------------------
    /// One game frame: the keys' command, the camera, the gamepads' command, the match's tick
    /// (steps, gauge, selection, winner, dead stone) through the link, the poses, the camera's
    /// follow, the computer's command, the aim assists and the sound bookkeeping.
    void Tick();
    /// Carries out a command: the camera's aim, the acts in order (charge, shoot, restart, the
    /// camera's follow, help, menu, preview, hint), then the pad's orbit. The stone it selects
    /// goes to the match's tick.
    void Apply(const PlayerCommand& command);
    /// The board standing still under a menu, seen from where the camera follows the stone.
    void HoldView();
    /// One tick per drawn frame, drawn as it stands (played and recorded runs, tests); otherwise
    /// real time turns into ticks.
    void SetFixedTicks(bool fixed) { fixedTicks = fixed; }
    bool FixedTicks() const { return fixedTicks; }
    /// Copies the match's poses into the drawn bodies as they stand.
    void SyncBodyPoses();

    // --- Parts --------------------------------------------------------------------------------
    /// The parts that see input before the game itself.
    InputChain& Input() { return input; }
    const BoardScene& Scene() const { return scene; }
    BoardCamera& Camera() { return camera; }
    Hud& Interface() { return hud; }
    AimAssists& Assists() { return assists; }
    HelpOverlay& Help() { return help; }
    GamepadInput& Gamepad() { return gamepad; }
    KeyboardMouseInput& Keyboard() { return keyboard; }
    SoundManager& Sound() { return sound; }
    BitmapFont* Font() const { return m_pFont; }
    /// True while WM_PAINT paints the loading text.
    bool Loading() const { return loading; }
    /// The rebindable keys the game reads (selection, shoot, restart, device settings).
    const KeyBindings& Bindings() const { return keyboard.Bindings(); }
    /// Reads the keys of these bindings from now on; the device settings' accelerator follows.
    void SetKeyBindings(const KeyBindings& bindings) { keyboard.SetBindings(bindings); }
    /// The HUD line of the suggested shot; empty when none.
    std::string HintLine() { return assists.HintLine(PlayerToPlay()); }

private:
    /// Points the camera from high above the board's centre at the drawn selected stone of the
    /// side to play (the board centre while the match finds that stone down).
    void FollowSelectedStone();
    /// The computer's aim over the follow, while it aims.
    void PointCamera();
    /// Plays the shot sound, starts the model's animation and fires the match's shot along the
    /// line from eye through the selected stone.
    void FireShot(const NxVec3& eye);
    /// The shoot control let go: FireShot from eye unless the selected stone is down (the gauge
    /// then goes on rising).
    void ReleaseShot(const NxVec3& eye);
    /// Makes the match on the loaded bodies (or puts its bodies back at their starts). False, with
    /// the scene's LoadError saying why, when a body is missing or cannot be simulated.
    bool StartMatch();

    XMeshObject xfileMesh;           ///< never loaded; only restored and invalidated
    BoardCamera camera;              ///< view and projection; sees every message the chain passes first
    BoardScene scene;                ///< the 22 bodies as drawn
    std::unique_ptr<Match> match;    ///< the match played; null until the bodies load
    std::unique_ptr<MatchLink> link; ///< where the match runs; never null
    std::unique_ptr<ComputerSeat> computer; ///< the computer's sides; null: players on both
    bool menuOver = false;                  ///< see SetMenuOver
    KeyboardMouseInput keyboard;            ///< the keys' commands
    GamepadInput gamepad;                   ///< the gamepads' commands
    InputChain input;                       ///< the parts before the game
    bool fixedTicks = false;                ///< one tick per drawn frame
    TickClock tickClock;                    ///< real time into ticks without fixed ticks
    int ticksThisFrame = 0;                 ///< ticks run by the last UpdateFrame
    SoundManager sound;                     ///< music and effects
    HelpOverlay help;                       ///< the list of controls
    AimAssists assists;                     ///< the shot preview and the suggested shot
    ModelViewer viewer;                     ///< animated model behind the camera's target; one pass per shot
    Hud hud;                                ///< gauge and status lines
    bool loading = true;                    ///< while set, WM_PAINT paints the loading text
    BitmapFont* m_pFont = nullptr;          ///< all on-screen text; owned, deleted by ShutdownScene
    std::unique_ptr<BodyPreload> preload;   ///< meshes and shapes loading from Create until the match starts
};
