// olmadra-bareframe: opens the window the game opens (the same window layer over SDL2, a client
// area of 700 by 575, an OpenGL device with the same context attributes, present parameters and
// behaviour flags), clears and presents one frame unpaced, and exits. Exit status 0 when the frame
// was presented, 1 otherwise (the reason on standard error).
#include "platform/gfx/GlDevice.h"
#include "platform/window/Window.h"

#include <cstdio>
#include <string>

namespace {

constexpr int ClientWidth = 700;
constexpr int ClientHeight = 575;

int Fail(const std::string& message) {
    std::fprintf(stderr, "olmadra-bareframe: %s\n", message.c_str());
    return 1;
}

} // namespace

int main() {
    const VideoStatus video = InitVideo();
    if (FAILED(video.result)) {
        return Fail(video.message);
    }
    WNDCLASSA windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.lpszClassName = "D3D Window";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, windowClass.lpszClassName, "Olmadra", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  CW_USEDEFAULT, CW_USEDEFAULT, ClientWidth, ClientHeight, nullptr, nullptr,
                                  nullptr, nullptr);
    if (window == nullptr) {
        return Fail("cannot create the window");
    }
    D3DPRESENT_PARAMETERS params{};
    params.Windowed = TRUE;
    params.BackBufferCount = 1;
    params.BackBufferFormat = D3DFMT_X8R8G8B8;
    params.BackBufferWidth = ClientWidth;
    params.BackBufferHeight = ClientHeight;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = window;
    params.EnableAutoDepthStencil = TRUE;
    params.AutoDepthStencilFormat = D3DFMT_D16;
    params.Flags = D3DPRESENTFLAG_DISCARD_DEPTHSTENCIL;
    params.PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    Direct3DDevice* device = nullptr;
    std::string message;
    if (FAILED(CreateGlDevice(window->sdlWindow(), params,
                              D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_PUREDEVICE, &device,
                              &message))) {
        DestroyWindow(window);
        return Fail(message);
    }
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, D3DCOLOR_XRGB(0, 0, 255), 1.0f, 0);
    device->BeginScene();
    device->EndScene();
    const HRESULT presented = device->Present(nullptr, nullptr, nullptr, nullptr);
    device->Release();
    DestroyWindow(window);
    return SUCCEEDED(presented) ? 0 : Fail("cannot present the frame");
}
