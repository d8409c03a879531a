// The shot preview of GameApp: P switches it; while on, each tick asks for the prediction of the
// shot the side to play would fire now, and each frame draws the newest one: the stone's path as a
// line and a cross over every stone it would bring down.
#include "game/GameApp.h"

#include "platform/gfx/Direct3DDevice.h"
#include "platform/gfx/TextureStages.h"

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

void GameApp::TogglePreview() {
    if (preview)
        preview.reset();
    else
        preview = std::make_unique<ShotPreview>();
}

void GameApp::RequestPreview() {
    if (!preview || !match || match->DeadStone())
        return;
    const D3DXVECTOR3 eye = camera.Eye();
    preview->Request(shapes, match->Snapshot(), match->AimShot(NxVec3(eye.x, eye.y, eye.z)));
}

void GameApp::DrawPreview() {
    if (!preview || !match || match->DeadStone())
        return;
    const std::optional<ShotPrediction> prediction = preview->Latest();
    if (!prediction || prediction->path.size() < 2)
        return;
    std::vector<LineVertex> path;
    path.reserve(prediction->path.size());
    for (const NxVec3& p : prediction->path)
        path.push_back({p.x, p.y + kPathLift, p.z, kPathColour});
    std::vector<LineVertex> crosses;
    for (int i = 0; i < 2 * kStonesPerSide; ++i) {
        if (!prediction->knocked[static_cast<std::size_t>(i)])
            continue;
        const D3DXMATRIX& world = Body(i).world;
        const float x = world._41, y = world._42 + 2 * kPathLift, z = world._43;
        crosses.push_back({x - kCross, y, z - kCross, kKnockColour});
        crosses.push_back({x + kCross, y, z + kCross, kKnockColour});
        crosses.push_back({x - kCross, y, z + kCross, kKnockColour});
        crosses.push_back({x + kCross, y, z - kCross, kKnockColour});
    }

    const D3DXMATRIX identity;
    device->SetTransform(D3DTS_WORLD, &identity);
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
    SetTextureTimesDiffuse(device);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
}
