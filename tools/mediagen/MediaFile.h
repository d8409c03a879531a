#pragma once
#include <cstdint>
#include <string>
#include <vector>

/// One generated file: its path relative to the game's working directory ('/' separated, UTF-8)
/// and its bytes.
struct MediaFile {
    std::string path;
    std::vector<uint8_t> bytes;
};
