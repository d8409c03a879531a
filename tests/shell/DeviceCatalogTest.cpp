/*
 * Tests how DeviceCatalog::Populate turns a Direct3D object into adapters. Each adapter holds
 * filtered, sorted display modes and device types. Each device type holds format combinations with
 * their depth formats, multisample types and conflicts, vertex processing kinds and present
 * intervals. The fixture feeds Populate a ScriptedDirect3D built from one ScriptedAdapter, so the
 * test sets every capability, and the catalogue's filter fields are set before Populate runs. Some
 * tests change filters and call Populate again on the same catalogue, expecting the result to
 * reflect only the new settings. The last test runs against the host machine's real Direct3D.
 */
#include "shell/DeviceCatalog.h"

#include "TestShell.h"

#include <algorithm>
#include <gtest/gtest.h>

// Found by argument-dependent lookup, so it lives in the global namespace (with internal linkage).
static bool operator==(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
    return a.Width == b.Width && a.Height == b.Height && a.RefreshRate == b.RefreshRate &&
           a.Format == b.Format;
}

namespace {

D3DDISPLAYMODE Mode(UINT width, UINT height, UINT rate, D3DFORMAT format) {
    return {width, height, rate, format};
}

/// Populates a catalogue over one scripted adapter.
class DeviceCatalogTest : public ::testing::Test {
protected:
    // Releases the scripted machine that Populate created; tests that never call it leave direct3d
    // null.
    void TearDown() override {
        if (direct3d)
            direct3d->Release();
    }
    // Builds a fresh scripted machine and points the catalogue at it; TearDown releases it.
    HRESULT Populate(ScriptedAdapter adapter) {
        direct3d = new ScriptedDirect3D({std::move(adapter)});
        catalog.direct3d = direct3d;
        return catalog.Populate();
    }
    // Returns the first combination, across all adapters and devices, that matches the device
    // type, both formats and the windowed flag, or nullptr when none does.
    const FormatCombo* FindCombo(D3DDEVTYPE type, D3DFORMAT adapterFormat, D3DFORMAT backBuffer,
                                 bool windowed) {
        for (const auto& adapter : catalog.adapters)
            for (const auto& device : adapter->devices)
                for (const auto& combo : device->combos)
                    if (combo->deviceType == type && combo->adapterFormat == adapterFormat &&
                        combo->backBufferFormat == backBuffer && combo->isWindowedCombo == windowed)
                        return combo.get();
        return nullptr;
    }

    ScriptedDirect3D* direct3d = nullptr;
    DeviceCatalog catalog;
};

} // namespace

TEST_F(DeviceCatalogTest, FailsWithoutDirect3D) {
    // With no Direct3D object set there is nothing to enumerate, and Populate reports E_FAIL.
    EXPECT_EQ(catalog.Populate(), E_FAIL);
}

TEST_F(DeviceCatalogTest, KeepsLargeEnoughModesSorted) {
    ScriptedAdapter adapter =
        ScriptedDesktop(Mode(1024, 768, 75, D3DFMT_X8R8G8B8), {ScriptedDirect3D::TypicalHal()});
    // Of these seven modes, 320x240 and 640x400 are smaller than 640 by 480, and A8R8G8B8 is not a
    // display format, so four survive.
    adapter.modes = {Mode(1024, 768, 75, D3DFMT_X8R8G8B8), Mode(320, 240, 60, D3DFMT_X8R8G8B8),
                     Mode(800, 600, 60, D3DFMT_R5G6B5),    Mode(640, 400, 60, D3DFMT_X8R8G8B8),
                     Mode(1024, 768, 60, D3DFMT_X8R8G8B8), Mode(640, 480, 60, D3DFMT_X8R8G8B8),
                     Mode(800, 600, 60, D3DFMT_A8R8G8B8)}; // A8R8G8B8 is not a display format
    ASSERT_EQ(Populate(adapter), S_OK);
    ASSERT_EQ(catalog.adapters.size(), 1u);
    // The survivors come out ordered by width, then height, then refresh rate, not in the scripted
    // order.
    const std::vector<D3DDISPLAYMODE> expected = {
        Mode(640, 480, 60, D3DFMT_X8R8G8B8), Mode(800, 600, 60, D3DFMT_R5G6B5),
        Mode(1024, 768, 60, D3DFMT_X8R8G8B8), Mode(1024, 768, 75, D3DFMT_X8R8G8B8)};
    EXPECT_EQ(catalog.adapters[0]->displayModes, expected);
    EXPECT_STREQ(catalog.adapters[0]->identifier.Description, "Scripted adapter");
}

