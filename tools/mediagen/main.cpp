// olmadra-mediagen <directory> [--preview <directory>]
// Writes every media file of the game below <directory> (the game's working directory). With
// --preview, also writes a PNG of every image into the second directory, for looking at the art.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/mediagen/MediaKit.h"
#include "tools/mediagen/MediaPreview.h"

int main(int argc, char** argv) {
    if (argc != 2 && !(argc == 4 && std::string(argv[2]) == "--preview")) {
        std::fprintf(stderr, "usage: olmadra-mediagen <directory> [--preview <directory>]\n");
        return 2;
    }
    std::vector<MediaFile> files;
    std::string error;
    if (!MediaKit::Build(files, error) || !MediaKit::Write(files, argv[1], error)) {
        std::fprintf(stderr, "olmadra-mediagen: %s\n", error.c_str());
        return 1;
    }
    if (argc == 4 && !MediaKit::Write(MediaPreview::Pngs(files), argv[3], error)) {
        std::fprintf(stderr, "olmadra-mediagen: %s\n", error.c_str());
        return 1;
    }
    std::printf("olmadra-mediagen: wrote %zu files to %s\n", files.size(), argv[1]);
    return 0;
}
