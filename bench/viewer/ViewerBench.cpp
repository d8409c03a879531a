// Processor skinning throughput (vertex influences per second) on the media kit's "default.xml" and
// on a generated skinned model of 50,000 vertices, and the model viewer's cost per frame while it
// plays "default.xml", with the heap allocations per frame counted. The device draws nothing (it
// keeps state only), so the figures are the cost of the scene code itself; one benchmark also
// draws through the OpenGL device headless for the whole cost of a frame.
#include "animation/ModelParser.h"
#include "animation/NodeManager.h"
#include "platform/gfx/HeadlessGlDevice.h"
#include "platform/gfx/MemoryIndexBuffer.h"
#include "platform/gfx/MemoryVertexBuffer.h"
#include "platform/gfx/StateTrackingDevice.h"
#include "viewer/ModelViewer.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

namespace {

std::atomic<long long> allocations{0};

} // namespace

// The replaced operator new allocates with malloc, so the replaced deletes free; the compiler sees
// only the default new in inlined library code and would warn of a mismatch that does not exist.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

/// A device that keeps the fixed-function state and draws nothing.
class NullDevice : public StateTrackingDevice {
public:
    NullDevice() { ResetState(640, 480, true); }

    HRESULT TestCooperativeLevel() override { return S_OK; }
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override {
        *caps = D3DCAPS9();
        caps->MaxVertexIndex = 0xFFFFFF;
        return S_OK;
    }
    HRESULT GetBackBuffer(UINT, UINT, D3DBACKBUFFER_TYPE, Direct3DSurface**) override { return E_FAIL; }
    HRESULT Reset(D3DPRESENT_PARAMETERS*) override { return S_OK; }
    HRESULT Present(const RECT*, const RECT*, HWND, const void*) override { return S_OK; }
    HRESULT BeginScene() override { return S_OK; }
    HRESULT EndScene() override { return S_OK; }
    HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return S_OK; }
    HRESULT DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override { return S_OK; }
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, INT, UINT, UINT, UINT, UINT) override { return S_OK; }
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void* data, UINT) override {
        benchmark::DoNotOptimize(data);
        return S_OK;
    }
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, UINT, UINT, UINT, const void* indices, D3DFORMAT,
                                   const void* data, UINT) override {
        benchmark::DoNotOptimize(indices);
        benchmark::DoNotOptimize(data);
        return S_OK;
    }
    HRESULT CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, Direct3DTexture**, void*) override {
        return E_FAIL;
    }
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               Direct3DVertexBuffer** buffer, void*) override {
        *buffer = new MemoryVertexBuffer(length, usage, fvf, pool);
        return S_OK;
    }
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              Direct3DIndexBuffer** buffer, void*) override {
        *buffer = new MemoryIndexBuffer(length, usage, format, pool);
        return S_OK;
    }
    HRESULT CreateOffscreenPlainSurface(UINT, UINT, D3DFORMAT, D3DPOOL, Direct3DSurface**, void*) override {
        return E_FAIL;
    }
    HRESULT SetCursorProperties(UINT, UINT, Direct3DSurface*) override { return E_FAIL; }
    void SetCursorPosition(int, int, DWORD) override {}
    BOOL ShowCursor(BOOL) override { return FALSE; }
    HRESULT ReadBackBuffer(std::vector<std::uint8_t>*, UINT*, UINT*) override { return E_FAIL; }
    void SimulateDeviceLost() override {}

protected:
    void BackBufferSize(UINT* width, UINT* height) const override {
        *width = 640;
        *height = 480;
    }
};

std::string MediaFile(const char* name) {
    return (std::filesystem::path(OLMADRA_MEDIA_DIR) / name).string();
}

/// Vertex influences of the skinned meshes in a model: the weights that are not zero, counting
/// the fourth (one minus the three stored).
long long Influences(const ModelData& data) {
    long long count = 0;
    for (const auto& o : data.m_object) {
        if (o->m_skin && o->m_class == "Editable_mesh") {
            for (const SkinVertex& v : o->m_mergedvertex) {
                const float w[4] = {v.blend[0], v.blend[1], v.blend[2],
                                    1 - (v.blend[0] + v.blend[1] + v.blend[2])};
                for (const float weight : w) {
                    count += weight != 0.0f;
                }
            }
        }
    }
    return count;
}

