// The entry point: builds the game, creates its window and device, runs the frame loop.
#include "game/GameSession.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    GameOptions options;
    std::string message;
    if (!options.Parse(argc, argv, &message)) {
        std::fprintf(stderr, "olmadra: %s\n%s", message.c_str(), GameOptions::Usage());
        return 2;
    }
    int exitCode = 0;
    {
        GameSession game(options);
        if (FAILED(game.Create(GetModuleHandleA(nullptr))))
            return 0;
        exitCode = game.Run();
        if (!options.screenshot.empty() && !game.WriteScreenshot(&message))
            std::fprintf(stderr, "olmadra: %s\n", message.c_str());
    }
    return exitCode;
}
