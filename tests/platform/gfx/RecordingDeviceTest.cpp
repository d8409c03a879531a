/*
 * Drives RecordingDevice through calls and checks two things: the text it logs for each call, and
 * the Direct3D 9 rules it keeps. Those rules cover state blocks that record without applying,
 * resets refused while default-pool resources live, lost-device states, scripted failures, and
 * draws that need a scene. The fixture builds a 320 by 200 device with a depth buffer for each
 * test and expects the device's count to reach 0 when it is released afterwards, so each test must
 * release what it holds. Resources log their own calls through the device, which names them as
 * texture#1 and the like.
 */
#include "platform/gfx/RecordingDevice.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;

namespace {

/// Owns a recording device for one test.
class RecordingDeviceTest : public testing::Test {
protected:
    RecordingDeviceTest() {
        D3DPRESENT_PARAMETERS params;
        params.BackBufferWidth = 320;
        params.BackBufferHeight = 200;
        params.EnableAutoDepthStencil = TRUE;
        device = new RecordingDevice(params);
    }
    ~RecordingDeviceTest() override { EXPECT_EQ(device->Release(), 0u); }

    /// Creates a vertex buffer, an index buffer and a texture in pool, binds them (the texture to
    /// stages 0 and 3) and drops the references of their creation: only the bindings hold them.
    void BindResourcesHeldByTheDeviceOnly(D3DPOOL pool) {
        Direct3DVertexBuffer* vb = nullptr;
        Direct3DIndexBuffer* ib = nullptr;
        Direct3DTexture* texture = nullptr;
        // At the 24-byte stride bound below, 96 bytes hold 4 vertices, and 12 bytes of 16-bit
        // indices hold 6.
        ASSERT_EQ(device->CreateVertexBuffer(96, 0, 0, pool, &vb, nullptr), S_OK);
        ASSERT_EQ(device->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, pool, &ib, nullptr), S_OK);
        ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, pool, &texture, nullptr), S_OK);
        device->SetStreamSource(0, vb, 0, 24);
        device->SetIndices(ib);
        device->SetTexture(0, texture);
        // The texture gets two bindings but stays one resource, so LiveResources counts 3
        // afterwards.
        device->SetTexture(3, texture);
        // After these releases the bindings alone keep the three resources alive, which the reset
        // and destruction tests rely on.
        vb->Release();
        ib->Release();
        texture->Release();
    }

    RecordingDevice* device;
};

// Seven 4-byte fields make 28 bytes, the stride the log shows for DrawPrimitiveUP.
struct QuadVertex {
    float x, y, z, rhw;
    D3DCOLOR colour;
    float u, v;
};

} // namespace

TEST_F(RecordingDeviceTest, RecordsCallsWithReadableArguments) {
    Direct3DTexture* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
    const QuadVertex quad[4] = {};
    device->BeginScene();
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
    device->SetTexture(0, texture);
    device->SetFVF(0x144);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex)), S_OK);
    device->SetTexture(0, nullptr);
    device->EndScene();
    // Enum arguments appear by name where the recorder knows them and as numbers elsewhere, with
    // the pool D3DPOOL_MANAGED shown as 1 and usage flags in hex. The user-pointer draw logs its
    // stride, not the vertices.
    EXPECT_THAT(device->Calls(),
                ElementsAre("CreateTexture(4, 4, 1, 0x0, D3DFMT_A8R8G8B8, 1)", "BeginScene()",
                            "SetRenderState(D3DRS_ZENABLE, 1)", "SetTextureStageState(0, D3DTSS_COLOROP, 2)",
                            "SetSamplerState(0, D3DSAMP_MINFILTER, 1)", "SetTexture(0, texture#1)",
                            "SetFVF(0x144)", "DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, 28)",
                            "SetTexture(0, null)", "EndScene()"));
    EXPECT_THAT(device->CallNames(), testing::Contains("DrawPrimitiveUP"));
    texture->Release();
    // With the one texture released, nothing is left alive.
    EXPECT_EQ(device->LiveResources(), 0);
}

TEST_F(RecordingDeviceTest, StateBlockRecordsWithoutChangingTheDeviceAndRestores) {
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    ASSERT_EQ(device->BeginStateBlock(), S_OK);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    Direct3DStateBlock* block = nullptr;
    // Sets made between BeginStateBlock and EndStateBlock go into the block only, so the device
    // still holds FALSE afterwards.
    ASSERT_EQ(device->EndStateBlock(&block), S_OK);
    DWORD value = 0;
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, DWORD(FALSE)) << "recording must not change the device";

    Direct3DStateBlock* saved = nullptr;
    ASSERT_EQ(device->BeginStateBlock(), S_OK);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    ASSERT_EQ(device->EndStateBlock(&saved), S_OK);

    // Clearing the log first leaves only the state-block and Get calls to match. Capture refreshes
    // saved with the current values, FALSE and TRUE. Its later Apply puts those back after block's
    // Apply has set TRUE and FALSE.
    device->ClearCalls();
    saved->Capture();
    block->Apply();
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, DWORD(TRUE));
    device->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, DWORD(FALSE));
    saved->Apply();
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &value);
    EXPECT_EQ(value, DWORD(FALSE));
    device->GetRenderState(D3DRS_ZENABLE, &value);
    EXPECT_EQ(value, DWORD(TRUE));
    EXPECT_THAT(device->CallNames(),
                ElementsAre("StateBlock::Capture", "StateBlock::Apply", "GetRenderState", "GetRenderState",
                            "StateBlock::Apply", "GetRenderState", "GetRenderState"));
    block->Release();
    saved->Release();
}

