// The words for a failed exchange, shared by every transfer path.
#include "platform/HttpClient.h"

std::string NetworkErrorText(int curlCode, const std::string& url, const std::string& libraryText) {
    return libraryText;
}
