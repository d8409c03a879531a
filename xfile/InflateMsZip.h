#pragma once
// Decompression of the MSZip bodies of "tzip" and "bzip" X files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// Inflates an MSZip body: a 32-bit total size (which counts the 16-byte file header), then
/// blocks of {16-bit uncompressed size, 16-bit compressed size counting the "CK" signature,
/// "CK", raw deflate data that uses the previous block as its dictionary}. On success out holds
/// the decompressed body (without the file header). The output never grows past what the total
/// size declares, and that size must be reachable from the input (deflate expands at most
/// 1032:1), so hostile sizes cost no memory. On failure returns false and says why in error.
bool InflateMsZip(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>* out,
                  std::string* error);