TEST_F(RecordingDeviceTest, CreatedStateBlockHoldsEveryState) {
    D3DMATRIX view;
    D3DXMatrixTranslation(&view, 1, 2, 3);
    device->SetTransform(D3DTS_VIEW, &view);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    Direct3DStateBlock* all = nullptr;
    // D3DSBT_ALL takes every state as it stands, here the translated view and no culling, so Apply
    // undoes the later identity view and clockwise culling. _42 is the translation's y, 2.
    ASSERT_EQ(device->CreateStateBlock(D3DSBT_ALL, &all), S_OK);
    const D3DMATRIX identity;
    device->SetTransform(D3DTS_VIEW, &identity);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    all->Apply();
    D3DMATRIX got;
    device->GetTransform(D3DTS_VIEW, &got);
    EXPECT_EQ(got._42, 2.0f);
    DWORD cull = 0;
    device->GetRenderState(D3DRS_CULLMODE, &cull);
    EXPECT_EQ(cull, DWORD(D3DCULL_NONE));
    all->Release();
}

TEST_F(RecordingDeviceTest, ResetNeedsDefaultPoolResourcesReleasedAndRestoresDefaults) {
    Direct3DVertexBuffer* buffer = nullptr;
    Direct3DTexture* managed = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(96, D3DUSAGE_WRITEONLY, 0, D3DPOOL_DEFAULT, &buffer, nullptr), S_OK);
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, D3DFMT_A4R4G4B4, D3DPOOL_MANAGED, &managed, nullptr), S_OK);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = 640;
    params.BackBufferHeight = 480;
    // The default-pool vertex buffer is still alive, so Reset is refused, and afterwards the
    // device reports that it needs a reset.
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    buffer->Release();
    EXPECT_EQ(device->Reset(&params), S_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), S_OK);
    // A successful Reset returns render states to their defaults, so lighting is on again, and
    // sizes the viewport to the new 640 by 480 back buffer. The managed texture survives, leaving
    // one live resource.
    DWORD lighting = 0;
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    EXPECT_EQ(lighting, DWORD(TRUE));
    D3DVIEWPORT9 viewport;
    device->GetViewport(&viewport);
    EXPECT_EQ(viewport.Width, 640u);
    EXPECT_EQ(viewport.Height, 480u);
    EXPECT_EQ(device->LiveResources(), 1);
    managed->Release();
}

TEST_F(RecordingDeviceTest, ResetDropsTheDevicesOwnBindingsOfDefaultPoolResources) {
    BindResourcesHeldByTheDeviceOnly(D3DPOOL_DEFAULT);
    EXPECT_EQ(device->LiveResources(), 3);
    D3DPRESENT_PARAMETERS params = device->PresentParameters();
    // Only the device's own bindings held the default-pool resources, so Reset drops them, freeing
    // all three and leaving stream 0 unbound.
    ASSERT_EQ(device->Reset(&params), S_OK);
    EXPECT_EQ(device->LiveResources(), 0);
    Direct3DVertexBuffer* bound = nullptr;
    UINT offset = 1, stride = 1;
    ASSERT_EQ(device->GetStreamSource(0, &bound, &offset, &stride), S_OK);
    EXPECT_EQ(bound, nullptr);
}

TEST_F(RecordingDeviceTest, ResetStillFailsWhileTheCallerHoldsABoundDefaultPoolResource) {
    Direct3DVertexBuffer* vb = nullptr;
    ASSERT_EQ(device->CreateVertexBuffer(96, 0, 0, D3DPOOL_DEFAULT, &vb, nullptr), S_OK);
    device->SetStreamSource(0, vb, 0, 24);
    D3DPRESENT_PARAMETERS params = device->PresentParameters();
    EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(vb->Release(), 0u); // the failed reset left no reference of the device's behind
    // With the caller's last reference gone, nothing blocks the retry.
    EXPECT_EQ(device->Reset(&params), S_OK);
}

TEST_F(RecordingDeviceTest, DestroyingTheDeviceWithBoundResourcesReleasesThem) {
    // The fixture releases the device while the bindings hold the last references (ASan checks
    // that nothing reports into a destroyed device).
    BindResourcesHeldByTheDeviceOnly(D3DPOOL_MANAGED);
    // The three counted resources are still alive when the test ends, so the fixture's Release
    // must free them itself.
    EXPECT_EQ(device->LiveResources(), 3);
}

