// The words for a failed exchange, shared by every transfer path.
#include <curl/curl.h>

#include "platform/Cp1251.h"
#include "platform/HttpClient.h"

namespace {

// "host:port" of a URL; the port is the scheme's default when none is written.
std::string Address(const std::string& url) {
    std::size_t start = url.find("://");
    const std::string scheme = start == std::string::npos ? "http" : url.substr(0, start);
    start = start == std::string::npos ? 0 : start + 3;
    std::size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (std::size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
    if (authority.empty()) return authority;
    const std::size_t closing = authority.rfind(']');  // an IPv6 address holds colons of its own
    const std::size_t colon = authority.rfind(':');
    if (colon == std::string::npos || (closing != std::string::npos && colon < closing))
        authority += scheme == "https" ? ":443" : ":80";
    return authority;
}

}  // namespace

std::string NetworkErrorText(int curlCode, const std::string& url, const std::string& libraryText) {
    const std::string address = Address(url);
    std::string text;
    // A URL without a host (an empty controller address) is read by the library
    // as something else: "http:///configuration" asks for the host "configuration".
    if (address.empty()) curlCode = CURLE_URL_MALFORMAT;
    switch (curlCode) {
        case CURLE_UNSUPPORTED_PROTOCOL:
            // Also what an answer without an HTTP status line gives ("HTTP/0.9").
            if (url.rfind("http://", 0) == 0) {
                text = address + std::string(" ответил не по протоколу HTTP"_w);
                break;
            }
            [[fallthrough]];
        case CURLE_URL_MALFORMAT:
            text = std::string("Неверный адрес: "_w) + url;
            break;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            text = std::string("Не удалось найти узел "_w) + address + std::string(" (имя не распознано)"_w);
            break;
        case CURLE_COULDNT_CONNECT:
            text = std::string("Не удалось подключиться к "_w) + address +
                   std::string(": соединение отклонено или узел недоступен"_w);
            break;
        case CURLE_OPERATION_TIMEDOUT:
            text = std::string("Нет ответа от "_w) + address + std::string(" за отведённое время"_w);
            break;
        case CURLE_GOT_NOTHING:
            text = address + std::string(" закрыл соединение, ничего не ответив"_w);
            break;
        case CURLE_SEND_ERROR:
        case CURLE_RECV_ERROR:
        case CURLE_PARTIAL_FILE:
            text = std::string("Соединение с "_w) + address + std::string(" прервано"_w);
            break;
        case CURLE_WEIRD_SERVER_REPLY:
            text = address + std::string(" ответил не по протоколу HTTP"_w);
            break;
        case CURLE_ABORTED_BY_CALLBACK:
            text = std::string("Обмен с "_w) + address + std::string(" прерван пользователем"_w);
            break;
        case CURLE_FILESIZE_EXCEEDED:
            text = std::string("Слишком длинный ответ от "_w) + address;
            break;
        case CURLE_OUT_OF_MEMORY:
            text = std::string("Не хватило памяти для обмена с "_w) + address;
            break;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
            text = std::string("Не удалось установить защищённое соединение с "_w) + address;
            break;
        default:
            text = std::string("Ошибка обмена с "_w) + address;
            break;
    }
    // The library's own words follow for diagnosis; they are ASCII, so 1251 as they are.
    if (!libraryText.empty()) text += "\n(" + libraryText + ")";
    return text;
}
