// The entry point: reads the command line and the played input file, builds the game, creates
// its window and device, runs the frame loop, and prints the result line last.
#include "game/GameSession.h"
#include "replay/InputScript.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    GameOptions options;
    std::string message;
    if (!options.Parse(argc, argv, &message)) {
        std::fprintf(stderr, "olmadra: %s\n%s", message.c_str(), GameOptions::Usage());
        return 2;
    }
    if (options.help) {
        std::fputs(GameOptions::Usage(), stdout);
        return 0;
    }
    InputScript script;
    if (!options.play.empty() && !InputScript::Load(options.play, &script, &message)) {
        std::fprintf(stderr, "olmadra: %s\n", message.c_str());
        return 2;
    }
    int exitCode = 0;
    {
        GameSession game(options, options.play.empty() ? nullptr : &script);
        if (FAILED(game.Create(GetModuleHandleA(nullptr))))
            return 0;
        exitCode = game.Run();
        if (!options.screenshot.empty()) {
            if (game.WriteScreenshot(&message))
                std::printf("screenshot: %s\n", options.screenshot.c_str());
            else
                std::fprintf(stderr, "olmadra: %s\n", message.c_str());
        }
        if (options.screenshotEvery > 0)
            std::printf("screenshots: every %d frames in %s\n", options.screenshotEvery,
                        options.screenshotDir.c_str());
        if (!options.record.empty() && !game.WriteRecording(&message)) {
            std::fprintf(stderr, "olmadra: %s\n", message.c_str());
            exitCode = exitCode == 0 ? 1 : exitCode;
        }
        std::printf("%s\n", game.Result().Line().c_str());
    }
    return exitCode;
}
