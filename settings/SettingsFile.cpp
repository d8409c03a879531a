/*
 * Reads and writes the settings file as TOML through toml++. Load reads the whole file with
 * ReadAll and hands it to Parse, which starts from a default Settings and runs one SectionReader
 * per section; each reader copies the values it can use and adds a note for each one it cannot,
 * leaving that field at its default. A file that cannot be read or is not valid TOML is moved
 * aside by MoveAside and the defaults are used instead. Save writes Format's text to a temporary
 * file beside the target, syncs it and renames it over the old file.
 */
#include "settings/SettingsFile.h"

#include "replay/InputKeyNames.h"

#include <toml++/toml.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

/// A settings file larger than this is not read: no settings file comes near it.
constexpr std::uintmax_t kMaxFileBytes = 1 << 20;
// Counted in bytes as size() counts them, so a name of multi-byte UTF-8 characters reaches the
// limit with fewer characters; the 32 is also spelled out in Name's message.
constexpr std::size_t kMaxNameBytes = 32;

/// Reads one section's values into fields, reporting each value it cannot use.
class SectionReader {
public:
    // as_table gives null both for a missing section and for one of another type; only the second
    // is noted, and either way every key of the section keeps its default. The reader keeps
    // references and pointers to its arguments, which must outlive it.
    SectionReader(const toml::table& root, const char* name, const std::string& file,
                  std::vector<std::string>* problems)
        : table(root[name].as_table()), section(name), fileName(file), notes(problems) {
        if (!table && root.contains(name))
            Note(name, "is not a table; using the defaults of the whole section");
    }

    // value_exact<bool> accepts only a TOML boolean, so 1 or "true" is rejected; a missing key
    // leaves the field as it is without a note.
    void Bool(const char* key, bool* field) {
        if (const toml::node* node = Find(key)) {
            if (const auto value = node->value_exact<bool>())
                *field = *value;
            else
                Reject(key, "is not true or false", *field ? "true" : "false");
        }
    }

    // The range is checked on the 64-bit value before narrowing, so 5000000000 is rejected rather
    // than wrapped, and a float such as 60.0 is no exact integer and is rejected too. The fallback
    // named is the field's current value, the default, since Parse resets the settings first.
    void Int(const char* key, int* field, int low, int high) {
        if (const toml::node* node = Find(key)) {
            const auto value = node->value_exact<std::int64_t>();
            if (value && *value >= low && *value <= high)
                *field = static_cast<int>(*value);
            else
                Reject(key, Range(std::to_string(low), std::to_string(high)), std::to_string(*field));
        }
    }

    // value<double> rather than value_exact, so an integer such as 2 is taken as 2.0; isfinite
    // turns away the inf and nan that TOML allows, and 0.05 fails the 0.1 bound.
    void Float(const char* key, float* field, float low, float high) {
        if (const toml::node* node = Find(key)) {
            const auto value = node->value<double>();
            if (value && std::isfinite(*value) && *value >= low && *value <= high)
                *field = static_cast<float>(*value);
            else
                Reject(key, Range(Text(low), Text(high)), Text(*field));
        }
    }

    // An empty text, a non-text or one of 33 bytes or more keeps the current name.
    void Name(const char* key, std::string* field) {
        if (const toml::node* node = Find(key)) {
            const auto value = node->value_exact<std::string>();
            if (value && !value->empty() && value->size() <= kMaxNameBytes)
                *field = *value;
            else
                Reject(key, "is not a text of 1 to 32 bytes", "\"" + *field + "\"");
        }
    }

    /// The sub-table `key` of action = key name pairs; actions not in *keys are ignored.
    void Keys(const char* key, std::map<std::string, std::string>* keys) {
        // Only actions already in *keys are looked up, so unknown actions in the file are ignored,
        // and each binding is checked on its own: a bad one keeps its default while the others are
        // taken.
        const toml::node* node = Find(key);
        if (!node)
            return;
        const toml::table* bindings = node->as_table();
        if (!bindings) {
            Reject(key, "is not a table of action = \"key\"", "the default keys");
            return;
        }
        for (auto& [action, keyName] : *keys) {
            const toml::node* bound = bindings->get(action);
            if (!bound)
                continue;
            const auto value = bound->value_exact<std::string>();
            if (value && InputKeyNames::FromName(*value) != 0)
                keyName = *value;
            else
                Reject((std::string(key) + "." + action).c_str(),
                       std::string("is not a key name (") + InputKeyNames::Listing() + ")",
                       "\"" + keyName + "\"");
        }
    }

