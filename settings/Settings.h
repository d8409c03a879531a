#pragma once
// The player's settings, kept between runs in settings.toml (see SettingsFile). Every field has
// the default a first start uses; the command line wins over them.
#include <algorithm>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

/// The window and the device.
struct DisplaySettings {
    bool fullscreen = false;      ///< start in full screen
    int fpsCap = 0;               ///< at most this many rendered frames per second; 0: the display's pace
    int adapter = 0;              ///< display adapter index of the device choice
    bool referenceDevice = false; ///< the software reference device in place of the driver's
    int fullscreenWidth = 0;      ///< full-screen mode in pixels; 0 with height 0: the desktop's mode
    int fullscreenHeight = 0;
    int refreshRate = 0; ///< full-screen refresh rate in Hz; 0: the mode's default
    int multisample = 0; ///< samples per pixel of multisampling; 0: none
    bool vsync = true;   ///< present in step with the display's refresh

    bool operator==(const DisplaySettings&) const = default;
};

/// Music and sound effects; volumes in percent of full scale.
struct AudioSettings {
    int musicVolume = 100;   ///< 0..100
    int effectsVolume = 100; ///< 0..100
    bool mute = false;       ///< nothing plays, whatever the volumes

    bool operator==(const AudioSettings&) const = default;
};

/// Keyboard and mouse.
struct ControlSettings {
    /// Action name to key name (the key names of input files, see InputKeyNames): "select1" ..
    /// "select5", "shoot", "restart", "settings".
    std::map<std::string, std::string> keys{{"select1", "1"},        {"select2", "2"},  {"select3", "3"},
                                            {"select4", "4"},        {"select5", "5"},  {"shoot", "space"},
                                            {"restart", "pagedown"}, {"settings", "f2"}};
    float mouseSensitivity = 1.0f; ///< factor on the camera's orbit speed, 0.1..10
    bool invertOrbit = false;      ///< dragging up orbits down

    bool operator==(const ControlSettings&) const = default;
};

/// The match.
struct PlaySettings {
    bool shotPreview = false;      ///< show where the aimed shot would send the stone
    int computerLevel = 0;         ///< the level the start menu offers first, 1 easy .. 3 hard; 0: normal
    std::string redName = "RED";   ///< shown for the RED side, 1..32 bytes
    std::string blueName = "BLUE"; ///< shown for the BLUE side, 1..32 bytes

    bool operator==(const PlaySettings&) const = default;
};

/// Network play.
struct NetworkSettings {
    /// Most hosts kept in recentHosts.
    static constexpr std::size_t kMaxRecentHosts = 5;
    /// Longest host address kept, in bytes.
    static constexpr std::size_t kMaxHostBytes = 255;

    /// "HOST[:PORT]" of the matches joined last, newest first, without repeats.
    std::vector<std::string> recentHosts;

    /// Puts address first in recentHosts (moving it up when already there) and keeps at most
    /// kMaxRecentHosts.
    void RememberHost(const std::string& address) {
        std::erase(recentHosts, address);
        recentHosts.insert(recentHosts.begin(), address);
        if (recentHosts.size() > kMaxRecentHosts)
            recentHosts.resize(kMaxRecentHosts);
    }

    bool operator==(const NetworkSettings&) const = default;
};

/// Everything settings.toml holds, one section each.
struct Settings {
    DisplaySettings display;
    AudioSettings audio;
    ControlSettings controls;
    PlaySettings play;
    NetworkSettings network;

    bool operator==(const Settings&) const = default;
};
