// olmadra-modelinfo [--render FRAME OUT.png] FILE: parses a model file as the model viewer does and
// prints the viewer's per-object summary; on failure prints the parser's messages and exits with 1.
// With --render it also draws the model posed at FRAME headless into the PNG file OUT.png.
#include "tools/modelinfo/ModelInfo.h"
#include "tools/modelinfo/ModelRender.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: olmadra-modelinfo [--render FRAME OUT.png] FILE\n"
                         "Parses an XML model file and prints the summary of its objects.\n"
                         "--render also draws the model at animation frame FRAME into the PNG file OUT.png\n"
                         "(without a display, set SDL_VIDEODRIVER=offscreen).\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2) {
        return RunModelInfo(argv[1], stdout, stderr);
    }
    if (argc != 5 || std::strcmp(argv[1], "--render") != 0) {
        return Usage();
    }
    char* end = nullptr;
    const float frame = std::strtof(argv[2], &end);
    if (end == argv[2] || *end != '\0') {
        std::fprintf(stderr, "olmadra-modelinfo: FRAME must be a number, not \"%s\"\n", argv[2]);
        return 2;
    }
    const int status = RunModelInfo(argv[4], stdout, stderr);
    return status != 0 ? status : RunModelRender(argv[4], frame, argv[3], stderr);
}
