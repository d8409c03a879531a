#pragma once
// The game as the command line runs it: GameApp with the run options on top: frame limit,
// screenshots, a played input file in place of the keyboard and mouse, and a recording of the
// player's input.
#include "game/GameApp.h"
#include "game/GameOptions.h"
#include "game/NetworkSeat.h"
#include "replay/InputPlayer.h"
#include "replay/InputRecorder.h"
#include "replay/MatchResult.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// Seconds one frame lasts when the run counts time in fixed frames (GameOptions::FixedFrameTime).
constexpr float kFixedFrameDelta = 1.0f / 60.0f;

class GameSession : public GameApp {
public:
    /// The game with the options' presentation; the frame limit, the screenshots and the
    /// recording act while it runs. With a play script its events replace the keyboard and
    /// mouse: frame k's events reach the game before the k-th UpdateFrame (k from 0).
    /// With a network seat the match is played through it (see NetworkSeat).
    explicit GameSession(const GameOptions& options, const InputScript* playScript = nullptr,
                         std::unique_ptr<NetworkSeat> seat = nullptr);

    /// Queues the play script's events of frame 0, then runs the shell's loop.
    int Run() override;
    /// In a played or recorded run frameDelta is kFixedFrameDelta, so that the camera moves the
    /// same on every run; then the game's update.
    HRESULT UpdateFrame() override;
    /// Input the play script did not send is dropped; what reaches the game is recorded; then
    /// the game's handling.
    LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    /// The shell's statistics; then keeps the frame for the screenshot, writes the numbered
    /// screenshot, queues the next frame's played events and closes the window once the frame
    /// limit is reached. Runs after each rendered frame, before it is presented.
    void UpdateFrameStats() override;
    /// Writes the last kept frame, opaque, to the options' screenshot file. False, with *message saying
    /// why, when no frame was kept or the file cannot be written.
    bool WriteScreenshot(std::string* message) const;
    /// Writes the recording to the options' record file. False, with *message saying why, when
    /// it cannot be written.
    bool WriteRecording(std::string* message) const;
    /// The match after the last UpdateFrame: ticks played, the winner, the stones down of each
    /// side and the hash of the 22 bodies' poses (RED stones, BLUE stones, tiles, cubes).
    /// Stays readable after the device resources are gone.
    const MatchResult& Result() const { return result; }

    /// Frames rendered so far, the settings dialog's included. A played or recorded input file
    /// counts its frames in these.
    int FramesRendered() const { return framesRendered; }
    /// True once a numbered screenshot could not be written (each failure is reported on stderr).
    bool NumberedScreenshotFailed() const { return numberedScreenshotFailed; }

private:
    /// True for a message the run lets through (a played run only its script's input); records
    /// what it lets through when recording.
    bool Admit(const Message& message);
    /// After each rendered frame (the game's or a dialog's), before it is presented: keeps the
    /// frame for the screenshot, writes the numbered screenshot, queues the next frame's played
    /// events and closes the window once the frame limit is reached.
    void FrameDrawn();
    /// The match as the bodies stand now (joined to a network match: the host's final state once
    /// the host has told it).
    MatchResult MeasureMatch() const;
    void TickMatch(const TickInput& input) override;
    void ChargeMatch() override;
    bool FireMatch(const NxVec3& eye) override;
    void RestartMatch() override;
    std::string NetworkStatus() const override;
    /// The frame of the play script due next: the frames rendered, or in a network game the ticks
    /// played (see NetworkSeat).
    std::uint32_t ScriptFrame() const;

    GameOptions options;
    MatchResult result;                  ///< the match after the last UpdateFrame
    std::unique_ptr<InputPlayer> player; ///< null unless a script is played
    InputRecorder recorder;              ///< used when options.record is set
    std::unique_ptr<NetworkSeat> seat;   ///< null unless the match is played over the network
    std::uint32_t framesUpdated = 0;     ///< ticks played so far
    std::uint32_t seatTicks = 0;         ///< ticks the network seat let this game play
    int framesRendered = 0;
    bool numberedScreenshotFailed = false;
    bool closing = false;                ///< the run's own WM_CLOSE is posted
    std::vector<std::uint8_t> lastFrame; ///< RGBA rows of the last kept frame
    UINT lastWidth = 0;
    UINT lastHeight = 0;
};
