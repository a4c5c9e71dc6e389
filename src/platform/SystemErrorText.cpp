// The words for a failed file operation: Russian, with the system's own text
// after them in parentheses, as the network errors are given.
#include <cerrno>
#include <cstring>

#include "platform/Cp1251.h"
#include "platform/FileSystem.h"

namespace fs1251 {

namespace {
// Maps an errno value to its Russian phrase. Related codes share a phrase (EACCES with EPERM,
// EMFILE with ENFILE, EBUSY with ETXTBSY), and any code not listed gets the general file-system
// phrase.
std::string_view RussianText(int err) {
    switch (err) {
        case ENOENT:
            return "Нет такого файла или папки"_w;
        case EACCES:
        case EPERM:
            return "Нет доступа"_w;
        case EISDIR:
            return "Это папка, а не файл"_w;
        case ENOTDIR:
            return "Часть пути не является папкой"_w;
        case ENOSPC:
            return "Нет места на диске"_w;
        case EDQUOT:
            return "Превышена дисковая квота"_w;
        case EROFS:
            return "Диск доступен только для чтения"_w;
        case EEXIST:
            return "Файл уже существует"_w;
        case ENAMETOOLONG:
            return "Слишком длинное имя"_w;
        case ELOOP:
            return "Слишком много символических ссылок"_w;
        case EIO:
            return "Ошибка ввода-вывода"_w;
        case EMFILE:
        case ENFILE:
            return "Слишком много открытых файлов"_w;
        case EBUSY:
        case ETXTBSY:
            return "Файл занят"_w;
        case EFBIG:
            return "Файл слишком велик"_w;
        case EPIPE:
            return "Канал закрыт"_w;
        default:
            return "Ошибка файловой системы"_w;
    }
}
}  // namespace

// The Russian phrase comes first and strerror's text follows in parentheses, so a code that falls
// to the general phrase still carries its exact cause in the system's words.
std::string ErrorText(int err) { return std::string(RussianText(err)) + " (" + std::strerror(err) + ")"; }

}  // namespace fs1251
