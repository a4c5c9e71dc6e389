// Runs the built zoren-cli as a process with a data home of the test's own,
// capturing its standard output, standard error and exit status.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/TempDir.h"

struct CliResult {
    int status = -1;
    std::string out;
    std::string err;
};

extern char** environ;

// This process's environment with the test's own data home.
inline std::vector<std::string> CliEnvironment(const std::string& dataHome) {
    std::vector<std::string> env{"XDG_DATA_HOME=" + dataHome};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("XDG_DATA_HOME=", 0) != 0) env.emplace_back(*e);
    return env;
}

// Starts zoren-cli with the test's data home, its standard output and error on
// the given descriptors. The child only duplicates descriptors and execs, so
// this is safe from a test process with threads (the window tests) too.
inline pid_t SpawnCli(const std::string& dataHome, std::vector<std::string> args, int out, int err) {
    std::string program = ZOREN_CLI_PATH;
    std::vector<char*> argv{program.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = CliEnvironment(dataHome);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        ::execve(program.c_str(), argv.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

// stdoutPath, when given, receives the standard output instead (out stays empty).
inline CliResult RunCli(const std::string& dataHome, std::vector<std::string> args,
                        const char* stdoutPath = nullptr) {
    TempDir capture;
    const std::string outPath = stdoutPath ? stdoutPath : capture / "out", errPath = capture / "err";
    const int out =
        ::open(outPath.c_str(), O_WRONLY | O_CREAT | (stdoutPath ? 0 : O_TRUNC) | O_CLOEXEC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const pid_t pid = SpawnCli(dataHome, std::move(args), out, err);
    ::close(out);
    ::close(err);
    int status = 0;
    ::waitpid(pid, &status, 0);
    CliResult r;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (!stdoutPath) r.out = TempDir::ReadFile(outPath);
    r.err = TempDir::ReadFile(errPath);
    return r;
}

// zoren-cli left running: its standard output read line by line while it works,
// signals sent to it, and its standard error and exit status at the end.
class CliProcess {
public:
    CliProcess(const std::string& dataHome, std::vector<std::string> args) {
        int out[2];
        if (::pipe(out) != 0) return;
        const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        pid_ = SpawnCli(dataHome, std::move(args), out[1], err);
        ::close(out[1]);
        ::close(err);
        out_ = ::fdopen(out[0], "r");
    }
    ~CliProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (out_) std::fclose(out_);
    }
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    // The next line of standard output, with its line feed; empty at its end.
    std::string ReadLine() {
        std::string line;
        for (int c = out_ ? std::fgetc(out_) : EOF; c != EOF; c = std::fgetc(out_)) {
            line += char(c);
            if (c == '\n') break;
        }
        return line;
    }
    void Signal(int signal) const { ::kill(pid_, signal); }
    // Waits for the end: the rest of standard output and the whole standard error.
    CliResult Wait() {
        CliResult r;
        for (std::string line = ReadLine(); !line.empty(); line = ReadLine()) r.out += line;
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.err = TempDir::ReadFile(errPath_);
        return r;
    }

private:
    TempDir capture_;
    std::string errPath_ = capture_ / "err";
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
};
