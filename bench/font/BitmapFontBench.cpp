// The bitmap font's two costs: building the game's 20-point atlas (once per device) and drawing
// the HUD's status lines (every frame). Frames render into a hidden 700 by 575 window on the
// OpenGL device and wait for the GPU (llvmpipe without one), so they count the rendering too;
// the empty scene is the baseline to subtract.
#include "font/BitmapFont.h"
#include "platform/gfx/HeadlessGlDevice.h"
#include "platform/gfx/RecordingDevice.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <string>

namespace {

constexpr int Width = 700;
constexpr int Height = 575;

/// A hidden window with an OpenGL device; device is null (and message says why) when none can
/// be made.
struct GlWindow {
    HeadlessGlDevice headless;
    Direct3DDevice* device = nullptr;
    std::string message;

    GlWindow() {
        if (SUCCEEDED(headless.Open(Width, Height, HeadlessGlDevice::Parameters(Width, Height), &message))) {
            device = headless.Device();
        }
    }
};

void BM_BuildAtlas20PointRecording(benchmark::State& state) {
    RecordingDevice* device = new RecordingDevice();
    for (auto _ : state) {
        BitmapFont font("Arial", 20, FontBold);
        if (FAILED(font.InitDeviceObjects(device))) {
            state.SkipWithError("the atlas could not be built");
            break;
        }
        device->ClearCalls();
    }
    device->Release();
}
BENCHMARK(BM_BuildAtlas20PointRecording)->Unit(benchmark::kMicrosecond);

void BM_BuildAtlas20PointGl(benchmark::State& state) {
    GlWindow gl;
    if (gl.device == nullptr) {
        state.SkipWithError(("no OpenGL device: " + gl.message).c_str());
        return;
    }
    for (auto _ : state) {
        BitmapFont font("Arial", 20, FontBold);
        if (FAILED(font.InitDeviceObjects(gl.device))) {
            state.SkipWithError("the atlas could not be built");
            break;
        }
        glFinish();
    }
}
BENCHMARK(BM_BuildAtlas20PointGl)->Unit(benchmark::kMicrosecond);

/// One frame: clear, the status lines when `lines` is set, wait for the rendering.
void StatusFrames(benchmark::State& state, bool lines) {
    GlWindow gl;
    if (gl.device == nullptr) {
        state.SkipWithError(("no OpenGL device: " + gl.message).c_str());
        return;
    }
    BitmapFont font("Arial", 20, FontBold);
    if (FAILED(font.InitDeviceObjects(gl.device)) || FAILED(font.CreateDrawBuffers())) {
        state.SkipWithError("the font could not be built");
        return;
    }
    for (auto _ : state) {
        gl.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
        gl.device->BeginScene();
        if (lines) {
            font.DrawTextAt(50.0f, 0.0f, 0xFFFF0000, "DEAD STONE!!");
            font.DrawTextAt(50.0f, 20.0f, 0xFFFF0000, "RED WIN!!");
            font.DrawTextAt(4.0f, float(Height - 40), 0xFFFF0000, "TURN IS RED");
        }
        gl.device->EndScene();
        glFinish();
    }
}

void BM_EmptyFrame(benchmark::State& state) {
    StatusFrames(state, false);
}
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_StatusLinesFrame(benchmark::State& state) {
    StatusFrames(state, true);
}
BENCHMARK(BM_StatusLinesFrame)->Unit(benchmark::kMicrosecond);

} // namespace
