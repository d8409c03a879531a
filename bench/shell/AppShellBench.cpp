// The shell's own cost per frame (message peek, clock, statistics, the loop's bookkeeping) with
// an empty scene and unpaced presentation, beside a bare SDL/OpenGL loop that clears and swaps
// a window of the same size. Both run headless on the same driver.
#include "platform/adapter/ScriptedDirect3D.h"
#include "platform/gfx/Direct3DDevice.h"
#include "platform/gfx/RecordingDevice.h"
#include "platform/window/MessageQueue.h"
#include "shell/AppShell.h"

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

namespace {

constexpr int ClientWidth = 700;
constexpr int ClientHeight = 575;

/// An application whose scene is a clear to blue.
class EmptyScene : public AppShell {
public:
    using AppShell::RenderOneFrame;
    HRESULT RenderFrame() override {
        return device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 255), 1.0f,
                             0);
    }
};

// The bare loop presents the way the device does: it draws into an off-screen colour and depth
// buffer of the window's size and copies that to the window before the swap. A clear of the
// window's own buffer alone would cost nothing here, since a swap of the offscreen driver's
// surface is not a presentation and llvmpipe would never carry the clear out.
void BM_BareSdlGlLoop(benchmark::State& state) {
    SDL_Init(SDL_INIT_VIDEO);
    SDL_Window* window = SDL_CreateWindow("bare", 0, 0, ClientWidth, ClientHeight, SDL_WINDOW_OPENGL);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!context) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_GL_MakeCurrent(window, context);
    SDL_GL_SetSwapInterval(0);
    GLuint buffers[2];
    glGenRenderbuffers(2, buffers);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, ClientWidth, ClientHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, ClientWidth, ClientHeight);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    for (auto _ : state) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, ClientWidth, ClientHeight, 0, 0, ClientWidth, ClientHeight,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        SDL_GL_SwapWindow(window);
    }
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteRenderbuffers(2, buffers);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
}
BENCHMARK(BM_BareSdlGlLoop)->Unit(benchmark::kMicrosecond);

/// Starts the shell on the Direct3D object (the machine's own when null), windowed at 700 by 575
/// with unpaced presentation, and runs one idle pass of the loop per iteration: the peek that
/// finds no message, then the frame.
void RunIdlePasses(benchmark::State& state, Direct3D* direct3d) {
    EmptyScene shell;
    shell.direct3d = direct3d;
    shell.initialWidth = ClientWidth - 200;
    shell.initialHeight = ClientHeight - 200;
    shell.catalog.wantsDepthBuffer = true;
    shell.unpacedPresentation = true;
    if (FAILED(shell.Create(nullptr))) {
        state.SkipWithError("the shell could not start");
        return;
    }
    auto* recording = dynamic_cast<RecordingDevice*>(shell.device);
    for (auto _ : state) {
        MSG message{};
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&message);
        shell.RenderOneFrame();
        if (recording)
            recording->ClearCalls();
    }
    SendMessageA(shell.window, WM_CLOSE, 0, 0);
    MessageQueue::instance().clear();
}

void BM_ShellFrame(benchmark::State& state) {
    RunIdlePasses(state, nullptr);
}
BENCHMARK(BM_ShellFrame)->Unit(benchmark::kMicrosecond);

/// The shell's own cost alone: the same pass over a recording device, which draws nothing.
void BM_ShellFrameWithoutDrawing(benchmark::State& state) {
    ScriptedAdapter adapter;
    adapter.modes = {adapter.desktop};
    adapter.deviceTypes = {ScriptedDirect3D::TypicalHal()};
    RunIdlePasses(state, new ScriptedDirect3D({adapter}));
}
BENCHMARK(BM_ShellFrameWithoutDrawing)->Unit(benchmark::kMicrosecond);

} // namespace
