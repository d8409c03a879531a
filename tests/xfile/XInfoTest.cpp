// The olmadra-xinfo command, run as a user runs it.
#include "XFileFixtures.h"

#include <cstdio>
#include <sys/wait.h>

#include <gtest/gtest.h>

namespace {

// Everything the command printed, with its error stream merged in, plus its exit code. The code is
// -1 if the command could not be started or did not exit normally.
struct CommandResult {
    std::string out;
    int status = -1;
};

CommandResult XInfo(const std::string& arguments) {
    CommandResult run;
    // 2>&1 sends error messages into the pipe, so tests can search for them in out.
    const std::string command = std::string(OLMADRA_XINFO) + " " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    std::size_t n;
    // Reads until fread returns 0 at the end of the output.
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, n);
    const int status = pclose(pipe);
    // pclose returns a wait status. WEXITSTATUS is valid only when WIFEXITED holds, so anything
    // else maps to -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Keeps only lines starting with "mesh ", so frame and material lines don't disturb the order
// check.
std::vector<std::string> MeshLines(const std::string& out) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < out.size()) {
        const std::size_t end = out.find('\n', start);
        const std::string line = out.substr(start, end - start);
        if (line.rfind("mesh ", 0) == 0)
            lines.push_back(line);
        // When no newline remains, find gives npos and substr takes the rest. start then jumps to
        // the end, which stops the loop.
        start = end == std::string::npos ? out.size() : end + 1;
    }
    return lines;
}

} // namespace

TEST(XInfoTest, PrintsOneLinePerMeshInFileOrderThenFramesAndMaterials) {
    // substr(17) drops each fixture's 17-character header line "xof 0303txt 0032\n", so all three
    // meshes share one header.
    const std::string file = std::string("xof 0303txt 0032\nFrame top {\n Frame inner {\n") +
                             "  Mesh { 3; 0;0;0;, 0;1;0;, 1;0;0;; 1; 3;0,1,2;; }\n }\n}\n" +
                             xfixtures::CubeText().substr(17) + std::string(xfixtures::kQuadText).substr(17);
    const CommandResult run = XInfo(scratch::Write("info.x", file));
    EXPECT_EQ(run.status, 0) << run.out;
    // Lines follow file order, and an unnamed mesh prints as "-".
    EXPECT_EQ(MeshLines(run.out), (std::vector<std::string>{"mesh - vertices 3 faces 1 subsets 0",
                                                            "mesh cube vertices 24 faces 12 subsets 0",
                                                            "mesh quad vertices 4 faces 2 subsets 1"}));
    EXPECT_NE(run.out.find("frame top\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("frame   inner mesh -\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("material quad 0 diffuse 1 0 0 1 power 20"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("texture red.png"), std::string::npos) << run.out;
}

TEST(XInfoTest, ABadFilePrintsTheLoadersMessageAndFails) {
    const std::string path = scratch::Write("infobad.x", "xof 0303txt 0032\nMesh m { 3; 0;0;0;;");
    const CommandResult bad = XInfo(path);
    EXPECT_NE(bad.status, 0);
    // A failed load prints the path, a colon and the loader's message, and exits with a non-zero
    // status.
    EXPECT_NE(bad.out.find(path + ": "), std::string::npos) << bad.out;
    EXPECT_EQ(MeshLines(bad.out).size(), 0u);
    const CommandResult missing = XInfo("/no/such/file.x");
    EXPECT_NE(missing.status, 0);
    EXPECT_NE(missing.out.find("cannot open /no/such/file.x"), std::string::npos) << missing.out;
}
