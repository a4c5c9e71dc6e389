#include "ControllerSimulator.h"

#include <cstdio>

#include "SampleDocument.h"
#include "exchange/ConfigExchange.h"
#include "json/TJSONValue.h"
#include "platform/FileSystem.h"

ControllerSimulator::ControllerSimulator(SimOptions options) : options_(std::move(options)) {
    // 16u << 20 is 16 MiB, the largest request body httplib will take, so a whole configuration
    // fits in one PUT.
    server_.set_payload_max_length(16u << 20);
    server_.Post("/configuration", [this](const httplib::Request& req, httplib::Response& res) {
        ReadConfiguration(req, res);
    });
    server_.Put("/configuration",
                [this](const httplib::Request& req, httplib::Response& res) { PutConfiguration(req, res); });
    server_.Get(R"(/update/zoren_mqtt/(.*))",
                [this](const httplib::Request& req, httplib::Response& res) { GetUpdateFile(req, res); });
    server_.set_logger([this](const httplib::Request& req, const httplib::Response& res) { Log(req, res); });
}

bool ControllerSimulator::LoadDocument(std::string& error) {
    // With no file option, or a file that does not exist yet, the built-in sample is served. Only
    // an existing file that fails to read gives false.
    if (options_.documentFile.empty() || !fs1251::FileExists(fs1251::ModelPath(options_.documentFile))) {
        document_ = std::string(kSampleDocument);
        return true;
    }
    std::string readError;
    if (!fs1251::ReadWholeFile(fs1251::ModelPath(options_.documentFile), document_, readError)) {
        error = "cannot read " + options_.documentFile + ": " + readError;
        return false;
    }
    return true;
}

int ControllerSimulator::Bind() {
    // With port 0 the system chooses the port, and httplib's result is returned as it is.
    // Otherwise the wanted port comes back on success and -1 on failure.
    if (options_.port == 0) return server_.bind_to_any_port("127.0.0.1");
    return server_.bind_to_port("127.0.0.1", options_.port) ? options_.port : -1;
}

bool ControllerSimulator::Run() { return server_.listen_after_bind(); }

void ControllerSimulator::Stop() { server_.stop(); }

std::string ControllerSimulator::CheckDocument(std::string_view body) {
    TJSONStream stream(body);
    TJSONValue root;
    try {
        root.LoadFromStream(stream, "");
    } catch (const std::exception& e) {
        return std::string("configuration error: ") + e.what() + "\r\n";
    }
    // The reader stops behind the value; a controller takes only one document.
    for (std::int64_t pos = stream.Position(); pos < stream.Size(); ++pos) {
        // Bytes at or below a space are skipped, so trailing whitespace and line ends pass. For
        // the body "{} x" the reader stops at 2, and 'x' at pos 3 is reported.
        unsigned char c = static_cast<unsigned char>(body[std::size_t(pos)]);
        if (c > ' ') return "configuration error: unexpected data at pos " + std::to_string(pos) + "\r\n";
    }
    return std::string(kConfigurationAccepted);
}

bool ControllerSimulator::Authorized(const httplib::Request& req) const {
    // An empty login switches the check off for every request.
    if (options_.login.empty()) return true;
    const auto expected = httplib::make_basic_authentication_header(options_.login, options_.password);
    // The whole header value, with its "Basic " prefix, must match byte for byte.
    return req.has_header("Authorization") && req.get_header_value("Authorization") == expected.second;
}

void ControllerSimulator::ReadConfiguration(const httplib::Request& req, httplib::Response& res) {
    if (!Authorized(req)) {
        res.status = 401;
        res.set_header("WWW-Authenticate", "Basic realm=\"ZOREN-RF\"");
        res.set_content("unauthorized\r\n", "text/plain");
        return;
    }
    // The lock keeps a concurrent PUT from changing document_ while it is copied into the reply.
    std::lock_guard<std::mutex> lock(documentMutex_);
    res.set_content(document_, "application/json");
}

void ControllerSimulator::PutConfiguration(const httplib::Request& req, httplib::Response& res) {
    if (!Authorized(req)) {
        res.status = 401;
        res.set_header("WWW-Authenticate", "Basic realm=\"ZOREN-RF\"");
        res.set_content("unauthorized\r\n", "text/plain");
        return;
    }
    // Both rejections and acceptance answer with status 200; only the verdict text tells them
    // apart.
    std::string verdict = CheckDocument(req.body);
    if (verdict == kConfigurationAccepted) {
        std::lock_guard<std::mutex> lock(documentMutex_);
        // The file is written before memory is changed. A failed write answers 500, leaves the
        // served document as it was, and skips OnAccepted.
        if (!options_.documentFile.empty()) {
            std::string error;
            if (!fs1251::WriteFileAtomic(fs1251::ModelPath(options_.documentFile), req.body, error)) {
                res.status = 500;
                res.set_content("cannot store configuration: " + error + "\r\n", "text/plain");
                return;
            }
        }
        document_ = req.body;
    }
    // The hook runs after the lock is released, so it may call Document() without blocking on
    // documentMutex_.
    if (verdict == kConfigurationAccepted && OnAccepted) OnAccepted(req.body);
    res.set_content(verdict, "text/plain");
}

std::string ControllerSimulator::Document() {
    std::lock_guard<std::mutex> lock(documentMutex_);
    return document_;
}

void ControllerSimulator::GetUpdateFile(const httplib::Request& req, httplib::Response& res) {
    const std::string name = req.matches[1];
    // Names holding a slash, a backslash or ".." are turned away with 400, which keeps the lookup
    // to a single name inside updateDir.
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos ||
        name.find('\\') != std::string::npos) {
        res.status = 400;
        res.set_content("bad file name\r\n", "text/plain");
        return;
    }
    std::string bytes, error;
    const std::string path = fs1251::ModelPath(options_.updateDir + "/" + name);
    // An unset update directory, a missing file and a read failure all give the same 404.
    if (options_.updateDir.empty() || !fs1251::FileExists(path) ||
        !fs1251::ReadWholeFile(path, bytes, error)) {
        res.status = 404;
        res.set_content("not found\r\n", "text/plain");
        return;
    }
    res.set_content(bytes, "application/octet-stream");
}

void ControllerSimulator::Log(const httplib::Request& req, const httplib::Response& res) {
    // Requests are logged from several server threads, so the mutex keeps each line whole. The
    // flush makes a line visible at once when stdout is a pipe.
    std::lock_guard<std::mutex> lock(logMutex_);
    std::printf("%s %s %s %d\n", req.method.c_str(), req.path.c_str(), req.version.c_str(), res.status);
    std::fflush(stdout);
}
