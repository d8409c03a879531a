/*
 * Moves the player's settings between the settings file, the running game and the device choice.
 * Load reads the file, writes defaults on a first start and may take the frame-rate cap into the
 * options. ApplySettings pushes settings into the game. In played or recorded runs it touches only
 * audio and side names, so replays match. ApplyDeviceSettings edits both halves of a DeviceChoice
 * through Half references. KeepDeviceChoice goes the other way, from a chosen device back into the
 * settings.
 */
#include "game/app/SettingsApplier.h"

#include "game/app/ErrorLine.h"
#include "game/app/GameApp.h"
#include "settings/SettingsFile.h"

#include <algorithm>

namespace {

/// One half of a DeviceChoice, by reference.
struct Half {
    // References into one DeviceChoice, so Apply edits the windowed or the fullscreen fields in
    // place.
    AdapterEntry*& adapter;
    DeviceEntry*& device;
    FormatCombo*& combo;
    D3DDISPLAYMODE& mode;
    D3DFORMAT& depthFormat;
    D3DMULTISAMPLE_TYPE& multisample;
    DWORD& multisampleQuality;
    VertexProcessing& vertexProcessing;
    UINT& presentInterval;
    bool windowed;
};

template <typename T>
bool Offers(const std::vector<T>& values, T value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

/// The combination of device with the combo's windowed flag and formats; null when it has none.
FormatCombo* SameFormats(DeviceEntry& device, const FormatCombo& like) {
    for (const auto& combo : device.combos)
        if (combo->isWindowedCombo == like.isWindowedCombo && combo->adapterFormat == like.adapterFormat &&
            combo->backBufferFormat == like.backBufferFormat)
            return combo.get();
    return nullptr;
}

void Apply(const DisplaySettings& display, Half half) {
    // A half with no adapter, device or combo found is left as it is.
    if (!half.adapter || !half.device || !half.combo)
        return;
    const D3DDEVTYPE type = display.referenceDevice ? D3DDEVTYPE_REF : D3DDEVTYPE_HAL;
    // When the wanted device type (reference or hardware) differs, a device of that type on the
    // same adapter is looked for with the same windowed flag and formats.
    if (half.device->deviceType != type)
        for (const auto& device : half.adapter->devices)
            if (device->deviceType == type)
                if (FormatCombo* combo = SameFormats(*device, *half.combo)) {
                    half.device = device.get();
                    half.combo = combo;
                    // The old depth format is kept if the new combo offers it; otherwise the
                    // combo's first one is used. The vertex processing below follows the same
                    // rule.
                    if (!Offers(combo->depthFormats, half.depthFormat) && !combo->depthFormats.empty())
                        half.depthFormat = combo->depthFormats.front();
                    if (!Offers(combo->vertexProcessingKinds, half.vertexProcessing) &&
                        !combo->vertexProcessingKinds.empty())
                        half.vertexProcessing = combo->vertexProcessingKinds.front();
                }
    const FormatCombo& combo = *half.combo;

    // Only the fullscreen half picks a mode, and only when a width and height are set. A refresh
    // rate of 0 accepts any rate, so the first matching mode wins.
    if (!half.windowed && display.fullscreenWidth > 0 && display.fullscreenHeight > 0)
        for (const D3DDISPLAYMODE& mode : half.adapter->displayModes)
            if (mode.Format == combo.adapterFormat &&
                static_cast<int>(mode.Width) == display.fullscreenWidth &&
                static_cast<int>(mode.Height) == display.fullscreenHeight &&
                (display.refreshRate == 0 || static_cast<int>(mode.RefreshRate) == display.refreshRate)) {
                half.mode = mode;
                break;
            }

    const auto multisample = static_cast<D3DMULTISAMPLE_TYPE>(display.multisample);
    const bool conflicts = std::any_of(combo.conflicts.begin(), combo.conflicts.end(), [&](const auto& pair) {
        return pair.depthFormat == half.depthFormat && pair.multisampleType == multisample;
    });
    // Multisampling changes only to a type the combo offers that does not clash with the chosen
    // depth format. Its quality resets to 0.
    if (Offers(combo.multisampleTypes, multisample) && !conflicts) {
        half.multisample = multisample;
        half.multisampleQuality = 0;
    }

    const UINT wanted = display.vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;
    // Any interval other than immediate counts as synced. With vsync on and the interval already
    // TWO, nothing changes. With vsync on and the interval immediate, it becomes ONE if the combo
    // offers ONE.
    const bool synced = half.presentInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
    if (synced != display.vsync && Offers(combo.presentIntervals, wanted))
        half.presentInterval = wanted;
}

} // namespace

void KeepDeviceChoice(const DeviceChoice& choice, DisplaySettings* display) {
    display->fullscreen = !choice.isWindowed;
    display->adapter = static_cast<int>(choice.CurrentOrdinal());
    display->referenceDevice = choice.CurrentDeviceType() == D3DDEVTYPE_REF;
    // The fullscreen size and rate are kept only when a fullscreen combo exists. Otherwise the
    // earlier values stay.
    if (choice.fullscreenCombo) {
        display->fullscreenWidth = static_cast<int>(choice.fullscreenMode.Width);
        display->fullscreenHeight = static_cast<int>(choice.fullscreenMode.Height);
        display->refreshRate = static_cast<int>(choice.fullscreenMode.RefreshRate);
    }
    display->multisample = static_cast<int>(choice.CurrentMultisample());
    display->vsync = choice.CurrentPresentInterval() != D3DPRESENT_INTERVAL_IMMEDIATE;
}

void ApplyDeviceSettings(const DisplaySettings& display, DeviceChoice* choice) {
    Apply(display,
          {choice->windowedAdapter, choice->windowedDevice, choice->windowedCombo, choice->windowedMode,
           choice->windowedDepthFormat, choice->windowedMultisample, choice->windowedMultisampleQuality,
           choice->windowedVertexProcessing, choice->windowedPresentInterval, true});
    Apply(display, {choice->fullscreenAdapter, choice->fullscreenDevice, choice->fullscreenCombo,
                    choice->fullscreenMode, choice->fullscreenDepthFormat, choice->fullscreenMultisample,
                    choice->fullscreenMultisampleQuality, choice->fullscreenVertexProcessing,
                    choice->fullscreenPresentInterval, false});
}

Settings LoadPlayerSettings(GameOptions* options, bool* firstStart) {
    *firstStart = false;
    const std::filesystem::path path = SettingsFile::DefaultPath();
    // Without a settings path, defaults are used and nothing will be saved.
    if (path.empty()) {
        ReportLine("neither XDG_CONFIG_HOME nor HOME is set; the settings are not kept");
        return Settings{};
    }
    const SettingsFile::Loaded loaded = SettingsFile::Load(path);
    for (const std::string& note : loaded.notes)
        ReportLine(note);
    // A missing file marks a first start and is written at once with the loaded defaults.
    if (!loaded.exists) {
        *firstStart = true;
        std::string message;
        if (!SettingsFile::Save(loaded.settings, path, &message))
            ReportLine(message);
    }
    // The file's cap is used only when maxFps is negative, the run is not unpaced and the cap is
    // positive.
    if (options->maxFps < 0 && !options->unpaced && loaded.settings.display.fpsCap > 0)
        options->maxFps = loaded.settings.display.fpsCap;
    return loaded.settings;
}

void ApplyAudioSettings(const AudioSettings& audio, SoundManager* sound) {
    sound->SetVolumes(audio.mute ? 0 : audio.musicVolume, audio.mute ? 0 : audio.effectsVolume);
}

KeyBindings PlayerKeyBindings(const Settings& settings, const GameOptions& options) {
    // Played and recorded runs use the default bindings, so a script means the same keys on any
    // machine.
    if (options.FixedFrameTime())
        return KeyBindings();
    std::vector<std::string> notes;
    const KeyBindings bindings =
        KeyBindings::FromSettings(settings.controls, SettingsFile::DefaultPath().string(), &notes);
    for (const std::string& note : notes)
        ReportLine(note);
    return bindings;
}

void ApplySettings(const Settings& settings, const GameOptions& options, bool atStart,
                   const std::filesystem::path& settingsPath, GameApp& game) {
    ApplyAudioSettings(settings.audio, &game.Sound());
    game.Interface().SetSideNames(settings.play.redName, settings.play.blueName);
    // From here on only interactive runs: camera, key bindings, frame cap and start-only settings.
    if (options.FixedFrameTime())
        return;
    game.Camera().MouseSettings().sensitivity = settings.controls.mouseSensitivity;
    game.Camera().MouseSettings().invert = settings.controls.invertOrbit;
    if (!atStart) {
        // Notes from this rebuild are collected and never reported.
        std::vector<std::string> checked; // the keys page makes only bindings it has checked
        game.SetKeyBindings(KeyBindings::FromSettings(settings.controls, settingsPath.string(), &checked));
    }
    if (options.maxFps < 0 && !options.unpaced)
        game.frameRateCap = static_cast<UINT>(settings.display.fpsCap);
    if (atStart) {
        game.preferFullscreen = settings.display.fullscreen;
        // The preview is toggled only when its state differs, since TogglePreview flips it.
        if (settings.play.shotPreview != game.Assists().PreviewOn())
            game.Assists().TogglePreview();
    }
}

void SaveSettings(const Settings& settings, const std::filesystem::path& settingsPath) {
    // An empty path means the settings are never saved.
    if (settingsPath.empty())
        return;
    std::string message;
    if (!SettingsFile::Save(settings, settingsPath, &message))
        ReportLine(message);
}
