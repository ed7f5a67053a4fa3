/*
 * Runs one GET in the background, to be polled with Done and collected with Wait. On desktop a
 * thread calls HttpClient::Get and Wait joins it; in the browser a fetch calls Answered later and
 * Wait never blocks. Both fill the shared State, writing the result first and `done` last, so
 * whoever sees `done` set can read the result.
 */
#include "platform/services/HttpRequest.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/fetch.h>

#include <cctype>
#include <cstring>
#else
#include <thread>
#endif

namespace kora {

struct HttpRequest::State {
    std::atomic<bool> done{false};
    std::atomic<bool> cancel{false};
    HttpResult result;  // written before `done`
#ifdef __EMSCRIPTEN__
    emscripten_fetch_t* fetch = nullptr;
    // A deliberate cycle while a fetch is running; Answered, or a failed start, breaks it so the
    // state can be freed.
    std::shared_ptr<State> self;  // keeps the state alive until the page answers
#else
    std::thread thread;
#endif
};

#ifdef __EMSCRIPTEN__
namespace {
// The page's fetch would also take relative, data: and blob: addresses (and answer them with a
// 200): only absolute http and https ones go out.
bool IsHttp(const std::string& address) {
    auto starts = [&](const char* scheme) {
        const size_t n = std::char_traits<char>::length(scheme);
        if (address.size() < n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(address[i])) != scheme[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}


void Answered(emscripten_fetch_t* fetch) {
    auto* state = static_cast<HttpRequest::State*>(fetch->userData);
    // Taking over `self` ends the cycle yet keeps the state alive to the end of this function,
    // even if the HttpRequest is already gone.
    std::shared_ptr<HttpRequest::State> keep = std::move(state->self);
    if (!state->cancel) {
        state->result.status = fetch->status;
        if (fetch->status == 0) state->result.error = "unavailable (the browser gave no readable answer)";
    }
    state->fetch = nullptr;
    state->done = true;
    emscripten_fetch_close(fetch);
}
}  // namespace

HttpRequest::HttpRequest(const std::string& address, long timeoutMilliseconds) : state_(std::make_shared<State>()) {
    if (!IsHttp(address)) {
        state_->result.error = "only http and https addresses are fetched";
        state_->done = true;
        return;
    }
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    // Zero would mean no time limit to the browser, so zero and negative values become 1
    // millisecond.
    attr.timeoutMSecs = static_cast<unsigned long>(timeoutMilliseconds > 0 ? timeoutMilliseconds : 1);
    attr.userData = state_.get();
    attr.onsuccess = Answered;
    attr.onerror = Answered;
    // Set before the fetch starts, because Answered relies on it whenever it runs.
    state_->self = state_;
    state_->fetch = emscripten_fetch(&attr, address.c_str());
    // If `done` is already set, Answered has run and its result must not be overwritten.
    if (!state_->fetch && !state_->done) {
        state_->self.reset();
        state_->result.error = "unavailable (the browser would not start the request)";
        state_->done = true;
    }
}

HttpRequest::~HttpRequest() {
    state_->cancel = true;  // the answer, if it comes, finds the state kept alive by `self` and drops it
}

HttpResult HttpRequest::Wait() {
    if (!state_->done) {
        HttpResult r;
        r.error = "unavailable (still waiting for the browser)";
        return r;
    }
    return state_->result;
}
#else
HttpRequest::HttpRequest(const std::string& address, long timeoutMilliseconds) : state_(std::make_shared<State>()) {
    State* s = state_.get();
    // The address is copied, as the caller's string may be gone before the thread reads it. The
    // bare pointer stays valid because the destructor joins the thread before releasing the state.
    s->thread = std::thread([s, address, timeoutMilliseconds] {
        s->result = HttpClient::Get(address, timeoutMilliseconds, &s->cancel);
        s->done = true;
    });
}

HttpRequest::~HttpRequest() {
    // Set before the join, so that the destructor waits only until the transfer notices it, not
    // for the full time-out.
    state_->cancel = true;
    if (state_->thread.joinable()) state_->thread.join();
}

HttpResult HttpRequest::Wait() {
    // A second call finds nothing to join and returns the same result.
    if (state_->thread.joinable()) state_->thread.join();
    return state_->result;
}
#endif

bool HttpRequest::Done() const { return state_->done; }

}  // namespace kora