TEST_F(DeviceCatalogTest, ColourBitsMinimumDropsShallowFormats) {
    ScriptedAdapter adapter =
        ScriptedDesktop(Mode(1024, 768, 60, D3DFMT_X8R8G8B8), {ScriptedDirect3D::TypicalHal()});
    adapter.modes.push_back(Mode(800, 600, 60, D3DFMT_R5G6B5));
    // R5G6B5 has only five bits of red and blue, below this minimum of six, so only the X8R8G8B8
    // mode stays.
    catalog.colorBitsMin = 6;
    ASSERT_EQ(Populate(adapter), S_OK);
    ASSERT_EQ(catalog.adapters[0]->displayModes.size(), 1u);
    EXPECT_EQ(catalog.adapters[0]->displayModes[0].Format, D3DFMT_X8R8G8B8);
}

TEST_F(DeviceCatalogTest, SixteenBitDesktopStillYieldsCombos) {
    ScriptedDeviceType hal = ScriptedDirect3D::TypicalHal();
    // Both pair lists are cut down to R5G6B5, so the 16-bit desktop format is the only pairing
    // left. Combinations must still appear for both windowed and fullscreen use.
    hal.windowedPairs = {{D3DFMT_R5G6B5, D3DFMT_R5G6B5}};
    hal.fullscreenPairs = {{D3DFMT_R5G6B5, D3DFMT_R5G6B5}};
    ASSERT_EQ(Populate(ScriptedDesktop(Mode(1024, 768, 60, D3DFMT_R5G6B5), {hal})), S_OK);
    EXPECT_NE(FindCombo(D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, true), nullptr);
    EXPECT_NE(FindCombo(D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, false), nullptr);
}

TEST_F(DeviceCatalogTest, CombosInDeviceTypeAndFormatOrder) {
    ScriptedDeviceType hal = ScriptedDirect3D::TypicalHal();
    ASSERT_EQ(Populate(ScriptedDesktop(Mode(1024, 768, 60, D3DFMT_X8R8G8B8),
                                       {ScriptedDirect3D::TypicalReference(), hal})),
              S_OK);
    const auto& devices = catalog.adapters[0]->devices;
    ASSERT_EQ(devices.size(), 2u);
    // HAL is listed before the reference device even though the script names the reference first.
    EXPECT_EQ(devices[0]->deviceType, D3DDEVTYPE_HAL);
    EXPECT_EQ(devices[1]->deviceType, D3DDEVTYPE_REF);
    const auto& combos = devices[0]->combos;
    ASSERT_EQ(combos.size(), 4u);
    const struct {
        D3DFORMAT backBuffer;
        bool windowed;
    } expected[] = {
        {D3DFMT_A8R8G8B8, false}, {D3DFMT_A8R8G8B8, true}, {D3DFMT_X8R8G8B8, false}, {D3DFMT_X8R8G8B8, true}};
    for (std::size_t i = 0; i < combos.size(); ++i) {
        EXPECT_EQ(combos[i]->backBufferFormat, expected[i].backBuffer) << i;
        EXPECT_EQ(combos[i]->isWindowedCombo, expected[i].windowed) << i;
        EXPECT_EQ(combos[i]->adapterFormat, D3DFMT_X8R8G8B8);
    }
}

