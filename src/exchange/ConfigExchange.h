// The pure half of the configuration transfer: where the document lives on
// the controller and on disk, and how the controller's verdict on a write is
// turned into the text shown to the engineer.
#pragma once

#include "registry/ControllerFolder.h"
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Cp1251.h"

struct ZOREN_OBJECT;

// The exact reply by which the controller accepts a written document.
inline constexpr std::string_view kConfigurationAccepted = "configuration is correct\r\n";

// "http://" + ip + "/configuration"; ip is taken verbatim, so "host:port" reaches that port.
std::string ConfigurationUrl(std::string_view ip);
// Whether the reply is byte for byte the acceptance text.
bool IsConfigurationAccepted(std::string_view reply);
// Longest reply shown as it came. A longer one (a web page at a wrong address,
// a runaway server) is cut here, since the message window lays out its whole
// text and a reply of megabytes would freeze it for minutes.
inline constexpr std::size_t kVerdictShownMax = 4096;
// The text to show for a write's reply: the success message for the acceptance
// text, otherwise the reply itself as 1251 text (decoded from UTF-8 when it is
// valid UTF-8, as the editor reads files; else taken as 1251 bytes), up to
// kVerdictShownMax characters and cut there with " ..." after it.
std::string WriteVerdictText(std::string_view reply);
// Whether a read's reply is a configuration document: a JSON object as the
// document reader takes it. An HTML login page or an empty body is not; the
// whole-register read and the command line still store it, but say so.
bool IsConfigurationDocument(std::string_view reply);
// The warning for a reply that is not a configuration document (1251).
inline constexpr std::string_view kNotConfigurationDocument = "ответ не является документом конфигурации"_w;

// What put a document into a controller's mqtt.json or sent it.
enum class TConfigurationChange { Read, Save, Write };
// Told of every such document: the history keeps them. Set once at start-up,
// before any work thread starts; unset, documents are stored and nothing is told.
struct TConfigurationRecorder {
    // Before the tool replaces the controller's mqtt.json (the file still there).
    void (*BeforeReplace)(const ZOREN_OBJECT& controller) = nullptr;
    // After the document was stored or sent; reply is a write's reply, else empty.
    void (*Changed)(const ZOREN_OBJECT& controller, TConfigurationChange change, std::string_view document,
                    std::string_view reply) = nullptr;
};
void SetConfigurationRecorder(const TConfigurationRecorder& recorder);

// Puts a document received from the controller into its mqtt.json: the folder
// is checked (CheckConfigurationFolder) and created, and the file replaced
// atomically, so a failure leaves the old file whole. On failure returns false
// with error = "<file>: <system text>". Every path that stores a read document
// (single read, whole register, command line) goes through here. The file found
// there and the document go to the recorder; a recorder's fault never reaches error.
bool StoreReceivedConfiguration(const ZOREN_OBJECT& controller, const std::string& document,
                                std::string& error);
// Called by every write path once the controller has replied to a sent document:
// tells the recorder the document and the reply.
void NoteSentConfiguration(const ZOREN_OBJECT& controller, const std::string& document,
                           const std::string& reply);
// The editor's one way to write its text to path, atomically. When path is the
// controller's mqtt.json, the recorder is told before and after, as for a read.
// False with error text when the file is not written.
bool SaveConfigurationText(const ZOREN_OBJECT* controller, const std::string& path, std::string_view bytes,
                           std::string& error);
