// Aiming, power gauge and shot of GameApp: polled keys and the flick; the match keeps the gauge
// and applies the shot. The keys are the player's bindings.
#include "game/GameApp.h"

#include "platform/window/Accelerators.h"

namespace {

constexpr ControlAction kSelectActions[kStonesPerSide] = {ControlAction::Select1, ControlAction::Select2,
                                                          ControlAction::Select3, ControlAction::Select4,
                                                          ControlAction::Select5};

} // namespace

void GameApp::ReadKeys() {
    for (int i = 0; i < kStonesPerSide; ++i)
        keys.stoneKeys[i] = active && (GetAsyncKeyState(bindings.Key(kSelectActions[i])) & KEY_HELD) != 0;
}

std::int32_t GameApp::SelectionKey() const {
    for (int i = 0; i < kStonesPerSide; ++i)
        if (keys.stoneKeys[i])
            return i;
    return gamepad.Selection();
}

void GameApp::FireShot() {
    sound.PlayEffect("sound1");
    viewer.playing = true;
    const D3DXVECTOR3 eye = camera.Eye();
    if (FireMatch(NxVec3(eye.x, eye.y, eye.z)))
        SyncBodyPoses();
}

void GameApp::ReleaseShot() {
    if (match && !match->DeadStone())
        FireShot();
}

void GameApp::SetKeyBindings(const KeyBindings& newBindings) {
    bindings = newBindings;
    SetAcceleratorKey(LoadAcceleratorsA(nullptr, IDR_ACCELERATORS), static_cast<WORD>(IDM_CHANGEDEVICE),
                      bindings.Key(ControlAction::Settings));
}

void GameApp::OpenMenu() {
    // Posted, not sent: the gamepad asks for it in the middle of a tick.
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDM_BACK, 1), 0);
}