TEST_F(DeviceCatalogTest, WindowedOnlyAndFullscreenOnlyAndAlphaMinimum) {
    catalog.windowedOnly = true;
    // Only windowed combinations are allowed and eight alpha bits are required. The X8R8G8B8 back
    // buffer therefore falls out, and a single windowed A8R8G8B8 combination remains.
    catalog.alphaBitsMin = 8;
    ASSERT_EQ(
        Populate(ScriptedDesktop(Mode(1024, 768, 60, D3DFMT_X8R8G8B8), {ScriptedDirect3D::TypicalHal()})),
        S_OK);
    const auto& combos = catalog.adapters[0]->devices[0]->combos;
    ASSERT_EQ(combos.size(), 1u);
    EXPECT_TRUE(combos[0]->isWindowedCombo);
    EXPECT_EQ(combos[0]->backBufferFormat, D3DFMT_A8R8G8B8);

    catalog.windowedOnly = false;
    catalog.fullscreenOnly = true;
    // Populating again with the flags swapped must replace the earlier result and leave only
    // fullscreen combinations.
    ASSERT_EQ(catalog.Populate(), S_OK);
    for (const auto& combo : catalog.adapters[0]->devices[0]->combos)
        EXPECT_FALSE(combo->isWindowedCombo);
}

TEST_F(DeviceCatalogTest, DepthFormatsSmallestFirstAndFiltered) {
    ScriptedDeviceType hal = ScriptedDirect3D::TypicalHal();
    hal.depthFormats = {D3DFMT_D32, D3DFMT_D24S8, D3DFMT_D16, D3DFMT_D15S1};
    catalog.wantsDepthBuffer = true;
    ASSERT_EQ(Populate(ScriptedDesktop(Mode(1024, 768, 60, D3DFMT_X8R8G8B8), {hal})), S_OK);
    const FormatCombo* combo = FindCombo(D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, true);
    ASSERT_NE(combo, nullptr);
    // The scripted order D32, D24S8, D16, D15S1 is reported as D16, D15S1, D24S8, D32.
    const std::vector<D3DFORMAT> all = {D3DFMT_D16, D3DFMT_D15S1, D3DFMT_D24S8, D3DFMT_D32};
    EXPECT_EQ(combo->depthFormats, all);

    // D16 and D15S1 have fewer than 24 depth bits, and D32 has no stencil bits, so only D24S8
    // passes both minimums.
    catalog.depthBitsMin = 24;
    catalog.stencilBitsMin = 1;
    ASSERT_EQ(catalog.Populate(), S_OK);
    combo = FindCombo(D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, true);
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->depthFormats, std::vector<D3DFORMAT>{D3DFMT_D24S8});
}

TEST_F(DeviceCatalogTest, WithoutAnyDepthFormatTheAdapterDisappears) {
    ScriptedDeviceType hal = ScriptedDirect3D::TypicalHal();
    hal.depthFormats.clear();
    catalog.wantsDepthBuffer = true;
    ASSERT_EQ(Populate(ScriptedDesktop(Mode(1024, 768, 60, D3DFMT_X8R8G8B8), {hal})), S_OK);
    // A depth buffer is wanted but no depth format exists, so no combination survives. The device
    // and then the adapter are dropped, yet Populate still reports success.
    EXPECT_TRUE(catalog.adapters.empty());
}

