/*
 * Turns the olmadra command line into GameOptions with CLI11, and checks before the game starts
 * that every output path can be written. DeclareOptions registers each option once, either writing
 * straight into a field or through a callback that validates the value with WholeNumber or
 * ParseComputerPolicy. Parse and Usage both build a fresh CLI::App through DeclareOptions, so the
 * help text lists exactly the options that are parsed. Parse then rejects combinations of options
 * that CLI11 is not told about, and Describe rewords CLI11's errors in terms of the option
 * concerned.
 */
#include "game/app/GameOptions.h"

#include "replay/InputKeyNames.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

/// Reads a whole number of at least `least`; anything else throws CLI::ValidationError with the
/// complaint followed by the value.
int WholeNumber(const std::string& value, int least, const std::string& complaint) {
    int number = 0;
    const char* end = value.data() + value.size();
    const auto [last, error] = std::from_chars(value.data(), end, number);
    // Rejects partial reads, overflow and small values: "12x" reads 12 but stops before the x, so
    // last is not end; "99999999999" fails with result_out_of_range; "-3" against a least of 0
    // reads but is too small. from_chars also refuses a leading '+' or space.
    if (error != std::errc() || last != end || number < least)
        throw CLI::ValidationError(complaint + value);
    return number;
}

/// Declares every option on app; parsing writes into *options. Value checks throw
/// CLI::ValidationError with the whole message.
void DeclareOptions(CLI::App& app, GameOptions* options) {
    app.set_help_flag("--help", "print this and exit");
    // A repeated option keeps only its last value: "--frames 5 --frames 9" gives 9.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.get_formatter()->label("Usage", "usage");
    app.get_formatter()->label("OPTIONS", "options");
    app.get_formatter()->column_width(28);

    app.add_option("--play", options->play, "play an input file instead of the keyboard and mouse")
        ->option_text("FILE");
    app.add_option("--record", options->record, "write everything the player did as an input file")
        ->option_text("FILE");
    // Goes through a callback rather than straight into frames so the value is checked as a whole
    // number of at least 1.
    app.add_option_function<std::string>(
           "--frames",
           [options](const std::string& value) {
               options->frames = WholeNumber(value, 1, "--frames needs a positive number of frames, not ");
           },
           "quit after N rendered frames")
        ->option_text("N");
    app.add_option_function<std::string>(
           "--present",
           [options](const std::string& value) {
               // Only the word "immediate" is accepted; it is not stored, it only sets unpaced.
               if (value != "immediate")
                   throw CLI::ValidationError("--present knows only immediate, not " + value);
               options->unpaced = true;
           },
           "present without waiting for the display")
        ->option_text("immediate");
    app.add_option_function<std::string>(
           "--max-fps",
           [options](const std::string& value) {
               // A least of 0 lets 0 mean no limit; without the option, maxFps keeps its default
               // of -1 (the display's pace).
               options->maxFps =
                   WholeNumber(value, 0, "--max-fps needs a number of frames per second from 0 up, not ");
           },
           "render at most N frames per second (0: no limit)")
        ->option_text("N");
    app.add_option("--screenshot", options->screenshot, "write the last rendered frame as a PNG image")
        ->option_text("FILE.png");
    // The pair makes CLI11 take two arguments, N first and then DIR.
    app.add_option_function<std::pair<std::string, std::string>>(
           "--screenshot-every",
           [options](const std::pair<std::string, std::string>& value) {
               options->screenshotEvery =
                   WholeNumber(value.first, 1, "--screenshot-every needs a positive number of frames, not ");
               options->screenshotDir = value.second;
           },
           "write every Nth frame as DIR/frame-NNNNNN.png (DIR is created)")
        ->option_text("N DIR");

    // With expected(0, 1), a bare --host gives an empty vector, which leaves hostPort empty.
    app.add_option_function<std::vector<std::string>>(
           "--host",
           [options](const std::vector<std::string>& value) {
               options->seats.host = true;
               options->seats.hostPort = value.empty() ? std::string() : value.front();
           },
           "host a network match on UDP PORT (default 27615) and play RED; ADDRESS:PORT listens on that "
           "interface only (as 127.0.0.1:PORT)")
        ->expected(0, 1)
        ->option_text("[[ADDRESS:]PORT]");
    app.add_option("--join", options->seats.join, "join the network match at HOST[:PORT] and play BLUE")
        ->option_text("HOST[:PORT]");
    // Registers --red and --blue with one callback; level points at the seat field that the option
    // fills, and name[2] is 'r' only for "--red".
    for (auto [name, level] :
         {std::pair{"--red", &options->seats.red}, std::pair{"--blue", &options->seats.blue}})
        app.add_option_function<std::string>(
               name,
               [name, level](const std::string& value) {
                   *level = ParseComputerPolicy(value);
                   // ParseComputerPolicy gives an empty result for a word it does not know; that
                   // empty result stays in the field when the error is thrown.
                   if (!*level)
                       throw CLI::ValidationError(
                           std::string(name) +
                           " takes cpu, cpu:easy, cpu:normal, cpu:hard, cpu:expert or random, not " + value);
               },
               std::string("the computer plays ") + (name[2] == 'r' ? "RED" : "BLUE") +
                   " (LEVEL easy, normal, hard or expert; default normal)")
            ->option_text("cpu[:LEVEL]");
    app.add_option("--seed", options->seed, "seeds the computer players")->option_text("N");
    app.add_flag("--two-players", options->twoPlayers, "two players share this computer (no start menu)");
    app.add_flag("--menus", options->menus, "the start and pause menus also when playing or recording");

    app.footer(std::string("An input file has one event per line; \"#\" starts a comment:\n"
                           "  <frame> down|up <key>\n"
                           "  <frame> move|ldown|lup|rdown|rup|mdown|mup <x> <y>\n"
                           "  <frame> wheel <notches>\n"
                           "  <frame> close      the window is closed and the run ends\n"
                           "Frame 0 is the first frame the game updates.\nKeys: ") +
               InputKeyNames::Listing() +
               ".\n"
               "Without --present or --max-fps the display sets the pace of the frames.\n"
               "Playing or recording counts time in fixed frames of 1/60 s, so a recording replays\n"
               "exactly, up to the key or close that ended the run. The last line printed is:\n"
               "frames N winner RED|BLUE|none red_down K blue_down K hash H\n"
               "(H: 16 hex digits over the 22 bodies' world matrices).\n"
               "Exit status: 0 after a run; 1 when the game cannot start or an output file cannot\n"
               "be written; 2 for a bad command line, input file or output path.");
}

