#pragma once
// A peer of a network match as a process for the network tests (net_peer, or the game): started
// with its output going to scratch files, read while it runs, waited for with a time limit and
// killed at the end whatever happened.
#include "tests/ScratchFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

class PeerProcess {
public:
    /// Starts program with args in the folder directory (empty: this one); its standard output
    /// goes to the scratch file name, its standard error to name + ".err".
    PeerProcess(const std::string& name, const std::string& program, std::vector<std::string> args,
                const std::string& directory = {})
        : outputPath(scratch::Path(name)), errorPath(outputPath + ".err") {
        args.insert(args.begin(), program);
        pid = ::fork();
        if (pid == 0) {
            const int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int err = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || err < 0 || (!directory.empty() && ::chdir(directory.c_str()) != 0))
                ::_exit(127);
            ::dup2(out, STDOUT_FILENO);
            ::dup2(err, STDERR_FILENO);
            std::vector<char*> argv;
            for (std::string& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }
    ~PeerProcess() {
        if (pid > 0 && !status) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    /// Everything printed so far on standard output.
    std::string Output() const { return Read(outputPath); }
    /// Everything printed so far on standard error.
    std::string Errors() const { return Read(errorPath); }
    /// The rest of the first line printed (on standard error when fromErrors) that starts with
    /// prefix, waiting at most timeout.
    std::optional<std::string> WaitForLine(const std::string& prefix, std::chrono::milliseconds timeout,
                                           bool fromErrors = false) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        do {
            std::istringstream lines(fromErrors ? Errors() : Output());
            for (std::string line; std::getline(lines, line);)
                if (line.rfind(prefix, 0) == 0)
                    return line.substr(prefix.size());
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        } while (std::chrono::steady_clock::now() < deadline);
        return std::nullopt;
    }
    /// Waits at most timeout for the process to end; its wait status, or nullopt (still running).
    std::optional<int> Wait(std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!status) {
            int raw = 0;
            if (::waitpid(pid, &raw, WNOHANG) == pid)
                status = raw;
            else if (std::chrono::steady_clock::now() >= deadline)
                break;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return status;
    }
    /// The last line printed (the result line once the process has ended).
    std::string LastLine() const {
        std::istringstream lines(Output());
        std::string last;
        for (std::string line; std::getline(lines, line);)
            last = line;
        return last;
    }

private:
    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::string outputPath;
    std::string errorPath;
    pid_t pid = -1;
    std::optional<int> status;
};
