#pragma once
// The real program as a child process for end-to-end tests. Its standard output and error go to one file; a
// test waits for what it needs (a line of that output, a log line, a received document) with a deadline,
// never for a fixed time. A process still running when the test ends is killed.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

// Deadline of one awaited event: generous, for a loaded two-core machine.
constexpr std::chrono::seconds kEventDeadline{60};

// Polls `done` until it holds or `limit` passes; true when it held.
template <class Pred> bool WaitUntil(Pred done, std::chrono::milliseconds limit = kEventDeadline) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ProgramProcess {
public:
    // Signals a launcher left blocked for the program, and those already pending when it starts.
    struct InheritedSignals {
        std::vector<int> blocked;
        std::vector<int> pending;
    };

    // Starts the program with `args`, its output going to `outputFile`.
    ProgramProcess(std::vector<std::string> args, const std::string& outputFile, const InheritedSignals& signals = {})
        : output_(outputFile) {
        pid_ = fork();
        if (pid_ != 0) return;
        const int fd = open(output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) _exit(126);
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
        close(fd);
        sigset_t set;
        sigemptyset(&set);
        for (int sig : signals.blocked) sigaddset(&set, sig);
        sigprocmask(SIG_BLOCK, &set, nullptr);
        for (int sig : signals.pending) raise(sig);
        std::vector<char*> argv{const_cast<char*>(PELLARA_EXE)};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(PELLARA_EXE, argv.data());
        _exit(127);
    }
    ~ProgramProcess() {
        if (pid_ <= 0 || exited_) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    bool started() const { return pid_ > 0; }
    void Signal(int sig) const { kill(pid_, sig); }
    std::string Output() const { return ReadWholeFile(output_); }
    bool OutputContains(const std::string& text) const { return Output().find(text) != std::string::npos; }

    // The exit status (minus the signal's number when a signal ended it) once the program has ended within
    // `limit`; none while it still runs.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit = kEventDeadline) {
        WaitUntil(
            [this] {
                int status = 0;
                if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
                exited_ = true;
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
                return true;
            },
            limit);
        if (!exited_) return std::nullopt;
        return status_;
    }

private:
    std::string output_;
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
};

} // namespace test_support
