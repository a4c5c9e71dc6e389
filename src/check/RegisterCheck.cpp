// The register-wide check: documents gathered in register order, then checked together.
#include "check/RegisterCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "registry/ControllerFolder.h"
#include "platform/Cp1251.h"
#include "platform/FileSystem.h"
#include "registry/ZOREN_OBJECT_LIST.h"

namespace {

// Turns an errno value from stat, open or read into a one-line problem text that names the file. A
// missing file gets its own short text with no system message. Every other code puts the Russian
// reason after "file: " and ends with the system's error text, converted from UTF-8 to 1251.
std::string ErrnoProblem(const std::string& file, int err) {
    std::string what;
    switch (err) {
        case ENOENT:
            return std::string("Нет файла: "_w) + file;
        case EACCES:
        case EPERM:
            what = "Нет доступа"_w;
            break;
        case EISDIR:
            what = "Это папка, а не файл"_w;
            break;
        case ELOOP:
            what = "Слишком много символических ссылок"_w;
            break;
        case ENAMETOOLONG:
            what = "Слишком длинное имя"_w;
            break;
        case ENOTDIR:
            what = "Часть пути не является папкой"_w;
            break;
        case EIO:
            what = "Ошибка ввода-вывода"_w;
            break;
        default:
            what = "Не удалось прочитать файл"_w;
            break;
    }
    return file + ": " + what + " (" + Utf8ToCp1251(fs1251::ErrorText(err)) + ")";
}

}  // namespace

// Returns false with problem set and leaves bytes untouched when stat or open fails. The type test
// happens before open, so the open runs only on a regular file.
bool ReadFileToCheck(const std::string& file, std::string& bytes, std::string& problem) {
    const std::string native = fs1251::NativePath(file);
    struct stat st {};
    if (::stat(native.c_str(), &st) != 0) {
        problem = ErrnoProblem(file, errno);
        return false;
    }
    // A folder is reported here rather than left to open or read, so it gets a plain message
    // instead of an errno text.
    if (S_ISDIR(st.st_mode)) {
        problem = file + ": " + std::string("Это папка, а не файл"_w);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        problem =
            file + ": " + std::string("Не обычный файл (канал, устройство или сокет): не проверяется"_w);
        return false;
    }
    // O_NONBLOCK: a file swapped for a FIFO after the stat still does not block.
    const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = ErrnoProblem(file, errno);
        return false;
    }
    // Earlier content of bytes is cleared only once the file is open, so the stat and open
    // failures above leave it as the caller passed it.
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, std::size_t(n));
        } else if (n == 0) {
            break;
        } else if (errno != EINTR) {
            problem = ErrnoProblem(file, errno);
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    return true;
}

// Fills rows and documents with the same index for each controller, so the vectors that
// CheckRegisterDocuments returns line up with rows. A controller is still passed on when its
// folder check fails. It then has HasDocument false, an empty File and the folder error as its
// Problem.
std::vector<TRegisterCheckRow> CheckRegister(const ZOREN_OBJECT_LIST& list) {
    std::vector<TRegisterCheckRow> rows(std::size_t(list.Count()));
    std::vector<TRegisterDocument> documents(rows.size());
    for (int i = 0; i < list.Count(); ++i) {
        const ZOREN_OBJECT& c = *list.Get(i);
        TRegisterCheckRow& row = rows[std::size_t(i)];
        TRegisterDocument& d = documents[std::size_t(i)];
        row.Name = d.Name = c.Name;
        d.MqttId = c.MqttId;
        d.MqttIndex = c.MqttIndex;
        std::string error;
        if (!CheckConfigurationFolder(c, error)) {
            row.Problem = error;
            continue;
        }
        row.File = ConfigurationFile(c.Path);
        // When the read fails, HasDocument stays false and row.Problem holds the reason set by
        // ReadFileToCheck.
        d.HasDocument = ReadFileToCheck(row.File, d.Bytes, row.Problem);
    }
    // All documents are checked in one call, so the rules across controllers see the whole
    // register at once.
    std::vector<std::vector<TFinding>> findings = CheckRegisterDocuments(documents);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        rows[i].Findings = std::move(findings[i]);
        rows[i].Counts = CountFindings(rows[i].Findings);
    }
    return rows;
}
