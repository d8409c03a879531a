// The entry point: reads the command line and the played input file, checks the output paths,
// builds the game, creates its window and device, runs the frame loop, writes the outputs and
// prints the result line last. SIGINT and SIGTERM end the run as closing the window does, whenever
// they come: the launcher (launcher/Launcher.c) starts this program with both blocked, the window layer
// takes them from the first line of main on and delivers them as WM_CLOSE once the window exists,
// so the loop ends normally and the outputs are written here.
//
// Exit status: 0 after a run; 1 when the game cannot start or an output cannot be written; 2 for a
// bad command line, input file or output path, before any window opens.
#include "audio/SoundManager.h"
#include "game/app/ErrorLine.h"
#include "game/app/GameSession.h"
#include "game/app/MediaFolder.h"
#include "game/app/SettingsApplier.h"
#include "platform/window/QuitSignals.h"
#include "replay/InputScript.h"
#include "settings/SettingsFile.h"

#include <cstdio>
#include <string>

namespace {

constexpr int kRunFailed = 1;
constexpr int kBadCommandLine = 2;

} // namespace

int main(int argc, char** argv) {
    RouteQuitSignalsToWindows();
    GameOptions options;
    std::string message;
    if (!options.Parse(argc, argv, &message)) {
        std::fprintf(stderr, "olmadra: %s\nusage: olmadra [options]; olmadra --help lists them\n",
                     message.c_str());
        return kBadCommandLine;
    }
    if (options.help) {
        std::fputs(GameOptions::Usage().c_str(), stdout);
        return 0;
    }
    if (!EnterMediaFolder(&options, &message)) {
        ReportLine(message);
        return kRunFailed;
    }
    bool firstStart = false;
    const Settings settings = LoadPlayerSettings(&options, &firstStart);
    InputScript script;
    if (!options.play.empty() && !InputScript::Load(options.play, &script, &message)) {
        ReportLine(message);
        return kBadCommandLine;
    }
    if (!options.PrepareOutputs(&message)) {
        ReportLine(message);
        return kBadCommandLine;
    }
    int exitCode = 0;
    {
        GameSession game(options, options.play.empty() ? nullptr : &script);
        game.UseSettings(settings, SettingsFile::DefaultPath());
        game.SetKeyBindings(PlayerKeyBindings(settings, options));
        if (firstStart && options.play.empty())
            game.ShowHelpAtFirstMatch(); // a new player sees the controls once; a played run what it plays
        // The command line's mode answers the start menu; a run without menus plays two players.
        const std::optional<MatchSetup> chosen = options.ChosenMatch();
        if (chosen || !options.MenusShown()) {
            if (!game.BeginMatch(chosen.value_or(MatchSetup{}), &message)) {
                ReportLine(message);
                return kRunFailed;
            }
        } else {
            game.OpenStartMenu();
        }
        const HRESULT created = game.Create(GetModuleHandleA(nullptr));
        if (FAILED(created)) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(created));
            ReportLine(std::string("the game could not start (error ") + code + ")");
            return kRunFailed;
        }
        exitCode = game.Run();
        const auto fail = [&exitCode](const std::string& why) {
            ReportLine(why);
            exitCode = exitCode == 0 ? kRunFailed : exitCode;
        };
        if (!options.screenshot.empty()) {
            if (game.WriteScreenshot(&message))
                std::printf("screenshot: %s\n", options.screenshot.c_str());
            else
                fail(message);
        }
        if (options.screenshotEvery > 0)
            std::printf("screenshots: every %d frames in %s\n", options.screenshotEvery,
                        options.screenshotDir.c_str());
        if (game.NumberedScreenshotFailed())
            fail("some numbered screenshots could not be written into " + options.screenshotDir);
        if (!options.record.empty() && !game.WriteRecording(&message))
            fail(message);
        std::printf("%s\n", game.Result().Line().c_str());
        SoundManager::LeaveDeviceToProcessExit();
    }
    return exitCode;
}
