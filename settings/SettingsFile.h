#pragma once
// settings.toml: where it lives, how it is read and how it is written.
#include "settings/Settings.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

/// Reads and writes the player's Settings as TOML. Nothing is lost silently: every value that is
/// not used and every file that cannot be read is reported in one line naming the file.
class SettingsFile {
public:
    /// What Load found.
    struct Loaded {
        Settings settings;              ///< the file's values on top of the defaults
        bool exists = false;            ///< a file stands at the path after loading
        std::vector<std::string> notes; ///< one line per problem, each naming the file
    };

    /// "$XDG_CONFIG_HOME/olmadra/settings.toml" when XDG_CONFIG_HOME holds an absolute path,
    /// otherwise "$HOME/.config/olmadra/settings.toml"; empty when HOME is not set either.
    static std::filesystem::path DefaultPath();

    /// The values of the TOML text over the defaults. A value of the wrong type or out of range
    /// keeps its default and adds a line to *notes; unknown sections and keys are ignored. False,
    /// with *problem saying where and what, when the text is not TOML.
    static bool Parse(std::string_view text, const std::string& fileName, Settings* settings,
                      std::vector<std::string>* notes, std::string* problem);
    /// The settings as TOML text, every value written, one table per section.
    static std::string Format(const Settings& settings);

    /// Reads the file at path. A missing file gives the defaults without a note. A file that
    /// cannot be read or is not TOML gives the defaults and one note; the file is moved aside to
    /// "<path>.bad" ("<path>.bad.2", ... when that is taken), so the next Save does not replace it.
    static Loaded Load(const std::filesystem::path& path);
    /// Writes the settings to path, creating its folders: a temporary file in the same folder,
    /// flushed to the disk, then renamed over path, so path holds the old file or the new one,
    /// never a part. False, with *message naming the file and the cause, when it cannot be
    /// written; the old file is untouched and no temporary file remains then.
    static bool Save(const Settings& settings, const std::filesystem::path& path, std::string* message);
};
