/*
 * Produces every generated media file in memory, then stores them on disk. Build opens one
 * GlyphRenderer and shares it with the slime, HUD and model generators, which append to the same
 * vector in call order. Only opening the glyphs, the slime step and the board step can fail; the
 * first failure stops the build and leaves its message in `error`. Write puts each file beneath
 * `directory` and stops at the first file it cannot store.
 */
#include "tools/mediagen/MediaKit.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "tools/mediagen/BoardGenerator.h"
#include "tools/mediagen/GlyphRenderer.h"
#include "tools/mediagen/HudGenerator.h"
#include "tools/mediagen/ModelGenerator.h"
#include "tools/mediagen/SlimeGenerator.h"
#include "tools/mediagen/SoundGenerator.h"

bool MediaKit::Build(std::vector<MediaFile>& files, std::string& error) {
    GlyphRenderer glyphs;
    if (!glyphs.Open(error)) {
        return false;
    }
    // The || short-circuits, so the board is not generated when the slime step fails; anything
    // appended before a failure stays in `files`.
    if (!SlimeGenerator::Generate(glyphs, files, error) || !BoardGenerator::Generate(files, error)) {
        return false;
    }
    HudGenerator::Generate(glyphs, files);
    ModelGenerator::Generate(glyphs, files);
    SoundGenerator::Generate(files);
    return true;
}

bool MediaKit::Write(const std::vector<MediaFile>& files, const std::string& directory, std::string& error) {
    namespace fs = std::filesystem;
    for (const MediaFile& file : files) {
        // u8path reads the stored '/'-separated UTF-8 path, so non-ASCII names become the right
        // native path.
        const fs::path path = fs::path(directory) / fs::u8path(file.path);
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
        if (ec) {
            error = "cannot create the folder " + path.parent_path().string() + ": " + ec.message();
            return false;
        }
        // trunc replaces any earlier file of that name instead of leaving stale trailing bytes.
        std::ofstream stream(path, std::ios::binary | std::ios::trunc);
        if (!stream) {
            error = "cannot write " + path.string() + ": " + std::strerror(errno);
            return false;
        }
        stream.write(reinterpret_cast<const char*>(file.bytes.data()),
                     static_cast<std::streamsize>(file.bytes.size()));
        // Closing flushes the buffer, so a short write may only show up in this check after close.
        stream.close();
        if (!stream) {
            error = "cannot write " + path.string() + ": the disk may be full";
            return false;
        }
    }
    return true;
}