TEST_F(RecordingDeviceTest, LostDeviceReportsLostThenNotResetUntilReset) {
    device->SimulateDeviceLost();
    // After SimulateDeviceLost, Present and the first TestCooperativeLevel report the device lost.
    // Later checks report that it awaits Reset, and a Reset with the same parameters restores both
    // calls to S_OK.
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
    EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
    D3DPRESENT_PARAMETERS params = device->PresentParameters();
    EXPECT_EQ(device->Reset(&params), S_OK);
    EXPECT_EQ(device->TestCooperativeLevel(), S_OK);
    EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), S_OK);
}

TEST_F(RecordingDeviceTest, ScriptedFailuresReachResourcesToo) {
    Direct3DTexture* texture = nullptr;
    // FailCall makes the named call return the given code, and passing S_OK lets it succeed again.
    // A failed CreateTexture leaves the out pointer null.
    device->FailCall("CreateTexture", D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(texture, nullptr);
    device->FailCall("CreateTexture", S_OK);
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), S_OK);
    // Resource calls are named with their type, as Texture::LockRect, and can be scripted to fail
    // the same way.
    device->FailCall("Texture::LockRect", D3DERR_WASSTILLDRAWING);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_WASSTILLDRAWING);
    device->FailCall("Texture::LockRect", S_OK);
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), S_OK);
    // A row of 4 pixels, each a 4-byte A8R8G8B8 value, is 16 bytes.
    EXPECT_EQ(locked.Pitch, 16);
    EXPECT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3DERR_INVALIDCALL) << "already locked";
    EXPECT_EQ(texture->UnlockRect(0), S_OK);
    EXPECT_EQ(device->Calls().back(), "Texture::UnlockRect(texture#1, 0)");
    texture->Release();
}

TEST_F(RecordingDeviceTest, TransformsLightsAndViewportFollowTheRules) {
    D3DMATRIX world;
    D3DXMatrixTranslation(&world, 1, 0, 0);
    D3DMATRIX scale;
    D3DXMatrixScaling(&scale, 2, 2, 2);
    device->SetTransform(D3DTS_WORLD, &world);
    device->MultiplyTransform(D3DTS_WORLD, &scale); // world := scale × world
    D3DMATRIX got;
    device->GetTransform(D3DTS_WORLD, &got);
    // The scaling applies before the translation, so it doubles the diagonal but leaves the
    // translation row at 1.
    EXPECT_EQ(got._11, 2.0f);
    EXPECT_EQ(got._41, 1.0f);
    device->SetTransform(D3DTS_WORLDMATRIX(5), &scale);
    // rfind at 0 tests that the logged line starts with this text: WORLDMATRIX(5) is shown by
    // name, and the matrix begins with the scale's 2.
    EXPECT_EQ(device->Calls().back().rfind("SetTransform(D3DTS_WORLDMATRIX(5), [2 0 0 0", 0), 0u);

    D3DLIGHT9 light;
    // Light 3 was never set, so GetLight fails until LightEnable creates it as a directional light
    // pointing along +z.
    EXPECT_EQ(device->GetLight(3, &light), D3DERR_INVALIDCALL);
    EXPECT_EQ(device->LightEnable(3, TRUE), S_OK);
    ASSERT_EQ(device->GetLight(3, &light), S_OK);
    EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
    EXPECT_EQ(light.Direction, D3DXVECTOR3(0, 0, 1));

    D3DVIEWPORT9 viewport{0, 0, 320, 200, 0, 1};
    EXPECT_EQ(device->SetViewport(&viewport), S_OK);
    viewport.X = 1;
    // X = 1 with a width of 320 reaches past the 320-pixel-wide back buffer.
    EXPECT_EQ(device->SetViewport(&viewport), D3DERR_INVALIDCALL);
}

TEST_F(RecordingDeviceTest, DrawsNeedASceneAndUserPointerDrawsUnbindTheStream) {
    const QuadVertex quad[4] = {};
    device->SetFVF(0x144);
    // Draws outside BeginScene and EndScene are refused.
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex)), D3DERR_INVALIDCALL);
    Direct3DVertexBuffer* buffer = nullptr;
    // 112 bytes hold 4 vertices of 28 bytes each, enough for the 2-triangle strip.
    ASSERT_EQ(device->CreateVertexBuffer(112, 0, 0x144, D3DPOOL_MANAGED, &buffer, nullptr), S_OK);
    device->SetStreamSource(0, buffer, 0, 28);
    device->BeginScene();
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), S_OK);
    EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex)), S_OK);
    Direct3DVertexBuffer* bound = buffer;
    UINT offset = 1, stride = 1;
    // bound starts out non-null, so reading back null proves the user-pointer draw cleared stream
    // 0. That cleared stream is also why the next buffered draw fails.
    device->GetStreamSource(0, &bound, &offset, &stride);
    EXPECT_EQ(bound, nullptr);
    EXPECT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3DERR_INVALIDCALL);
    device->EndScene();
    buffer->Release();
}
