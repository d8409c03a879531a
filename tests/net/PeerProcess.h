#pragma once
// A net_peer process for the session tests: started with its output going to a scratch file,
// read while it runs, waited for with a time limit and killed at the end whatever happened.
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
    /// Starts net_peer with args; its output goes to the scratch file name.
    PeerProcess(const std::string& name, std::vector<std::string> args) : outputPath(scratch::Path(name)) {
        args.insert(args.begin(), NET_PEER_PATH);
        pid = ::fork();
        if (pid == 0) {
            const int out = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            ::dup2(out, STDOUT_FILENO);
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

    /// Everything printed so far.
    std::string Output() const {
        std::ifstream in(outputPath);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    /// The rest of the first printed line that starts with prefix, waiting at most timeout.
    std::optional<std::string> WaitForLine(const std::string& prefix,
                                           std::chrono::milliseconds timeout) const {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        do {
            std::istringstream lines(Output());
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
    std::string outputPath;
    pid_t pid = -1;
    std::optional<int> status;
};
