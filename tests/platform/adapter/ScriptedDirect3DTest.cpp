/*
 * Tests ScriptedDirect3D, a Direct3D object whose adapters, display modes and device types are
 * plain data. A test can edit that data through the public adapters member between calls. Each
 * test builds a fresh machine with Machine(), changes fields of adapters[0] to script one case,
 * checks the results of the Direct3D 9 queries, then releases the object. CreateDevice hands out a
 * RecordingDevice and logs each call, failed ones included, for CreateCalls() to return.
 */
#include "platform/adapter/ScriptedDirect3D.h"

#include "platform/gfx/RecordingDevice.h"

#include <gtest/gtest.h>

namespace {

/// One adapter with a 1024x768 X8R8G8B8 desktop, an R5G6B5 mode and the typical HAL.
ScriptedDirect3D* Machine() {
    ScriptedAdapter adapter;
    // The modes are not grouped by format: the X8R8G8B8 mode sits between the two R5G6B5 ones, so
    // per-format counting and enumeration must filter while keeping list order.
    adapter.modes = {
        {800, 600, 60, D3DFMT_R5G6B5}, {1024, 768, 60, D3DFMT_X8R8G8B8}, {640, 480, 60, D3DFMT_R5G6B5}};
    adapter.deviceTypes = {ScriptedDirect3D::TypicalHal()};
    // The caller owns the object new returns and ends it with Release().
    return new ScriptedDirect3D({adapter});
}

} // namespace

TEST(ScriptedDirect3DTest, ModesAreCountedAndEnumeratedPerFormat) {
    ScriptedDirect3D* direct3d = Machine();
    EXPECT_EQ(direct3d->GetAdapterCount(), 1u);
    // Two of the three modes are R5G6B5. Adapter 1 does not exist, so its count is 0 rather than
    // an error.
    EXPECT_EQ(direct3d->GetAdapterModeCount(0, D3DFMT_R5G6B5), 2u);
    EXPECT_EQ(direct3d->GetAdapterModeCount(1, D3DFMT_R5G6B5), 0u);
    D3DDISPLAYMODE mode{};
    // Index 1 among the R5G6B5 modes skips the 1024x768 X8R8G8B8 entry and lands on 640x480, the
    // second R5G6B5 mode in list order. Index 2 is past both and fails.
    ASSERT_EQ(direct3d->EnumAdapterModes(0, D3DFMT_R5G6B5, 1, &mode), S_OK);
    EXPECT_EQ(mode.Width, 640u);
    EXPECT_EQ(direct3d->EnumAdapterModes(0, D3DFMT_R5G6B5, 2, &mode), D3DERR_INVALIDCALL);
    D3DADAPTER_IDENTIFIER9 identifier;
    EXPECT_EQ(direct3d->GetAdapterIdentifier(1, 0, &identifier), D3DERR_INVALIDCALL);
    // Release returning 0 shows that the object made by new held a single reference.
    EXPECT_EQ(direct3d->Release(), 0u);
}

TEST(ScriptedDirect3DTest, WindowedCombinationsNeedTheDesktopFormat) {
    ScriptedDirect3D* direct3d = Machine();
    // A windowed R5G6B5 pair is scripted, yet the check below refuses it while the desktop is
    // X8R8G8B8. Windowed checks also need the adapter format to equal the desktop format, which
    // the edit of desktop.Format then satisfies.
    direct3d->adapters[0].deviceTypes[0].windowedPairs.push_back({D3DFMT_R5G6B5, D3DFMT_R5G6B5});
    EXPECT_EQ(direct3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, TRUE), S_OK);
    EXPECT_EQ(direct3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, TRUE),
              D3DERR_NOTAVAILABLE);
    direct3d->adapters[0].desktop.Format = D3DFMT_R5G6B5;
    EXPECT_EQ(direct3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, TRUE), S_OK);
    // Only a HAL device type is scripted, so REF is unavailable even for fullscreen.
    EXPECT_EQ(direct3d->CheckDeviceType(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE),
              D3DERR_NOTAVAILABLE);
    direct3d->Release();
}