    /// An array of host addresses ("HOST[:PORT]", 1 to kMaxHostBytes bytes each); entries that are
    /// not are dropped with a line each, repeats and those past kMaxRecentHosts silently.
    void Hosts(const char* key, std::vector<std::string>* hosts) {
        const toml::node* node = Find(key);
        if (!node)
            return;
        // A value that is not an array keeps the current list, which after Parse's reset is empty.
        const toml::array* entries = node->as_array();
        if (!entries) {
            Reject(key, "is not an array of \"HOST[:PORT]\" texts", "no recent hosts");
            return;
        }
        // Collected apart and moved in at the end: ["a", "", "a", "b"] notes entry [1] and gives a
        // then b; the second a and anything past the fifth kept host are dropped without a note.
        std::vector<std::string> read;
        for (std::size_t i = 0; i < entries->size(); ++i) {
            const auto value = entries->get(i)->value_exact<std::string>();
            if (!value || value->empty() || value->size() > NetworkSettings::kMaxHostBytes) {
                Note(std::string(section) + "." + key + "[" + std::to_string(i) + "]",
                     "is not a host address of 1 to 255 bytes; it is left out");
                continue;
            }
            if (std::find(read.begin(), read.end(), *value) == read.end() &&
                read.size() < NetworkSettings::kMaxRecentHosts)
                read.push_back(*value);
        }
        *hosts = std::move(read);
    }

private:
    // A missing section makes every key look absent, so the whole section keeps its defaults.
    const toml::node* Find(const char* key) const { return table ? table->get(key) : nullptr; }

    static std::string Range(const std::string& low, const std::string& high) {
        return "is not a number from " + low + " to " + high;
    }

    // Default stream formatting, six significant digits, so 0.1f appears as 0.1 in notes.
    static std::string Text(float value) {
        std::ostringstream out;
        out << value;
        return out.str();
    }

    // The note names section.key, then the reason, then "; using" and the value that stays.
    void Reject(const char* key, const std::string& why, const std::string& fallback) {
        Note(std::string(section) + "." + key, why + "; using " + fallback);
    }

    void Note(const std::string& what, const std::string& why) {
        notes->push_back("settings " + fileName + ": " + what + " " + why);
    }

    const toml::table* table;
    const char* section;
    const std::string& fileName;
    std::vector<std::string>* notes;
};

/// The whole file, or nullopt with *problem.
std::optional<std::string> ReadAll(const fs::path& path, std::string* problem) {
    // The error_code overloads report failure instead of throwing; a failed check counts as not a
    // regular file, and symlinks are followed, so a link to a regular file is read.
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        *problem = "is not a regular file";
        return std::nullopt;
    }
    // file_size gives uintmax_t(-1) on error, which also fails this test, so a size that cannot be
    // read is reported as too large.
    if (fs::file_size(path, error) > kMaxFileBytes) {
        *problem = "is larger than 1 MiB";
        return std::nullopt;
    }
    // errno is read right after the call that failed: a later library call may change it.
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        *problem = std::string("cannot be opened: ") + std::strerror(errno);
        return std::nullopt;
    }
    // A read loop rather than `stream << file.rdbuf()`, which fails on an empty (valid) file.
    std::string text;
    char chunk[16384];
    // read fails on the last partial chunk yet gcount still holds its bytes, so the loop appends
    // them and ends when gcount is 0; an empty file gives an empty text.
    while (file.read(chunk, sizeof chunk) || file.gcount() > 0)
        text.append(chunk, static_cast<std::size_t>(file.gcount()));
    // Only bad marks a read error; the eof and fail bits that end the loop are expected.
    if (file.bad()) {
        *problem = std::string("cannot be read: ") + std::strerror(errno);
        return std::nullopt;
    }
    return text;
}

