// olmadra-icongen <directory> <name>
// Writes the application icon in every size as <directory>/<size>x<size>/apps/<name>.png, the
// layout of a hicolor icon theme folder.
#include <cstdio>

#include "tools/mediagen/IconGenerator.h"
#include "tools/mediagen/MediaKit.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: olmadra-icongen <directory> <name>\n");
        return 2;
    }
    std::string error;
    if (!MediaKit::Write(IconGenerator::ThemeFiles(argv[2]), argv[1], error)) {
        std::fprintf(stderr, "olmadra-icongen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