/// What went wrong, in the words of the option concerned.
std::string Describe(const CLI::App& app, const CLI::ParseError& error) {
    // For an unknown argument, names the first one CLI11 left unparsed.
    if (dynamic_cast<const CLI::ExtrasError*>(&error) && !app.remaining().empty())
        return "unknown option " + app.remaining().front();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error)) {
        // CLI11 begins the message of a missing value with the option's name and ": ".
        const std::string what = error.what();
        // rfind(prefix, 0) == 0 is a prefix test on CLI11's message; only --screenshot-every
        // expects two items, so it alone gets "needs two values".
        for (const CLI::Option* option : app.get_options()) {
            const std::string name = option->get_name();
            if (what.rfind(name + ": ", 0) == 0)
                return name +
                       (option->get_items_expected_max() == 2 ? " needs two values" : " needs a value");
        }
    }
    // Every other error keeps CLI11's own wording.
    return error.what();
}

/// Why no file can be written into the folder; empty when one can.
std::string UnwritableFolder(const fs::path& folder) {
    std::error_code error;
    if (!fs::exists(folder, error))
        return "the folder " + folder.string() + " does not exist";
    if (!fs::is_directory(folder, error))
        return folder.string() + " is not a folder";
    // Creating a file in a folder needs both write and search permission on it; errno then says
    // which was refused.
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "the folder " + folder.string() + " cannot be written (" + std::strerror(errno) + ")";
    return {};
}

/// Why the file cannot be created or replaced; empty when it can: an existing file that is no
/// folder and can be written, or a new file in a folder (the parent, or the working directory)
/// that can be written.
std::string UnwritableFile(const fs::path& file) {
    std::error_code error;
    // The error_code overloads do not throw; when the path cannot be examined, they return false
    // and the checks go on.
    if (fs::is_directory(file, error))
        return "it is a folder";
    if (fs::exists(file, error))
        return ::access(file.c_str(), W_OK) == 0 ? std::string() : std::strerror(errno);
    // A bare name such as "out.png" has no parent path, so the working directory is the folder
    // checked.
    return UnwritableFolder(file.has_parent_path() ? file.parent_path() : fs::path("."));
}

/// Why the folder cannot receive files after creating it when missing; empty when it can.
std::string UnusableFolder(const fs::path& folder) {
    std::error_code error;
    // create_directories reports no error for a folder that already exists, so an existing DIR
    // goes straight to the permission checks.
    fs::create_directories(folder, error);
    if (error)
        return "cannot create the folder: " + error.message();
    return UnwritableFolder(folder);
}

} // namespace

bool GameOptions::Parse(int argc, const char* const* argv, std::string* message) {
    CLI::App app("", "olmadra");
    DeclareOptions(app, this);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // --help does not end Parse early: the exclusion checks below still run, and Parse returns
        // true with help set.
        help = true;
    } catch (const CLI::ParseError& error) {
        *message = Describe(app, error);
        return false;
    }
    if (seats.host && !seats.join.empty()) {
        *message = "--host and --join exclude each other: a game either hosts or joins";
        return false;
    }
    // Comparing with a default MatchSetup detects any seat option given, so --two-players must
    // stand alone.
    if (twoPlayers && seats != MatchSetup{}) {
        *message = "--two-players excludes --red, --blue, --host and --join: it leaves both sides to players";
        return false;
    }
    return true;
}

std::optional<MatchSetup> GameOptions::ChosenMatch() const {
    // With --two-players the default seats are returned, which leave both sides to players.
    if (!twoPlayers && seats == MatchSetup{})
        return std::nullopt;
    return seats;
}

bool GameOptions::PrepareOutputs(std::string* message) const {
    // Checked in this order, so that the others may be written into the created folder.
    const struct {
        const char* option;
        const std::string& path;
        std::string why;
    } outputs[] = {
        {"--screenshot-every", screenshotDir,
         screenshotEvery > 0 ? UnusableFolder(screenshotDir) : std::string()},
        {"--record", record, record.empty() ? std::string() : UnwritableFile(record)},
        {"--screenshot", screenshot, screenshot.empty() ? std::string() : UnwritableFile(screenshot)},
    };
    for (const auto& output : outputs) {
        if (!output.why.empty()) {
            *message = std::string(output.option) + " " + output.path + ": " + output.why;
            return false;
        }
    }
    return true;
}

std::string GameOptions::Usage() {
    CLI::App app("", "olmadra");
    // The parsed values are never used; this instance only gives DeclareOptions fields to bind, so
    // the help text includes the labels, the column width and the footer.
    GameOptions ignored;
    DeclareOptions(app, &ignored);
    return app.help();
}
