// One frame of 22 lit, textured meshes of about 2,000 triangles each (the game's scene size),
// drawn through the graphics device and with the same OpenGL calls made directly, side by side.
// Both render into a 700 by 575 framebuffer object and wait for the frame to finish, so the
// figures compare the device's overhead with the rendering work it drives.
#include "platform/gfx/Direct3DDevice.h"
#include "platform/gfx/HeadlessGlDevice.h"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Both benchmarks render at this size, the game's window size, so the device side and the direct
// OpenGL side rasterize the same number of pixels.
constexpr int kWidth = 700;
constexpr int kHeight = 575;
constexpr int kMeshes = 22;
// Each mesh has (32 + 1) × (32 + 1) = 1,089 vertices, so every index fits in 16 bits, and 32 × 32
// × 2 = 2,048 triangles.
constexpr int kGrid = 32; // 32 × 32 quads: 2,048 triangles per mesh

// The layout read by both sides: 32 bytes per vertex, with the normal at byte 12 and the texture
// coordinates at byte 24, offsets that the direct side hands to OpenGL by hand.
struct MeshVertex {
    float x, y, z, nx, ny, nz, u, v;
};

/// A bumpy sphere-like grid of kGrid × kGrid quads with normals and texture coordinates.
void BuildMesh(std::vector<MeshVertex>& vertices, std::vector<std::uint16_t>& indices) {
    // The vectors are cleared first, so a second call yields the same mesh instead of appending to
    // the first.
    vertices.clear();
    indices.clear();
    for (int j = 0; j <= kGrid; ++j) {
        for (int i = 0; i <= kGrid; ++i) {
            const float theta = 3.14159265f * j / kGrid;
            const float phi = 2 * 3.14159265f * i / kGrid;
            // On a unit sphere the position and the normal are the same vector, so each is written
            // twice into the vertex.
            const float nx = std::sin(theta) * std::cos(phi), ny = std::cos(theta),
                        nz = std::sin(theta) * std::sin(phi);
            vertices.push_back({nx, ny, nz, nx, ny, nz, float(i) / kGrid, float(j) / kGrid});
        }
    }
    for (int j = 0; j < kGrid; ++j) {
        for (int i = 0; i < kGrid; ++i) {
            // Vertex (i, j) sits at index j × 33 + i. For j = 0, i = 0 the quad's corners are a =
            // 0, b = 1, c = 33 and d = 34, giving the triangles 0-1-34 and 0-34-33.
            const std::uint16_t a = std::uint16_t(j * (kGrid + 1) + i), b = std::uint16_t(a + 1);
            const std::uint16_t c = std::uint16_t(a + kGrid + 1), d = std::uint16_t(c + 1);
            indices.insert(indices.end(), {a, b, d, a, d, c});
        }
    }
}

/// World matrices of the meshes: a row of stones, a board, cubes around it.
std::vector<D3DXMATRIX> MeshWorlds() {
    std::vector<D3DXMATRIX> worlds(kMeshes);
    for (int k = 0; k < kMeshes; ++k) {
        // The meshes sit on a grid six wide and 2.2 apart. For example, k = 7 is placed at x = 1 ×
        // 2.2 − 5.5 = −3.3 and y = 1 × 2.2 − 3.3 = −1.1. The last four meshes (k = 18 to 21) fill
        // part of a fourth row.
        D3DXMatrixTranslation(&worlds[k], float(k % 6) * 2.2f - 5.5f, float(k / 6) * 2.2f - 3.3f, 0);
    }
    return worlds;
}

void Camera(D3DXMATRIX* view, D3DXMATRIX* projection) {
    const D3DXVECTOR3 eye(0, 0, -12), at(0, 0, 0), up(0, 1, 0);
    // Both sides use this left-handed camera at z = −12 with a 45-degree field of view and an
    // aspect of 700 / 575.
    D3DXMatrixLookAtLH(view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(projection, 0.7853982f, float(kWidth) / kHeight, 1.0f, 300.0f);
}

SDL_Window* MakeWindow() {
    // Video is only initialised when it is not running yet, so repeated runs in one process reuse
    // it. The window is hidden because all drawing goes to a framebuffer object.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        return nullptr;
    }
    return SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
}