TEST(ScriptedDirect3DTest, CreateDeviceRecordsTheCallAndHandsOutARecordingDevice) {
    ScriptedDirect3D* direct3d = Machine();
    D3DPRESENT_PARAMETERS params;
    params.BackBufferWidth = 320;
    params.BackBufferHeight = 200;
    Direct3DDevice* device = nullptr;
    // The hardware vertex processing flag goes into the log. The device handed out reports the
    // scripted HAL caps and keeps the present parameters it was given.
    ASSERT_EQ(direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, D3DCREATE_HARDWARE_VERTEXPROCESSING, &params,
                                     &device),
              S_OK);
    auto* recording = dynamic_cast<RecordingDevice*>(device);
    ASSERT_NE(recording, nullptr);
    D3DCAPS9 caps;
    recording->GetDeviceCaps(&caps);
    EXPECT_EQ(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT, D3DDEVCAPS_HWTRANSFORMANDLIGHT);
    EXPECT_EQ(recording->PresentParameters().BackBufferWidth, 320u);
    device->Release();

    // Setting createResult makes the next HAL CreateDevice fail with that code and leave the out
    // pointer null.
    direct3d->adapters[0].deviceTypes[0].createResult = D3DERR_OUTOFVIDEOMEMORY;
    EXPECT_EQ(direct3d->CreateDevice(0, D3DDEVTYPE_HAL, nullptr, 0, &params, &device),
              D3DERR_OUTOFVIDEOMEMORY);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(direct3d->CreateDevice(0, D3DDEVTYPE_REF, nullptr, 0, &params, &device), D3DERR_NOTAVAILABLE);
    // All three calls are logged in call order: the success, the scripted failure and the REF
    // request for a type that is not scripted.
    ASSERT_EQ(direct3d->CreateCalls().size(), 3u);
    EXPECT_EQ(direct3d->CreateCalls()[0].behaviorFlags, D3DCREATE_HARDWARE_VERTEXPROCESSING);
    EXPECT_EQ(direct3d->CreateCalls()[2].type, D3DDEVTYPE_REF);
    direct3d->Release();
}

TEST(ScriptedDirect3DTest, MultisampleSupportAndDepthConflicts) {
    ScriptedDirect3D* direct3d = Machine();
    ScriptedDeviceType& hal = direct3d->adapters[0].deviceTypes[0];
    // With 4 samples, 2 quality levels are offered. D16 is scripted as a depth format that cannot
    // be combined with multisampling.
    hal.multisamples = {{D3DMULTISAMPLE_4_SAMPLES, 2}};
    hal.depthFormatsWithoutMultisample = {D3DFMT_D16};
    DWORD levels = 0;
    EXPECT_EQ(direct3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                                   D3DMULTISAMPLE_NONE, &levels),
              S_OK);
    // D3DMULTISAMPLE_NONE reports one quality level without appearing in the multisamples list.
    EXPECT_EQ(levels, 1u);
    EXPECT_EQ(direct3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                                   D3DMULTISAMPLE_4_SAMPLES, &levels),
              S_OK);
    EXPECT_EQ(levels, 2u);
    // Here the format argument is a depth format: D16 conflicts with 4 samples and D24S8 does not.
    // The levels pointer may be null.
    EXPECT_EQ(direct3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_D16, TRUE,
                                                   D3DMULTISAMPLE_4_SAMPLES, nullptr),
              D3DERR_NOTAVAILABLE);
    EXPECT_EQ(direct3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_D24S8, TRUE,
                                                   D3DMULTISAMPLE_4_SAMPLES, nullptr),
              S_OK);
    // 2 samples is not in the scripted list, so it is unavailable.
    EXPECT_EQ(direct3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, TRUE,
                                                   D3DMULTISAMPLE_2_SAMPLES, &levels),
              D3DERR_NOTAVAILABLE);
    direct3d->Release();
}
