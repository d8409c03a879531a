#pragma once
// Scratch files for tests. ctest runs every test case as a process of its own, several at a time
// and possibly from several build trees at once, so no scratch file has a fixed name: each test
// process writes into a folder of its own under the test temporary folder, and that folder goes
// away with the process. Images kept for people to look at are replaced in one step instead.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include <unistd.h>

namespace scratch {

/// This process's scratch folder ("<temp>/olmadra-test-<pid>"): created on first use, removed
/// with everything in it when the process exits normally. A child forked by a death test that
/// exits keeps its parent's folder.
inline const std::filesystem::path& Folder() {
    struct Owned {
        Owned()
            : owner(::getpid()),
              path(std::filesystem::path(::testing::TempDir()) / ("olmadra-test-" + std::to_string(owner))) {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored); // left by an earlier process with the same id
            std::filesystem::create_directories(path);
        }
        ~Owned() {
            if (::getpid() == owner) {
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
            }
        }
        pid_t owner;
        std::filesystem::path path;
    };
    static const Owned folder;
    return folder.path;
}

/// The path of name inside this process's scratch folder; folders in name are not created.
inline std::string Path(const std::string& name) {
    return (Folder() / name).string();
}

/// Writes bytes to Path(name), replacing any earlier content, and returns the path.
inline std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = Path(name);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

/// The whole content of the file at path; empty when it cannot be read.
inline std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// Makes the file target by calling write(path) for a temporary file in target's folder, then
/// renaming it to target when write returns true (the temporary file is removed otherwise). A
/// reader sees the previous file or the new one, never a part. Returns write's result, or false
/// when the rename fails.
template <class WriteTo>
bool ReplaceFile(const std::string& target, WriteTo write) {
    const std::filesystem::path path(target);
    const std::string partial =
        (path.parent_path() /
         (path.stem().string() + ".partial-" + std::to_string(::getpid()) + path.extension().string()))
            .string();
    if (!write(partial)) {
        std::remove(partial.c_str());
        return false;
    }
    if (std::rename(partial.c_str(), target.c_str()) != 0) {
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

} // namespace scratch