TEST_F(DeviceCatalogTest, MultisampleTypesQualitiesAndConflicts) {
    ScriptedDeviceType hal = ScriptedDirect3D::TypicalHal();
    hal.multisamples = {{D3DMULTISAMPLE_2_SAMPLES, 3}, {D3DMULTISAMPLE_4_SAMPLES, 1}};
    hal.depthFormatsWithoutMultisample = {D3DFMT_D16};
    catalog.wantsDepthBuffer = true;
    ASSERT_EQ(Populate(ScriptedDesktop(Mode(1024, 768, 60, D3DFMT_X8R8G8B8), {hal})), S_OK);
    const FormatCombo* combo = FindCombo(D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, false);
    ASSERT_NE(combo, nullptr);
    // D3DMULTISAMPLE_NONE is listed first with a quality count of one, ahead of the scripted types
    // with their counts of 3 and 1.
    const std::vector<D3DMULTISAMPLE_TYPE> types = {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_2_SAMPLES,
                                                    D3DMULTISAMPLE_4_SAMPLES};
    EXPECT_EQ(combo->multisampleTypes, types);
    EXPECT_EQ(combo->multisampleQualities, (std::vector<DWORD>{1, 3, 1}));
    // D16 cannot be paired with either multisample type, which gives one conflict record per type.
    // NONE produces no conflict.
    ASSERT_EQ(combo->conflicts.size(), 2u);
    EXPECT_EQ(combo->conflicts[0].depthFormat, D3DFMT_D16);
    EXPECT_EQ(combo->conflicts[0].multisampleType, D3DMULTISAMPLE_2_SAMPLES);
    EXPECT_EQ(combo->conflicts[1].multisampleType, D3DMULTISAMPLE_4_SAMPLES);
}

namespace {
// These stand in as the catalogue's caps check: returning false removes that vertex processing
// kind from the combination.
bool RejectSoftware(const D3DCAPS9*, VertexProcessing kind, D3DFORMAT) {
    return kind != VertexProcessing::Software;
}
bool RejectPure(const D3DCAPS9*, VertexProcessing kind, D3DFORMAT) {
    return kind != VertexProcessing::PureHardware;
}
} // namespace

TEST_F(DeviceCatalogTest, VertexProcessingBestFirstWithTheVeto) {
    ScriptedDeviceType hal = ScriptedDirect3D::TypicalHal();
    hal.caps.DevCaps |= D3DDEVCAPS_PUREDEVICE;
    catalog.wantsMixedVP = true;
    // With the pure device cap set and mixed processing wanted, all four kinds are offered, best
    // first.
    ASSERT_EQ(Populate(ScriptedDesktop(Mode(1024, 768, 60, D3DFMT_X8R8G8B8), {hal})), S_OK);
    const std::vector<VertexProcessing> all = {VertexProcessing::PureHardware, VertexProcessing::Hardware,
                                               VertexProcessing::Mixed, VertexProcessing::Software};
    EXPECT_EQ(catalog.adapters[0]->devices[0]->combos[0]->vertexProcessingKinds, all);

    catalog.wantsMixedVP = false;
    // Without mixed processing and with pure hardware vetoed, only Hardware and Software remain,
    // in that order.
    catalog.capsCheck = RejectPure;
    ASSERT_EQ(catalog.Populate(), S_OK);
    EXPECT_EQ(catalog.adapters[0]->devices[0]->combos[0]->vertexProcessingKinds,
              (std::vector<VertexProcessing>{VertexProcessing::Hardware, VertexProcessing::Software}));
}

TEST_F(DeviceCatalogTest, RejectingSoftwareWithoutHardwareTransformEmptiesTheCatalogue) {
    ScriptedDeviceType hal = ScriptedDirect3D::TypicalHal();
    // With no device caps no hardware vertex processing is offered, and the veto removes software.
    // The test expects every device type, the reference one included, to end up with nothing, so
    // the adapter is dropped.
    hal.caps.DevCaps = 0;
    catalog.capsCheck = RejectSoftware;
    ASSERT_EQ(Populate(ScriptedDesktop(Mode(1024, 768, 60, D3DFMT_X8R8G8B8),
                                       {hal, ScriptedDirect3D::TypicalReference()})),
              S_OK);
    EXPECT_TRUE(catalog.adapters.empty());
}

