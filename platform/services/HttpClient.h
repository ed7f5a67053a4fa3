#pragma once
// One plain HTTP(S) GET with a hard time-out, for the connectivity probe. Only http:// and https://
// are fetched and redirects are not followed (a redirect is an answer in its own right: its status
// is returned), so a probe address can never lead the client to a file or another scheme. The body
// is read and thrown away, at most kMaxBodyBytes of it.
//
// Blocking; safe to call from any thread (the library is initialised once, thread-safely), and
// it installs no signal handlers, so it can run beside the game's threads.

#include <atomic>
#include <string>

namespace kora {

struct HttpResult {
    int status = 0;     // the HTTP status code; 0 when no HTTP answer arrived
    std::string error;  // why no answer arrived (empty when status is set)
};

class HttpClient {
public:
    static constexpr long kMaxBodyBytes = 1 << 20;

    // GET `address`, giving up after `timeoutMilliseconds` in all (connecting and reading). A set
    // `cancel` ends the request early (seen within about a second), with error "cancelled".
    static HttpResult Get(const std::string& address, long timeoutMilliseconds,
                          const std::atomic<bool>* cancel = nullptr);
};

}  // namespace kora
