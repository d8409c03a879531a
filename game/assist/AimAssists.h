#pragma once
// The aim assists over the board: the shot preview (key P) and the suggested shot (key H). While
// the preview is on, each tick asks for the prediction of the shot the side to play would fire
// now, and each frame draws the newest one: the stone's path as a line and a cross over every
// stone it would bring down. A suggestion is searched by the computer's hard player once the board
// rests on a turn of this game's player, and drawn the same way in its own colour until the board
// moves, the turn passes or a side wins.
#include "game/assist/ShotHint.h"
#include "game/assist/ShotPreview.h"
#include "platform/gfx/D3DTypes.h"

#include <memory>
#include <string>
#include <vector>

class BoardScene;
class Direct3DDevice;
class Match;

class AimAssists {
public:
    /// Switches the preview on or off (off at start).
    void TogglePreview();
    bool PreviewOn() const { return preview != nullptr; }
    /// While the preview is on and the selected stone stands: asks for the prediction of the shot
    /// the side to play would fire now from eye. Called every tick.
    void RequestPreview(const std::shared_ptr<const BodyShapes>& shapes, const Match& match,
                        const NxVec3& eye);
    /// The preview while it is on; null when off.
    const ShotPreview* Preview() const { return preview.get(); }

    /// Asks for a suggested shot for the player to play (searched once the board rests); again,
    /// forgets it.
    void AskForHint();
    /// Forgets the suggestion and the wish for one; a search still running finishes on its own.
    void ForgetHint();
    /// Every tick: starts the asked-for search once the board rests with this game's player to
    /// play (playerToPlay); forgets the suggestion once the board moves, a side wins or the turn
    /// passes.
    void UpdateHint(const std::shared_ptr<const BodyShapes>& shapes, const Match& match, bool playerToPlay);
    /// The HUD line of the suggestion: waiting, searching, or its stone and power; empty when none.
    std::string HintLine(bool playerToPlay);
    /// The suggestion asked for; null when none.
    ShotHint* Hint() const { return hint.get(); }
    /// True while H was pressed and the search waits for a rest.
    bool HintWanted() const { return hintWanted; }

    /// Draws the newest prediction (unless match's selected stone is down) and the suggestion, the
    /// crosses over the stones as scene draws them.
    void Draw(Direct3DDevice* device, const Match& match, const BoardScene& scene);

private:
    /// Draws prediction's path in pathColour and its crosses.
    static void DrawPrediction(Direct3DDevice* device, const ShotPrediction& prediction,
                               const BoardScene& scene, D3DCOLOR pathColour);

    std::unique_ptr<ShotPreview> preview;                  ///< the shot preview while it is on; null when off
    std::unique_ptr<ShotHint> hint;                        ///< the suggested shot asked for; null when none
    bool hintWanted = false;                               ///< H was pressed; the search waits for a rest
    std::vector<std::unique_ptr<ShotHint>> searchingHints; ///< forgotten, their searches still running
};
