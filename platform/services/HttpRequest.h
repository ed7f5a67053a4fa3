#pragma once
// One HTTP GET under way, for a caller that must not wait for it (the connectivity probe). On
// desktop a thread of its own runs HttpClient::Get; in the browser the page's fetch runs it and
// answers between frames. The same rules hold: http and https only, a time-out in all, the status
// as it came. In the browser a cross-site address the site does not open to pages (CORS) has no
// readable answer: status 0, reported as unavailable.
//
//   HttpRequest probe("http://www.example.com/", 5000);
//   ... each frame: if (probe.Done()) ok = probe.Wait().status == 200;

#include <atomic>
#include <memory>
#include <string>

#include "platform/services/HttpClient.h"

namespace kora {

class HttpRequest {
public:
    HttpRequest(const std::string& address, long timeoutMilliseconds);
    // Cancels a request still out (a quitting game does not wait out the time-out).
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    bool Done() const;
    // The answer, waiting for it first where a wait is possible (desktop). The page cannot wait on
    // its main thread: a request not done yet there answers "unavailable" and is given up.
    HttpResult Wait();

    struct State;  // shared with the thread or the page's callbacks

private:
    std::shared_ptr<State> state_;
};

}  // namespace kora
