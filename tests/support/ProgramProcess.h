// Runs the program (tests/app/ProgramDriver.cpp) as a child process in the
// test's data home: commands go to its stdin, its one-line answers come from
// its stdout, and the test ends it with a signal and reads how it ended.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

class ProgramProcess {
public:
    ProgramProcess() {
        ::signal(SIGPIPE, SIG_IGN);  // a program that died must fail the test, not end it
        int in[2], out[2];
        if (::pipe(in) != 0) return;
        if (::pipe(out) != 0) return;
        static std::string program = ZOREN_PROGRAM_DRIVER;
        char* argv[] = {program.data(), nullptr};
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::close(in[0]);
            ::close(in[1]);
            ::close(out[0]);
            ::close(out[1]);
            ::execv(program.c_str(), argv);
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        in_ = ::fdopen(in[1], "w");
        out_ = ::fdopen(out[0], "r");
    }
    ~ProgramProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            Wait();
        }
        if (in_) std::fclose(in_);
        if (out_) std::fclose(out_);
    }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    void Send(const std::string& line) {
        if (!in_) return;
        std::fputs((line + "\n").c_str(), in_);
        std::fflush(in_);
    }
    // The next answer; empty once the program has gone.
    std::string ReadLine() {
        std::string line;
        if (!out_) return line;
        for (int c = std::fgetc(out_); c != EOF && c != '\n'; c = std::fgetc(out_)) line += char(c);
        return line;
    }
    void Signal(int sig) {
        if (pid_ > 0) ::kill(pid_, sig);
    }
    // Stops the program (SIGSTOP) and waits until it stands still; Continue() lets it go on.
    void Pause() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGSTOP);
        int status = 0;
        ::waitpid(pid_, &status, WUNTRACED);
    }
    void Continue() {
        if (pid_ > 0) ::kill(pid_, SIGCONT);
    }
    // Waits for the end; the raw wait status.
    int Wait() {
        if (pid_ > 0) {
            ::waitpid(pid_, &status_, 0);
            pid_ = -1;
        }
        return status_;
    }

private:
    pid_t pid_ = -1;
    FILE* in_ = nullptr;
    FILE* out_ = nullptr;
    int status_ = -1;
};
