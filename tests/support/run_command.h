#pragma once
// Runs a program or tool to its end through the shell and keeps what it printed, standard output and error
// together, for tests that only need the outcome of a whole run.
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

namespace test_support {

struct CommandResult {
    int status = -1; // the exit status; -1 when the command could not start or did not exit normally
    std::string output;
};

inline CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return result;
    std::array<char, 4096> buf{};
    while (size_t n = fread(buf.data(), 1, buf.size(), pipe)) result.output.append(buf.data(), n);
    const int raw = pclose(pipe);
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return result;
}

} // namespace test_support
