/*
 * Renders one frame of a model without a visible window and saves it as PNG. RunModelRender
 * resolves paths, installs a logger that gathers missing-texture lines, parses, then changes into
 * the model's folder for Render. Render opens the headless device and calls DrawModel, which
 * builds the nodes, frames them with SetupCamera, draws and reads pixels back. Gathered texture
 * messages and any error go to `err` only once the previous logger is back.
 */
#include "tools/modelinfo/ModelRender.h"

#include "animation/ModelData.h"
#include "animation/ModelParser.h"
#include "animation/NodeManager.h"
#include "log/Logger.h"
#include "platform/gfx/HeadlessGlDevice.h"
#include "platform/gfx/ImageFile.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The clear colour, a D3DCOLOR, used for the background the header describes.
constexpr D3DCOLOR Background = 0xFF405070;

/// Sets the viewer's framing of a model of radius r on the device.
void SetupCamera(Direct3DDevice* device, float r) {
    // A radius of zero or less falls back to 1, so the eye never sits at the origin; r = 10 gives
    // the eye (0, 10, -20).
    const float distance = r > 0 ? r : 1.0f;
    const D3DXVECTOR3 eye(0, distance, -2 * distance), target(0, 0, 0), up(0, 1, 0);
    D3DXMATRIX view, projection;
    D3DXMatrixLookAtLH(&view, &eye, &target, &up);
    // A quarter-pi vertical angle with aspect 1 for the square image; near 1 and far 5000 bound
    // what is drawn.
    D3DXMatrixPerspectiveFovLH(&projection, std::acos(-1.0f) / 4, 1.0f, 1.0f, 5000.0f);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    // Counter-clockwise triangles are culled, leaving the clockwise front faces.
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_AMBIENT, 0x00FFFFFF);
    // Linear filtering is set for sampler stages 0 to 3.
    for (DWORD i = 0; i < 4; ++i) {
        device->SetSamplerState(i, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device->SetSamplerState(i, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    }
}

/// Draws the parsed model at a frame into the device's back buffer and reads it back.
bool DrawModel(Direct3DDevice* device, ModelData& data, float frame, std::vector<std::uint8_t>& rgba,
               std::string& error) {
    auto manager = NodeManager::Create(device, data, 0, &error);
    if (manager == nullptr) {
        return false;
    }
    // The camera needs the manager's radius, so it is set after the nodes are built.
    SetupCamera(device, manager->Radius());
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Background, 1.0f, 0);
    device->BeginScene();
    // The pose is updated inside the scene, just before the non-bone nodes are drawn.
    manager->Update(frame);
    manager->Render(RenderSet::Others);
    device->EndScene();
    UINT width = 0, height = 0;
    // The returned size is not checked; the buffer is taken as ModelRenderSize square when the PNG
    // is written.
    if (FAILED(device->ReadBackBuffer(&rgba, &width, &height))) {
        error = "cannot read the rendered picture back";
        return false;
    }
    return true;
}

/// Creates a hidden window and a device on it, draws and reads back; false with the reason.
bool Render(ModelData& data, float frame, std::vector<std::uint8_t>& rgba, std::string& error) {
    HeadlessGlDevice headless;
    std::string message;
    if (FAILED(headless.Open(ModelRenderSize, ModelRenderSize,
                             HeadlessGlDevice::Parameters(ModelRenderSize, ModelRenderSize), &message))) {
        error = "cannot create a graphics device: " + message;
        return false;
    }
    // Drawing happens inside this call so the device is still open; `headless` is destroyed on
    // return.
    return DrawModel(headless.Device(), data, frame, rgba, error);
}

} // namespace

int RunModelRender(const char* path, float frame, const char* pngPath, std::FILE* err) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // Both paths are made absolute before the working directory changes, so relative arguments
    // keep naming the same files.
    const fs::path output = fs::absolute(pngPath, ec);
    const fs::path model = fs::absolute(path, ec);
    const fs::path previous = fs::current_path(ec);

    Logger* const previousLog = g_pLog;
    Logger logger(LOG_WINDOW, "log.txt"); // the viewer's logger: no window receives it
    std::vector<std::string> textureMessages;
    // Only missing-texture lines are kept; they are printed after the logger is swapped back.
    logger.SetListener([&](const char* line) {
        if (std::string(line).find("without this texture") != std::string::npos) {
            textureMessages.emplace_back(line);
        }
    });
    g_pLog = &logger;

    std::string error;
    std::vector<std::uint8_t> rgba;
    bool drawn = false;
    {
        ModelParser parser;
        ModelData data;
        if (!parser.Parse(data, model.string().c_str())) {
            for (const std::string& message : parser.Errors()) {
                std::fprintf(err, "%s\n", message.c_str());
            }
            error = "cannot read " + std::string(path);
        } else {
            // Textures are looked up by base name in the working directory, as in the game.
            fs::current_path(model.parent_path(), ec);
            drawn = Render(data, frame, rgba, error);
            // The working directory is restored even when rendering fails.
            fs::current_path(previous, ec);
        }
    }
    g_pLog = previousLog;
    for (const std::string& message : textureMessages) {
        std::fprintf(err, "%s\n", message.c_str());
    }
    // Covers both a failed parse and a failed render, each having set `error`.
    if (!drawn) {
        std::fprintf(err, "%s\n", error.c_str());
        return 1;
    }
    std::string message;
    if (FAILED(WritePngFile(output.string().c_str(), rgba, ModelRenderSize, ModelRenderSize, &message))) {
        std::fprintf(err, "%s\n", message.c_str());
        return 1;
    }
    return 0;
}
