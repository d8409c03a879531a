// libFuzzer target: any bytes as a model file through the whole pipeline (reading, material split,
// merged vertices, summary). Built by run-model-fuzz.sh with clang, AddressSanitizer and
// UndefinedBehaviorSanitizer; not part of the default build.
#include "animation/ModelData.h"
#include "animation/ModelParser.h"
#include "animation/ModelSummary.h"
#include "log/Logger.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace {

/// The file each input is written to: the parser reads files only.
const std::string& InputPath() {
    static const std::string path = [] {
        const char* directory = std::getenv("TMPDIR");
        return std::string(directory != nullptr ? directory : "/tmp") + "/olmadra-model-fuzz-" +
               std::to_string(getpid()) + ".xml";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    // Formats every message as the game does, and throws it away.
    static Logger logger(0, "");
    static const bool listening = [] {
        logger.SetListener([](const char*) {});
        g_pLog = &logger;
        return true;
    }();
    (void)listening;

    std::FILE* file = std::fopen(InputPath().c_str(), "wb");
    if (file == nullptr) {
        return 0;
    }
    std::fwrite(bytes, 1, size, file);
    std::fclose(file);

    ModelParser parser;
    ModelData data;
    if (parser.Parse(data, InputPath().c_str())) {
        ModelSummary(data);
    }
    return 0;
}
