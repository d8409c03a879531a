/*
 * Holds the two aim assists and draws them. The preview exists only while it is switched on, and
 * RequestPreview feeds it every tick. A hint is wished for by AskForHint, started by UpdateHint
 * once the board rests on the player's turn, and polled by HintLine and Draw. Forgotten hints
 * whose search still runs are parked in searchingHints and pruned in each UpdateHint, so
 * forgetting never waits in ShotHint's destructor. Draw sends both assists through DrawPrediction,
 * which draws a line strip for the path and two crossed segments for each knocked stone.
 */
#include "game/assist/AimAssists.h"

#include "game/hud/HudColours.h"
#include "game/scene/BoardScene.h"
#include "match/Match.h"
#include "platform/gfx/Direct3DDevice.h"
#include "platform/gfx/TextureStages.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

/// A coloured point of a line.
struct LineVertex {
    float x, y, z;
    D3DCOLOR colour;
};
constexpr DWORD kLineFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE;
constexpr D3DCOLOR kPathColour = 0xFFFFE040;
constexpr D3DCOLOR kKnockColour = 0xFFFF3030;
/// The path is drawn this far above the stone's frame, on its way through the stone's middle.
constexpr float kPathLift = 3.0f;
/// Half the size of the cross over a stone that would fall, scene units.
constexpr float kCross = 4.0f;

} // namespace

void AimAssists::TogglePreview() {
    // Switching off destroys the ShotPreview, whose destructor stops and joins its worker thread.
    if (preview)
        preview.reset();
    else
        preview = std::make_unique<ShotPreview>();
}

void AimAssists::RequestPreview(const std::shared_ptr<const BodyShapes>& shapes, const Match& match,
                                const NxVec3& eye) {
    // No request is made while the selected stone is down, and Draw hides the preview in the same
    // case.
    if (!preview || match.DeadStone())
        return;
    preview->Request(shapes, match.Snapshot(), match.AimShot(eye));
}

void AimAssists::AskForHint() {
    // A second press while a suggestion exists or is awaited withdraws it, so H toggles.
    if (hint || hintWanted)
        ForgetHint();
    else
        hintWanted = true;
}

void AimAssists::ForgetHint() {
    hintWanted = false;
    // A hint that has already finished is destroyed at once. Its future is no longer valid, so the
    // destructor does not wait.
    if (hint && hint->Searching())
        searchingHints.push_back(std::move(hint)); // dropped once its search ends: no wait here
    hint.reset();
}

void AimAssists::UpdateHint(const std::shared_ptr<const BodyShapes>& shapes, const Match& match,
                            bool playerToPlay) {
    // Latest takes a finished result, which makes Searching false and lets the entry be erased.
    // The destructor then finds no valid future and returns at once.
    std::erase_if(searchingHints, [](std::unique_ptr<ShotHint>& old) {
        old->Latest();
        return !old->Searching();
    });
    if (match.GetWinner() != Winner::None) {
        ForgetHint();
        return;
    }
    const bool ready = match.AtRest() && playerToPlay;
    if (hint && !ready)
        ForgetHint(); // the suggestion was for the board as it rested: a shot or a turn ends it
    else if (hintWanted && ready) {
        hint = std::make_unique<ShotHint>();
        hint->Start(shapes, match.Snapshot());
        hintWanted = false;
    }
}

std::string AimAssists::HintLine(bool playerToPlay) {
    if (hintWanted)
        return playerToPlay ? "HINT: WAITING FOR THE BOARD TO REST" : "HINT: WAITING FOR YOUR TURN";
    if (!hint)
        return {};
    const std::optional<ShotHint::Suggestion>& suggestion = hint->Latest();
    if (!suggestion)
        return "HINT: THINKING...";
    char line[80];
    // For example, index 2 with the gauge at half of kGaugeMax gives "HINT: STONE 3, POWER 50%, ".
    // length marks where the second part is appended.
    const int length =
        std::snprintf(line, sizeof line, "HINT: STONE %d, POWER %d%%, ", suggestion->plan.stone + 1,
                      static_cast<int>(std::lround(100.0f * suggestion->gauge / kGaugeMax)));
    if (suggestion->knocks > 0)
        std::snprintf(line + length, sizeof line - length, "KNOCKS %d DOWN", suggestion->knocks);
    else
        std::snprintf(line + length, sizeof line - length, "PLAYS SAFE");
    return line;
}

void AimAssists::Draw(Direct3DDevice* device, const Match& match, const BoardScene& scene) {
    if (preview && !match.DeadStone())
        if (const std::optional<ShotPrediction> prediction = preview->Latest())
            DrawPrediction(device, *prediction, scene, kPathColour);
    if (hint && hint->Latest())
        DrawPrediction(device, hint->Latest()->prediction, scene, kHudHint);
}

void AimAssists::DrawPrediction(Direct3DDevice* device, const ShotPrediction& prediction,
                                const BoardScene& scene, D3DCOLOR pathColour) {
    // A strip of n points draws n-1 segments, so at least two points are needed to draw anything.
    if (prediction.path.size() < 2)
        return;
    std::vector<LineVertex> path;
    path.reserve(prediction.path.size());
    for (const NxVec3& p : prediction.path)
        path.push_back({p.x, p.y + kPathLift, p.z, pathColour});
    std::vector<LineVertex> crosses;
    // knocked is indexed by body, and the body indices cover both sides' stones.
    for (int i = 0; i < 2 * kStonesPerSide; ++i) {
        if (!prediction.knocked[static_cast<std::size_t>(i)])
            continue;
        const D3DXMATRIX& world = scene.Body(i).world;
        // The translation row of the stone's world matrix gives its position. The cross floats
        // twice kPathLift above it, over the path.
        const float x = world._41, y = world._42 + 2 * kPathLift, z = world._43;
        // Each cross is two segments of a line list, flat in x and z and 2*kCross across each
        // diagonal.
        crosses.push_back({x - kCross, y, z - kCross, kKnockColour});
        crosses.push_back({x + kCross, y, z + kCross, kKnockColour});
        crosses.push_back({x - kCross, y, z + kCross, kKnockColour});
        crosses.push_back({x + kCross, y, z - kCross, kKnockColour});
    }

    const D3DXMATRIX identity;
    device->SetTransform(D3DTS_WORLD, &identity);
    // With lighting off and stage 0 passing only the diffuse colour, the vertex colours show
    // unshaded and untextured.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetFVF(kLineFvf);
    device->DrawPrimitiveUP(D3DPT_LINESTRIP, static_cast<UINT>(path.size() - 1), path.data(),
                            sizeof(LineVertex));
    if (!crosses.empty())
        device->DrawPrimitiveUP(D3DPT_LINELIST, static_cast<UINT>(crosses.size() / 2), crosses.data(),
                                sizeof(LineVertex));
    // Stage 0 goes back to texture times diffuse and lighting is switched back on, so that later
    // drawing gets modulated, lit textures again.
    SetTextureTimesDiffuse(device);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
}