/// Moves a bad file out of the way to the first free "<path>.bad", "<path>.bad.2", ...
std::optional<fs::path> MoveAside(const fs::path& path) {
    // Tries .bad, then .bad.2 up to .bad.99; a candidate whose existence cannot be checked is
    // skipped. A failed rename gives up instead of trying the next name, and nullopt means the
    // file stays where it is.
    for (int n = 1; n < 100; ++n) {
        fs::path bad = path;
        bad += n == 1 ? ".bad" : ".bad." + std::to_string(n);
        std::error_code error;
        if (fs::exists(bad, error) || error)
            continue;
        fs::rename(path, bad, error);
        if (error)
            return std::nullopt;
        return bad;
    }
    return std::nullopt;
}

bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    // write may take only part of the bytes, so the loop resumes at done; EINTR is retried, and a
    // 0-byte write counts as failure so the loop cannot spin.
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

fs::path SettingsFile::DefaultPath() {
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require; when neither
    // variable gives a location the result is an empty path.
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (configHome && fs::path(configHome).is_absolute())
        return fs::path(configHome) / "olmadra" / "settings.toml";
    const char* home = std::getenv("HOME");
    if (home && *home)
        return fs::path(home) / ".config" / "olmadra" / "settings.toml";
    return {};
}

bool SettingsFile::Parse(std::string_view text, const std::string& fileName, Settings* settings,
                         std::vector<std::string>* notes, std::string* problem) {
    toml::table root;
    // A syntax error arrives as toml::parse_error; its line and column go into *problem and
    // *settings is left untouched.
    try {
        root = toml::parse(text, fileName);
    } catch (const toml::parse_error& error) {
        const toml::source_position where = error.source().begin;
        *problem = "is not valid TOML (line " + std::to_string(where.line) + ", column " +
                   std::to_string(where.column) + ": " + std::string(error.description()) + ")";
        return false;
    }
    *settings = Settings{};
    // The settings were reset just before, so each field a section does not set keeps the
    // first-start default; notes come out in the order of these calls.
    SectionReader display(root, "display", fileName, notes);
    DisplaySettings& d = settings->display;
    display.Bool("fullscreen", &d.fullscreen);
    display.Int("fps_cap", &d.fpsCap, 0, 1000);
    display.Int("adapter", &d.adapter, 0, 15);
    display.Bool("reference_device", &d.referenceDevice);
    display.Int("fullscreen_width", &d.fullscreenWidth, 0, 16384);
    display.Int("fullscreen_height", &d.fullscreenHeight, 0, 16384);
    display.Int("refresh_rate", &d.refreshRate, 0, 1000);
    display.Int("multisample", &d.multisample, 0, 16);
    display.Bool("vsync", &d.vsync);

    SectionReader audio(root, "audio", fileName, notes);
    audio.Int("music_volume", &settings->audio.musicVolume, 0, 100);
    audio.Int("effects_volume", &settings->audio.effectsVolume, 0, 100);
    audio.Bool("mute", &settings->audio.mute);

    SectionReader controls(root, "controls", fileName, notes);
    controls.Keys("keys", &settings->controls.keys);
    controls.Float("mouse_sensitivity", &settings->controls.mouseSensitivity, 0.1f, 10.0f);
    controls.Bool("invert_orbit", &settings->controls.invertOrbit);

    SectionReader play(root, "play", fileName, notes);
    play.Bool("shot_preview", &settings->play.shotPreview);
    play.Int("computer_level", &settings->play.computerLevel, 0, 3);
    play.Name("red_name", &settings->play.redName);
    play.Name("blue_name", &settings->play.blueName);

    SectionReader network(root, "network", fileName, notes);
    network.Hosts("recent_hosts", &settings->network.recentHosts);
    return true;
}

