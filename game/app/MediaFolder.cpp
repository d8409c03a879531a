/*
 * Finds the installed media folder from the running executable's path and makes it the working
 * directory. Before that, the user's file options are made absolute, so the change of folder does
 * not alter which files they name. Not finding the executable or a media folder is not an error:
 * the working directory simply stays where it was.
 */
#include "game/app/MediaFolder.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

/// The installed media folder relative to the installed executable's folder ("../share/olmadra"),
/// set by the build from the install layout.
constexpr const char* kMediaFromBinDir = OLMADRA_MEDIA_FROM_BINDIR;

void MakeAbsolute(std::string* path) {
    std::error_code error;
    // An empty path stays empty, so an unset option stays unset.
    if (!path->empty())
        *path = fs::absolute(*path, error).string();
}

} // namespace

fs::path InstalledMediaFolder(const fs::path& executable) {
    // lexically_normal removes the "..", so "/usr/bin/game" with "../share/olmadra" gives
    // "/usr/share/olmadra".
    const fs::path folder = (executable.parent_path() / kMediaFromBinDir).lexically_normal();
    std::error_code error;
    return fs::is_directory(folder, error) ? folder : fs::path();
}

bool EnterMediaFolder(GameOptions* options, std::string* message) {
    for (std::string* path :
         {&options->play, &options->record, &options->screenshot, &options->screenshotDir})
        MakeAbsolute(path);
    std::error_code error;
    // The executable is read through the Linux /proc link. If it cannot be read, the working
    // directory is kept and the call succeeds.
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    if (error)
        return true;
    const fs::path media = InstalledMediaFolder(executable);
    if (media.empty())
        return true;
    fs::current_path(media, error);
    if (error) {
        *message = "cannot enter the media folder " + media.string() + ": " + error.message();
        return false;
    }
    return true;
}