void BM_DeviceFrame(benchmark::State& state) {
    HeadlessGlDevice headless;
    std::string message;
    // When the headless device cannot open, the benchmark is skipped with the device's message,
    // not failed.
    if (FAILED(headless.Open(kWidth, kHeight, HeadlessGlDevice::Parameters(kWidth, kHeight), &message))) {
        state.SkipWithError(("no OpenGL device: " + message).c_str());
        return;
    }
    Direct3DDevice* device = headless.Device();
    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
    BuildMesh(vertices, indices);
    std::vector<Direct3DVertexBuffer*> vbs(kMeshes);
    std::vector<Direct3DIndexBuffer*> ibs(kMeshes);
    // Each mesh gets its own vertex and index buffer even though all hold the same data, so every
    // draw binds different buffers as in a scene of distinct meshes.
    for (int k = 0; k < kMeshes; ++k) {
        void* data = nullptr;
        device->CreateVertexBuffer(UINT(vertices.size() * sizeof(MeshVertex)), D3DUSAGE_WRITEONLY, 0x112,
                                   D3DPOOL_MANAGED, &vbs[k], nullptr);
        // Offset and size 0 lock the whole buffer, by the Direct3D convention the device's
        // interface follows.
        vbs[k]->Lock(0, 0, &data, 0);
        std::memcpy(data, vertices.data(), vertices.size() * sizeof(MeshVertex));
        vbs[k]->Unlock();
        device->CreateIndexBuffer(UINT(indices.size() * 2), D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                  D3DPOOL_MANAGED, &ibs[k], nullptr);
        ibs[k]->Lock(0, 0, &data, 0);
        std::memcpy(data, indices.data(), indices.size() * 2);
        ibs[k]->Unlock();
    }
    Direct3DTexture* texture = nullptr;
    device->CreateTexture(64, 64, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr);
    D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    for (int y = 0; y < 64; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch);
        for (int x = 0; x < 64; ++x) {
            // This builds a checkerboard of 8 × 8 texel squares. For example, texel (9, 0) gives
            // (1 + 0) % 2 = 1, the first colour.
            row[x] = ((x / 8 + y / 8) % 2) != 0 ? 0xFFFFFFFFu : 0xFF806040u;
        }
    }
    texture->UnlockRect(0);

    D3DXMATRIX view, projection;
    Camera(&view, &projection);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    D3DLIGHT9 light;
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 0};
    light.Direction = D3DXVECTOR3(-0.27f, -0.8f, 0.53f);
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    device->SetRenderState(D3DRS_AMBIENT, 0x000F0F0F);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    const std::vector<D3DXMATRIX> worlds = MeshWorlds();
    D3DMATERIAL9 material;
    material.Diffuse = material.Ambient = {0.9f, 0.8f, 0.7f, 1.0f};

    // All per-mesh state is set again on every draw, even when unchanged, so the device's cost of
    // handling redundant state is part of the figure.
    for (auto _ : state) {
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF0000FF, 1.0f, 0);
        device->BeginScene();
        for (int k = 0; k < kMeshes; ++k) {
            device->SetTransform(D3DTS_WORLD, &worlds[k]);
            device->SetMaterial(&material);
            device->SetTexture(0, texture);
            device->SetStreamSource(0, vbs[k], 0, sizeof(MeshVertex));
            device->SetFVF(0x112);
            device->SetIndices(ibs[k]);
            device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, UINT(vertices.size()), 0,
                                         UINT(indices.size() / 3));
        }
        device->EndScene();
        // The benchmark waits for the driver to finish the frame; without this only the queuing of
        // commands would be timed.
        glFinish();
    }
    // This gives 22 × 6,144 / 3 = 45,056 triangles per frame.
    state.counters["triangles"] = double(kMeshes * indices.size() / 3);
    // The bindings are cleared first, then each texture and buffer created above is released once.
    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, nullptr, 0, 0);
    device->SetIndices(nullptr);
    texture->Release();
    for (int k = 0; k < kMeshes; ++k) {
        vbs[k]->Release();
        ibs[k]->Release();
    }
}

