// The display settings and the device choice, on a catalogue of one adapter with a HAL and a
// reference device: what the device dialog chose is kept, and a start puts back what still fits.
#include "game/DeviceSettings.h"

#include <gtest/gtest.h>

namespace {

/// One adapter, 1024x768 and 1280x1024 at 60 and 75 Hz, a HAL device offering 4x multisampling
/// (not with D16) and both present intervals, and a reference device without multisampling.
class DeviceSettingsTest : public ::testing::Test {
protected:
    // The modes go in as 1024@60, 1024@75, 1280@60, 1280@75, so index 3 is 1280x1024 at 75 Hz.
    void SetUp() override {
        auto adapter = std::make_unique<AdapterEntry>();
        for (UINT width : {1024u, 1280u})
            for (UINT rate : {60u, 75u})
                adapter->displayModes.push_back({width, width == 1024 ? 768u : 1024u, rate, D3DFMT_X8R8G8B8});
        for (const D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_REF}) {
            auto device = std::make_unique<DeviceEntry>();
            device->deviceType = type;
            for (const bool windowed : {true, false}) {
                auto combo = std::make_unique<FormatCombo>();
                combo->deviceType = type;
                combo->adapterFormat = combo->backBufferFormat = D3DFMT_X8R8G8B8;
                combo->isWindowedCombo = windowed;
                combo->depthFormats = {D3DFMT_D16, D3DFMT_D24S8};
                combo->multisampleTypes = {D3DMULTISAMPLE_NONE};
                if (type == D3DDEVTYPE_HAL) {
                    combo->multisampleTypes.push_back(D3DMULTISAMPLE_4_SAMPLES);
                    // This pair marks D16 depth and 4x multisampling as not usable together on the
                    // HAL.
                    combo->conflicts = {{D3DFMT_D16, D3DMULTISAMPLE_4_SAMPLES}};
                }
                combo->vertexProcessingKinds = {VertexProcessing::Software};
                combo->presentIntervals = {D3DPRESENT_INTERVAL_IMMEDIATE, D3DPRESENT_INTERVAL_ONE};
                device->combos.push_back(std::move(combo));
            }
            adapter->devices.push_back(std::move(device));
        }
        // The HAL is devices[0] because it was pushed first.
        DeviceEntry& hal = *adapter->devices[0];
        choice = DeviceChoice{};
        choice.isWindowed = true;
        choice.windowedAdapter = choice.fullscreenAdapter = adapter.get();
        choice.windowedDevice = choice.fullscreenDevice = &hal;
        choice.windowedCombo = hal.combos[0].get();
        choice.fullscreenCombo = hal.combos[1].get();
        choice.windowedMode = choice.fullscreenMode = adapter->displayModes[0];
        choice.windowedDepthFormat = choice.fullscreenDepthFormat = D3DFMT_D24S8;
        choice.windowedPresentInterval = choice.fullscreenPresentInterval = D3DPRESENT_INTERVAL_ONE;
        // Moving the unique_ptr leaves the adapter object where it is, so the raw pointers taken
        // above stay valid.
        catalog.adapters.push_back(std::move(adapter));
    }

    DeviceCatalog catalog;
    DeviceChoice choice{};
};

// KeepDeviceChoice turns the fullscreen half into plain values: 4 samples becomes 4, the immediate
// interval becomes vsync off, and the HAL becomes referenceDevice false.
TEST_F(DeviceSettingsTest, WhatTheDialogChoseIsKeptAndPutBack) {
    DeviceChoice chosen = choice;
    chosen.isWindowed = false;
    chosen.fullscreenMode = catalog.adapters[0]->displayModes[3]; // 1280x1024 at 75 Hz
    chosen.fullscreenMultisample = D3DMULTISAMPLE_4_SAMPLES;
    chosen.fullscreenPresentInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    DisplaySettings kept;
    KeepDeviceChoice(chosen, &kept);
    EXPECT_TRUE(kept.fullscreen);
    EXPECT_EQ(kept.fullscreenWidth, 1280);
    EXPECT_EQ(kept.fullscreenHeight, 1024);
    EXPECT_EQ(kept.refreshRate, 75);
    EXPECT_EQ(kept.multisample, 4);
    EXPECT_FALSE(kept.vsync);
    EXPECT_FALSE(kept.referenceDevice);

    // The kept values go back onto the fixture's windowed choice at 1024 and must reach both
    // halves.
    ApplyDeviceSettings(kept, &choice);
    EXPECT_EQ(choice.fullscreenMode.Width, 1280u);
    EXPECT_EQ(choice.fullscreenMode.RefreshRate, 75u);
    EXPECT_EQ(choice.fullscreenMultisample, D3DMULTISAMPLE_4_SAMPLES);
    EXPECT_EQ(choice.windowedMultisample, D3DMULTISAMPLE_4_SAMPLES) << "both halves";
    EXPECT_EQ(choice.fullscreenPresentInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_EQ(choice.windowedDevice->deviceType, D3DDEVTYPE_HAL);
}

// The reference device is taken, but its combos offer only no multisampling, so 4 is dropped.
// 1920x1080 is not among the modes, so the fullscreen mode stays 1024x768.
TEST_F(DeviceSettingsTest, ValuesTheMachineDoesNotOfferLeaveTheChoiceAsItWas) {
    DisplaySettings display;
    display.referenceDevice = true; // the reference device has no multisampling
    display.multisample = 4;
    display.fullscreenWidth = 1920; // no such mode
    display.fullscreenHeight = 1080;
    ApplyDeviceSettings(display, &choice);
    EXPECT_EQ(choice.windowedDevice->deviceType, D3DDEVTYPE_REF);
    EXPECT_EQ(choice.windowedCombo->deviceType, D3DDEVTYPE_REF);
    EXPECT_EQ(choice.windowedMultisample, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(choice.fullscreenMode.Width, 1024u);

    DisplaySettings conflicting;
    conflicting.multisample = 4;
    DeviceChoice withD16 = choice;
    withD16.windowedDevice = catalog.adapters[0]->devices[0].get();
    withD16.windowedCombo = withD16.windowedDevice->combos[0].get();
    withD16.windowedDepthFormat = D3DFMT_D16;
    // This is the windowed HAL combo with D16 depth, where the conflict list forbids 4 samples.
    ApplyDeviceSettings(conflicting, &withD16);
    EXPECT_EQ(withD16.windowedMultisample, D3DMULTISAMPLE_NONE) << "4x does not go with D16";
}

} // namespace