/// A chain of four bones and a 250 by 200 grid of vertices, each weighted to all four bones.
void MakeLargeModel(ModelData& data) {
    constexpr int bones = 4;
    constexpr int columns = 250;
    constexpr int rows = 200;
    data.m_animstart = 0;
    data.m_animend = 30;
    data.m_material.resize(1);
    for (int b = 0; b < bones; ++b) {
        auto bone = std::make_unique<ModelObject>();
        bone->m_class = "Bone";
        bone->m_id = b;
        bone->m_parent = b - 1;
        D3DXMatrixTranslation(&bone->m_localtm, 0, b == 0 ? 0.0f : 50.0f, 0);
        D3DXMatrixTranslation(&bone->m_worldtm, 0, 50.0f * b, 0);
        D3DXQUATERNION turn;
        const D3DXVECTOR3 axis(0, 0, 1);
        D3DXQuaternionRotationAxis(&turn, &axis, 0.2f);
        bone->m_track.rot = {{0, D3DXQUATERNION()}, {30, turn}};
        data.m_boneid.push_back(b);
        data.m_object.push_back(std::move(bone));
    }
    auto mesh = std::make_unique<ModelObject>();
    mesh->m_class = "Editable_mesh";
    mesh->m_id = bones;
    mesh->m_parent = 0;
    mesh->m_skin = true;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            SkinVertex v;
            v.position = D3DXVECTOR3(float(c), float(r), 0);
            v.normal = D3DXVECTOR3(0, 0, -1);
            v.blend[0] = 0.4f;
            v.blend[1] = 0.3f;
            v.blend[2] = 0.2f;
            v.indices = 0x03020100u;
            mesh->m_mergedvertex.push_back(v);
            if (r + 1 < rows && c + 1 < columns) {
                const int i = r * columns + c;
                mesh->m_mergedindex.push_back({i, i + columns, i + columns + 1});
                mesh->m_mergedindex.push_back({i, i + columns + 1, i + 1});
            }
        }
    }
    data.m_object.push_back(std::move(mesh));
}

/// Skins every processor-skinned mesh of the model once per iteration (NodeManager::Render of the
/// non-bone nodes, after one Update at the middle of the animation).
void SkinModel(benchmark::State& state, ModelData& data) {
    const long long influences = Influences(data);
    NullDevice* device = new NullDevice();
    std::string error;
    auto manager = NodeManager::Create(device, data, 0, &error);
    if (manager == nullptr) {
        state.SkipWithError(error.c_str());
        device->Release();
        return;
    }
    manager->Update((manager->AnimStart() + manager->AnimEnd()) / 2);
    for (auto _ : state) {
        manager->Render(RenderSet::Others);
    }
    state.SetItemsProcessed(state.iterations() * influences);
    state.counters["influences"] = double(influences);
    manager.reset();
    device->Release();
}

void BM_SkinDefaultModel(benchmark::State& state) {
    ModelParser parser;
    ModelData data;
    if (!parser.Parse(data, MediaFile("default.xml").c_str())) {
        state.SkipWithError("cannot read default.xml in the media directory: build the olmadra_media target");
        return;
    }
    SkinModel(state, data);
}
BENCHMARK(BM_SkinDefaultModel)->Unit(benchmark::kMicrosecond);

void BM_SkinLargeModel(benchmark::State& state) {
    ModelData data;
    MakeLargeModel(data);
    SkinModel(state, data);
}
BENCHMARK(BM_SkinLargeModel)->Unit(benchmark::kMicrosecond);

/// One frame of the viewer while it plays: Animate and DrawModel, the pass restarted when it
/// ends. Counts heap allocations per frame.
void PlayFrames(benchmark::State& state, Direct3DDevice* device) {
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(OLMADRA_MEDIA_DIR); // textures are found by base name
    ModelViewer viewer;
    viewer.AttachDevice(device);
    const HRESULT loaded = viewer.Reload();
    std::filesystem::current_path(previous);
    if (FAILED(loaded)) {
        state.SkipWithError("cannot load default.xml in the media directory: build the olmadra_media target");
        return;
    }
    const auto frame = [&] {
        viewer.Animate(0, 0, 0);
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
        device->BeginScene();
        viewer.DrawModel();
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
    };
    // One pass first: the device meets its states and the first draws of each kind there.
    viewer.playing = true;
    while (viewer.playing) {
        frame();
    }
    const long long before = allocations.load();
    for (auto _ : state) {
        viewer.playing = true; // a new pass starts as soon as one ends
        frame();
    }
    state.counters["allocations/frame"] = double(allocations.load() - before) / double(state.iterations());
}

void BM_ViewerFrame(benchmark::State& state) {
    NullDevice* device = new NullDevice();
    PlayFrames(state, device);
    device->Release();
}
BENCHMARK(BM_ViewerFrame)->Unit(benchmark::kMicrosecond);

void BM_ViewerFrameOnOpenGl(benchmark::State& state) {
    HeadlessGlDevice headless;
    std::string message;
    if (FAILED(headless.Open(700, 575, HeadlessGlDevice::Parameters(700, 575), &message))) {
        state.SkipWithError(("no OpenGL device: " + message).c_str());
        return;
    }
    PlayFrames(state, headless.Device());
}
BENCHMARK(BM_ViewerFrameOnOpenGl)->Unit(benchmark::kMicrosecond);

} // namespace