void BM_DirectGlFrame(benchmark::State& state) {
    SDL_Window* window = MakeWindow();
    // A 2.1 compatibility context is requested because the drawing below uses fixed-function
    // lighting, matrices and client arrays.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GLContext context = window != nullptr ? SDL_GL_CreateContext(window) : nullptr;
    // The benchmark skips if either the window or the context failed; SDL makes the new context
    // current.
    if (context == nullptr) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    // The frame goes into a colour and depth-stencil framebuffer object of the device's size, so
    // both sides render off-window to the same targets.
    GLuint framebuffer = 0, renderbuffers[2] = {};
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenRenderbuffers(2, renderbuffers);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[0]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffers[1]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffers[1]);
    glViewport(0, 0, kWidth, kHeight);

    std::vector<MeshVertex> vertices;
    std::vector<std::uint16_t> indices;
    BuildMesh(vertices, indices);
    GLuint vbs[kMeshes], ibs[kMeshes];
    glGenBuffers(kMeshes, vbs);
    glGenBuffers(kMeshes, ibs);
    for (int k = 0; k < kMeshes; ++k) {
        glBindBuffer(GL_ARRAY_BUFFER, vbs[k]);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(MeshVertex)), vertices.data(),
                     GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibs[k]);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * 2), indices.data(), GL_STATIC_DRAW);
    }
    std::vector<std::uint32_t> texels(64 * 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            texels[y * 64 + x] = ((x / 8 + y / 8) % 2) != 0 ? 0xFFFFFFFFu : 0xFF806040u;
        }
    }
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // GL_BGRA with the reversed 8-bit packing reads each 32-bit texel in the same channel order as
    // D3DFMT_A8R8G8B8, so the texel words written above mean the same on both sides.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
    // The texture has a single level, like the one created with Levels = 1 on the device side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glEnable(GL_TEXTURE_2D);
    // The texture colour is multiplied by the lit vertex colour, matching stage 0 taking its
    // second argument from the diffuse colour.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    D3DXMATRIX view, projection;
    Camera(&view, &projection);
    // In D3DX row-vector order the fourth column gives z' = 2z − w, mapping Direct3D's depth range
    // 0..w onto OpenGL's −w..w. For example, z = 0 becomes −w and z = w becomes w.
    const D3DXMATRIX depthToGl(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 0, 0, -1, 1);
    D3DXMATRIX glProjection;
    D3DXMatrixMultiply(&glProjection, &projection, &depthToGl);
    glMatrixMode(GL_PROJECTION);
    // A D3DX row-major matrix for row vectors has the same memory layout as an OpenGL column-major
    // matrix for column vectors, so it loads unchanged.
    glLoadMatrixf(&glProjection._11);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(&view._11);
    // With w = 0 an OpenGL light position is the direction towards the light. It is therefore the
    // negation of the device side's light direction (−0.27, −0.8, 0.53).
    const GLfloat lightTowards[4] = {0.27f, 0.8f, -0.53f, 0}, white[4] = {1, 1, 1, 0};
    glLightfv(GL_LIGHT0, GL_POSITION, lightTowards);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    // This equals 15 of 255 per channel, the same as the device side's ambient render state.
    const GLfloat ambient[4] = {15 / 255.0f, 15 / 255.0f, 15 / 255.0f, 0};
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    // Clockwise triangles are treated as front faces, so culling keeps the faces that Direct3D's
    // default counter-clockwise cull keeps.
    glFrontFace(GL_CW);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    const std::vector<D3DXMATRIX> worlds = MeshWorlds();
    const GLfloat diffuse[4] = {0.9f, 0.8f, 0.7f, 1.0f};

    for (auto _ : state) {
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        for (int k = 0; k < kMeshes; ++k) {
            D3DXMATRIX modelView;
            // Row-vector order: world first, then view. The result is loaded in place of the bare
            // view matrix loaded above.
            D3DXMatrixMultiply(&modelView, &worlds[k], &view);
            glLoadMatrixf(&modelView._11);
            glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
            glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, diffuse);
            glBindTexture(GL_TEXTURE_2D, texture);
            glBindBuffer(GL_ARRAY_BUFFER, vbs[k]);
            glVertexPointer(3, GL_FLOAT, sizeof(MeshVertex), reinterpret_cast<const void*>(0));
            glNormalPointer(GL_FLOAT, sizeof(MeshVertex), reinterpret_cast<const void*>(12));
            glTexCoordPointer(2, GL_FLOAT, sizeof(MeshVertex), reinterpret_cast<const void*>(24));
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibs[k]);
            // The index range 0 to 1,088 covers every vertex of the mesh, and 6,144 indices draw
            // its 2,048 triangles.
            glDrawRangeElements(GL_TRIANGLES, 0, GLuint(vertices.size() - 1), GLsizei(indices.size()),
                                GL_UNSIGNED_SHORT, nullptr);
        }
        glFinish();
    }
    state.counters["triangles"] = double(kMeshes * indices.size() / 3);
    glDeleteBuffers(kMeshes, vbs);
    glDeleteBuffers(kMeshes, ibs);
    glDeleteTextures(1, &texture);
    glDeleteRenderbuffers(2, renderbuffers);
    glDeleteFramebuffers(1, &framebuffer);
    SDL_GL_DeleteContext(context);
    SDL_DestroyWindow(window);
}

} // namespace

// Each benchmark runs for at least two seconds. The direct OpenGL frame is registered first, so it
// runs before the device frame.
BENCHMARK(BM_DirectGlFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DeviceFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);