std::string SettingsFile::Format(const Settings& settings) {
    const DisplaySettings& d = settings.display;
    // std::map iterates in action-name order, so the bindings are inserted sorted.
    toml::table keys;
    for (const auto& [action, key] : settings.controls.keys)
        keys.insert(action, key);
    toml::array hosts;
    for (const std::string& host : settings.network.recentHosts)
        hosts.push_back(host);
    // Every key Parse reads is written here under the same section and name; the sensitivity is
    // widened to double for the TOML float.
    const toml::table root{
        {"display", toml::table{{"fullscreen", d.fullscreen},
                                {"fps_cap", d.fpsCap},
                                {"adapter", d.adapter},
                                {"reference_device", d.referenceDevice},
                                {"fullscreen_width", d.fullscreenWidth},
                                {"fullscreen_height", d.fullscreenHeight},
                                {"refresh_rate", d.refreshRate},
                                {"multisample", d.multisample},
                                {"vsync", d.vsync}}},
        {"audio", toml::table{{"music_volume", settings.audio.musicVolume},
                              {"effects_volume", settings.audio.effectsVolume},
                              {"mute", settings.audio.mute}}},
        {"controls",
         toml::table{{"keys", keys},
                     {"mouse_sensitivity", static_cast<double>(settings.controls.mouseSensitivity)},
                     {"invert_orbit", settings.controls.invertOrbit}}},
        {"play", toml::table{{"shot_preview", settings.play.shotPreview},
                             {"computer_level", settings.play.computerLevel},
                             {"red_name", settings.play.redName},
                             {"blue_name", settings.play.blueName}}},
        {"network", toml::table{{"recent_hosts", hosts}}},
    };
    std::ostringstream out;
    out << "# Olmadra settings. Options on the command line win over these.\n" << root << "\n";
    return out.str();
}

SettingsFile::Loaded SettingsFile::Load(const fs::path& path) {
    Loaded loaded;
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as present and then fails
    // ReadAll as no regular file; a path that does not exist gives the defaults with exists false
    // and no notes.
    if (!fs::exists(fs::symlink_status(path, error)))
        return loaded;
    loaded.exists = true;
    std::string problem;
    const std::optional<std::string> text = ReadAll(path, &problem);
    // Parse writes straight into loaded.settings and loaded.notes, which are reset below when
    // anything failed.
    if (text && Parse(*text, path.string(), &loaded.settings, &loaded.notes, &problem))
        return loaded;
    loaded.settings = Settings{};
    loaded.notes.clear();
    const std::optional<fs::path> bad = MoveAside(path);
    // After a move nothing is left at the path, so exists is false; a file that could not be
    // renamed still exists.
    loaded.exists = !bad;
    loaded.notes.push_back("settings " + path.string() + " " + problem + "; starting with the defaults, " +
                           (bad ? "the file is kept as " + bad->string()
                                : std::string("the file is left in place (it could not be renamed)")));
    return loaded;
}

bool SettingsFile::Save(const Settings& settings, const fs::path& path, std::string* message) {
    const auto fail = [&](const std::string& why) {
        *message = "cannot write the settings " + path.string() + ": " + why;
        return false;
    };
    std::error_code error;
    const fs::path folder = path.parent_path();
    // An existing folder is no error.
    fs::create_directories(folder, error);
    if (error)
        return fail("cannot create the folder " + folder.string() + ": " + error.message());
    // The temporary name sits in the same folder so the later rename stays on one file system;
    // mkstemp replaces the six X characters in place, which is why partial is a modifiable string.
    std::string partial = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(partial.data());
    if (fd < 0)
        return fail(std::string("cannot create a file in its folder: ") + std::strerror(errno));
    const std::string text = Format(settings);
    // fsync puts the bytes on disk before the rename lets the name point at them; errno is saved
    // at once because close may overwrite it.
    const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
    const int writeErrno = errno;
    if (::close(fd) != 0 || !written) {
        ::unlink(partial.c_str());
        // When writing succeeded and only close failed, errno is close's; otherwise the write or
        // fsync error saved earlier is reported. The partial file is removed either way.
        return fail(std::strerror(written ? errno : writeErrno));
    }
    // rename replaces the old file in one step, so a reader sees either the whole old settings or
    // the whole new ones.
    if (::rename(partial.c_str(), path.c_str()) != 0) {
        const int renameErrno = errno;
        ::unlink(partial.c_str());
        return fail(std::strerror(renameErrno));
    }
    const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (folderFd >= 0) {
        ::fsync(folderFd); // makes the rename itself durable; the file is complete either way
        ::close(folderFd);
    }
    return true;
}
