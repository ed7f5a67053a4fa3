/*
 * Performs one blocking GET through libcurl and reduces it to either a status or an error text.
 * Each call uses its own handle and its own Transfer, which the two callbacks reach through their
 * user pointers to count the body and watch for cancelling. In the browser build, Get returns an
 * error at once.
 */
#include "platform/services/HttpClient.h"

#ifndef __EMSCRIPTEN__
#include <curl/curl.h>
#endif

#include <mutex>

namespace kora {

#ifdef __EMSCRIPTEN__
// The page cannot block on a request: a blocking GET has no answer there (HttpRequest fetches).
HttpResult HttpClient::Get(const std::string&, long, const std::atomic<bool>*) {
    HttpResult result;
    result.error = "unavailable (the browser cannot wait for an answer)";
    return result;
}
#else
namespace {

// Lives on Get's stack, which is enough because the callbacks run only inside curl_easy_perform.
struct Transfer {
    const std::atomic<bool>* cancel = nullptr;
    long bodyBytes = 0;
};

size_t DiscardBody(char*, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    // The count runs over all chunks: 1048576 bytes in total still pass, one more ends the
    // transfer as a write error, so Get reports an error and leaves the status 0.
    t->bodyBytes += static_cast<long>(size * count);
    // Returning less than given aborts the transfer: a probe page never needs megabytes.
    return t->bodyBytes > HttpClient::kMaxBodyBytes ? 0 : size * count;
}

int Progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // Any non-zero return makes libcurl stop with CURLE_ABORTED_BY_CALLBACK, which Get turns into
    // "cancelled".
    return t->cancel && t->cancel->load() ? 1 : 0;
}

void InitOnce() {
    // Threads that arrive together wait here until the one initialisation has finished.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

HttpResult HttpClient::Get(const std::string& address, long timeoutMilliseconds, const std::atomic<bool>* cancel) {
    InitOnce();
    HttpResult result;
    CURL* curl = curl_easy_init();
    if (!curl) {
        result.error = "the HTTP client could not start";
        return result;
    }
    Transfer transfer{cancel, 0};
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Name resolution must not use alarm(): the game has other threads, and a signal would reach
    // one of them at random.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMilliseconds);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMilliseconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, DiscardBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // libcurl leaves progress callbacks off by default; without this line `cancel` would not be
    // noticed.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "KoraRC-probe/1");

    CURLcode code = curl_easy_perform(curl);
    // Means an answer arrived, not that the page was found: a 404 ends here too, with status 404
    // and an empty error.
    if (code == CURLE_OK) {
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        result.status = static_cast<int>(status);
        if (status == 0) result.error = "the answer was not HTTP";
    } else if (code == CURLE_ABORTED_BY_CALLBACK) {
        result.error = "cancelled";
    } else {
        // The buffer starts zeroed, so an empty one means libcurl gave no detail and the general
        // text for the code is used.
        result.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    }
    curl_easy_cleanup(curl);
    return result;
}
#endif

}  // namespace kora
