// Runs the built zoren-cli as a process with a data home of the test's own,
// capturing its standard output, standard error and exit status.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The child only duplicates descriptors and execs, so this is safe from a
// test process with threads (the window tests) too.
// stdoutPath, when given, receives the standard output instead (out stays empty).
inline CliResult RunCli(const std::string& dataHome, std::vector<std::string> args,
                        const char* stdoutPath = nullptr) {
    TempDir capture;
    const std::string outPath = stdoutPath ? stdoutPath : capture / "out", errPath = capture / "err";
    const int out =
        ::open(outPath.c_str(), O_WRONLY | O_CREAT | (stdoutPath ? 0 : O_TRUNC) | O_CLOEXEC, 0600);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    std::string program = ZOREN_CLI_PATH;
    std::vector<char*> argv{program.data()};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env{"XDG_DATA_HOME=" + dataHome};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("XDG_DATA_HOME=", 0) != 0) env.emplace_back(*e);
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
