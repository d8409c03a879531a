// olmadra-arena A B --matches N [--seed S] [--first K]: plays N matches (indices K, K+1, ..) between two
// computer policies on the match core (no window, device or sound), sides swapped every match; one line per
// match, the think times per policy, then the summary line.
#include "tools/arena/Arena.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <iostream>

#include <unistd.h>

namespace {

// Turns a policy argument into a level; an unknown name throws CLI11's ValidationError, so it
// leaves through the same exit path as a malformed command line.
ComputerLevel PolicyOption(const std::string& name) {
    const std::optional<ComputerLevel> level = ParseArenaPolicy(name);
    if (!level)
        throw CLI::ValidationError(
            "a policy is cpu:easy, cpu:normal, cpu:hard, cpu:expert, legacy:hard or random, not " + name);
    return *level;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app("Plays computer policies against each other on the match alone.", "olmadra-arena");
    ArenaOptions options;
    std::string a;
    std::string b;
    std::string media = OLMADRA_MEDIA_DIR;
    app.add_option("A", a,
                   "policy A: cpu:easy, cpu:normal, cpu:hard, cpu:expert, legacy:hard or random (RED in even "
                   "matches)")
        ->required();
    app.add_option("B", b, "policy B, the other side")->required();
    app.add_option("--matches", options.matches, "matches to play")
        ->check(CLI::PositiveNumber)
        ->option_text("N");
    int first = 0;
    app.add_option("--first", first, "index of the first match (to split a long arena over processes)")
        ->check(CLI::NonNegativeNumber)
        ->option_text("K");
    app.add_option("--seed", options.seed, "seeds every player of every match")->option_text("S");
    app.add_option("--shots", options.shotLimit, "a match with no winner after this many shots is unfinished")
        ->check(CLI::PositiveNumber)
        ->option_text("N");
    app.add_option("--threads", options.threads, "threads of each decision's search")
        ->check(CLI::Range(1, 2))
        ->option_text("1|2");
    app.add_option("--media", media, "folder of the generated media")->option_text("DIR");
    try {
        app.parse(argc, argv);
        // Policies are parsed inside the try so the ValidationError from PolicyOption is caught
        // below and reported like any other argument error.
        options.a = PolicyOption(a);
        options.b = PolicyOption(b);
    } catch (const CLI::ParseError& error) {
        // app.exit prints the message and gives the exit code, which is 0 for --help.
        return app.exit(error);
    }

    std::string error;
    // The shapes are loaded once, and every match shares the same immutable set through the shared
    // pointer.
    const std::shared_ptr<const BodyShapes> shapes = BodyShapes::Load(media, &error);
    if (!shapes) {
        std::cerr << "olmadra-arena: " << error << " (give the generated media with --media DIR)\n";
        return 1;
    }
    // Progress is shown only when standard error is a terminal, so redirected output gets no
    // carriage-return lines; standard output carries only results.
    const bool progress = ::isatty(STDERR_FILENO) != 0;
    std::vector<ArenaMatch> matches;
    for (int i = 0; i < options.matches; ++i) {
        if (progress)
            std::fprintf(stderr, "\rplaying match %d of %d ", i + 1, options.matches);
        // The same options and index give the same match, so running K = 0 and K = 5 with N = 5 in
        // two processes reproduces a single ten-match run.
        matches.push_back(PlayArenaMatch(shapes, options, first + i));
        // std::endl flushes each line, so a reader of the pipe sees each result as its match ends.
        std::cout << ArenaMatchLine(matches.back()) << std::endl;
    }
    if (progress)
        std::fprintf(stderr, "\r%*s\r", 40, "");
    // The per-policy and summary figures cover only the matches this process played.
    std::cout << ArenaPolicyLines(options, matches) << ArenaSummaryLine(matches) << std::endl;
    return 0;
}