TEST_F(DeviceCatalogTest, PresentIntervalsWindowedOnlyUpToOne) {
    ScriptedDeviceType hal = ScriptedDirect3D::TypicalHal();
    hal.caps.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE |
                                     D3DPRESENT_INTERVAL_TWO | D3DPRESENT_INTERVAL_FOUR;
    ASSERT_EQ(Populate(ScriptedDesktop(Mode(1024, 768, 60, D3DFMT_X8R8G8B8), {hal})), S_OK);
    // Windowed combinations stop at INTERVAL_ONE, while fullscreen ones also get TWO and FOUR.
    // DEFAULT follows IMMEDIATE in both lists.
    const std::vector<UINT> windowed = {D3DPRESENT_INTERVAL_IMMEDIATE, D3DPRESENT_INTERVAL_DEFAULT,
                                        D3DPRESENT_INTERVAL_ONE};
    const std::vector<UINT> fullscreen = {D3DPRESENT_INTERVAL_IMMEDIATE, D3DPRESENT_INTERVAL_DEFAULT,
                                          D3DPRESENT_INTERVAL_ONE, D3DPRESENT_INTERVAL_TWO,
                                          D3DPRESENT_INTERVAL_FOUR};
    EXPECT_EQ(FindCombo(D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, true)->presentIntervals, windowed);
    EXPECT_EQ(FindCombo(D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, false)->presentIntervals,
              fullscreen);

    hal.caps.PresentationIntervals = 0;
    // hal was copied into the machine when the adapter was built. The edited local has to be put
    // back into the machine through the fixture's pointer before Populating again.
    direct3d->adapters[0].deviceTypes = {hal};
    ASSERT_EQ(catalog.Populate(), S_OK);
    // With no interval caps, only DEFAULT is left.
    EXPECT_EQ(FindCombo(D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, true)->presentIntervals,
              std::vector<UINT>{D3DPRESENT_INTERVAL_DEFAULT});
}

TEST(DeviceCatalogRealTest, ListsTheDisplayModesOfThisMachine) {
    // Runs against the host's own Direct3D, so what it sees depends on that machine's adapter and
    // driver.
    Direct3D* direct3d = Direct3DCreate9(D3D_SDK_VERSION);
    ASSERT_NE(direct3d, nullptr);
    DeviceCatalog catalog;
    catalog.direct3d = direct3d;
    catalog.wantsDepthBuffer = true;
    ASSERT_EQ(catalog.Populate(), S_OK);
    ASSERT_FALSE(catalog.adapters.empty());

    const AdapterEntry& adapter = *catalog.adapters[0];
    D3DDISPLAYMODE desktop{};
    ASSERT_EQ(direct3d->GetAdapterDisplayMode(0, &desktop), S_OK);
    const bool desktopListed = std::any_of(
        adapter.displayModes.begin(), adapter.displayModes.end(), [&](const D3DDISPLAYMODE& mode) {
            return mode.Width == desktop.Width && mode.Height == desktop.Height &&
                   mode.Format == desktop.Format;
        });
    EXPECT_TRUE(desktopListed) << desktop.Width << "x" << desktop.Height;
    // Adapter 0 must list exactly as many modes as the driver reports for the desktop format.
    EXPECT_EQ(adapter.displayModes.size(),
              static_cast<std::size_t>(direct3d->GetAdapterModeCount(0, desktop.Format)));
    ASSERT_EQ(adapter.devices.size(), 1u);
    EXPECT_EQ(adapter.devices[0]->deviceType, D3DDEVTYPE_HAL);
    // A depth buffer was requested, so every combination of the real HAL device must carry at
    // least one depth format.
    for (const auto& combo : adapter.devices[0]->combos) {
        EXPECT_FALSE(combo->depthFormats.empty());
        EXPECT_EQ(std::count(combo->presentIntervals.begin(), combo->presentIntervals.end(),
                             D3DPRESENT_INTERVAL_IMMEDIATE),
                  0)
            << "unpaced presentation is never offered";
    }
    direct3d->Release();
}
