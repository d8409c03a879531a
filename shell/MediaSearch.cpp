#include "shell/MediaSearch.h"

#include "shell/CopyBounded.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int BareNameLength = 260;
constexpr const char* MediaSubfolder = "/Media/";

/// True when path names an existing file that this process may read (folders do not count).
bool CanOpenForReading(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool isFile = ::fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode);
    ::close(fd);
    return isFile;
}

/// The absolute, lexically normalised form of name against the working directory, written into
/// path; false when it cannot be built or needs length characters or more.
bool BuildFullPath(char* path, int length, const char* name) {
    if (name[0] == '\0')
        return false;
    std::error_code error;
    std::filesystem::path full(name);
    if (full.is_relative()) {
        const std::filesystem::path current = std::filesystem::current_path(error);
        if (error)
            return false;
        full = current / full;
    }
    const std::string text = full.lexically_normal().string();
    if (text.size() >= static_cast<std::size_t>(length))
        return false;
    std::memcpy(path, text.c_str(), text.size() + 1);
    return true;
}

} // namespace

HRESULT SdkMediaFolder(char* buffer, int length) {
    if (!buffer || length <= 0)
        return E_INVALIDARG;
    buffer[0] = '\0';
    const char* value = std::getenv(SdkMediaPathVariable);
    if (!value)
        return E_FAIL;
    CopyBounded(buffer, value, length);
    if (std::strlen(buffer) + std::strlen(MediaSubfolder) >= static_cast<std::size_t>(length))
        return E_INVALIDARG;
    std::strcat(buffer, MediaSubfolder);
    return S_OK;
}

HRESULT LocateMediaFile(char* path, int length, const char* name) {
    if (!name || !path || length < 1)
        return E_INVALIDARG;
    path[0] = '\0';
    char bareName[BareNameLength] = "";

    if (!BuildFullPath(path, length, name))
        return E_FAIL;
    const char* filePart = std::strrchr(path, '/');
    if (filePart && filePart[1] != '\0')
        CopyBounded(bareName, filePart + 1, BareNameLength);

    if (CanOpenForReading(path))
        return S_OK;

    if (bareName[0] != '\0' && CanOpenForReading(bareName)) {
        CopyBounded(path, bareName, length);
        return S_OK;
    }

    // The media folder is searched last; when it is not configured its own failure is returned,
    // so a caller can tell "no media folder" from "not found in it".
    const HRESULT folder = SdkMediaFolder(path, length);
    if (FAILED(folder))
        return folder;
    if (std::strlen(path) + std::strlen(bareName) >= static_cast<std::size_t>(length))
        return E_INVALIDARG;
    std::strcat(path, bareName);
    if (CanOpenForReading(path))
        return S_OK;

    CopyBounded(path, name, length);
    return E_FILE_NOT_FOUND;
}
