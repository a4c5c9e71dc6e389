// A real mosquitto broker for a test: its own configuration file in a temporary
// folder, a free loopback port, optionally a password file (mosquitto_passwd)
// and a self-signed certificate (openssl) made now. Stopped with the object.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "support/TempDir.h"

class MosquittoBroker {
public:
    struct Options {
        std::string user, password;  // a password file with this one user, anonymous refused
        bool tls = false;            // a TLS listener with a certificate for 127.0.0.1
    };

    MosquittoBroker() : MosquittoBroker(Options{}) {}
    explicit MosquittoBroker(Options options) : options_(std::move(options)) {
        port_ = FreePort();
        std::ofstream conf(dir_ / "mosquitto.conf");
        conf << "listener " << port_ << " 127.0.0.1\n"
             << "persistence false\nlog_dest file " << (dir_ / "broker.log") << "\n"
             << "max_queued_messages 0\nmax_inflight_messages 0\n";
        // Started as root, the broker would turn into the user "mosquitto", who cannot read the test's files.
        if (::getuid() == 0) conf << "user root\n";
        if (!options_.user.empty()) {
            const std::string passwd = dir_ / "passwd";
            const std::string make = "mosquitto_passwd -b -c '" + passwd + "' '" + options_.user + "' '" +
                                     options_.password + "' >/dev/null 2>&1";
            made_ = std::system(make.c_str()) == 0;
            conf << "allow_anonymous false\npassword_file " << passwd << "\n";
        } else {
            conf << "allow_anonymous true\n";
        }
        if (options_.tls) {
            const std::string make = "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                                     "-addext subjectAltName=IP:127.0.0.1 -keyout '" + (dir_ / "key.pem") +
                                     "' -out '" + CertFile() + "' >/dev/null 2>&1";
            made_ = made_ && std::system(make.c_str()) == 0;
            conf << "certfile " << CertFile() << "\nkeyfile " << (dir_ / "key.pem") << "\n";
        }
        conf.close();
        Start();
    }
    ~MosquittoBroker() { Stop(); }
    MosquittoBroker(const MosquittoBroker&) = delete;
    MosquittoBroker& operator=(const MosquittoBroker&) = delete;

    // Starts the broker on its port and waits until it listens; false when it does not.
    bool Start() {
        if (!made_) return false;
        // Everything the child needs is made before the fork: a child of a process with
        // threads may only call what needs no lock (no malloc).
        const std::string conf = dir_ / "mosquitto.conf";
        const std::string err = dir_ / "broker.err";
        pid_ = ::fork();
        if (pid_ == 0) {
            // What it says before its log file is open (the warning about root) goes there too.
            const int log = ::open(err.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            ::dup2(log, STDERR_FILENO);
            ::execlp("mosquitto", "mosquitto", "-c", conf.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 200; ++i) {
            if (Listening()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
        return false;
    }
    void Stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    bool Running() const { return pid_ > 0 && made_; }
    int Port() const { return port_; }
    std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string CertFile() const { return dir_ / "cert.pem"; }
    const std::string& Folder() const { return dir_.Path(); }

    // mosquitto_pub with these arguments after host and port; true when it succeeded.
    bool Publish(const std::string& topic, const std::string& payload, bool retain = false,
                 const std::string& more = "") const {
        const std::string command = "mosquitto_pub -h 127.0.0.1 -p " + std::to_string(port_) + " -q 1 -t '" +
                                    topic + "' -m '" + payload + "'" + (retain ? " -r" : "") + " " + more +
                                    " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

private:
    static int FreePort() {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
        ::close(s);
        return ntohs(a.sin_port);
    }
    bool Listening() const {
        const int s = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(std::uint16_t(port_));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(s);
        return ok;
    }

    Options options_;
    TempDir dir_;
    int port_ = 0;
    pid_t pid_ = -1;
    bool made_ = true;
};
