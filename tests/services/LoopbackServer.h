#pragma once
// A one-port HTTP server on 127.0.0.1 for probe tests, with a fixed way of answering every
// connection. Stopping it (or destroying it) ends every connection at once.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace kora::test {

class LoopbackServer {
public:
    enum class Behaviour { Answer, Silent, Drip, Refuse };

    // Answer: sends `response` at once. Silent: reads the request and says nothing. Drip: sends
    // `response` one byte a second. Refuse: nothing listens on the port.
    LoopbackServer(Behaviour behaviour, std::string response = {})
        : behaviour_(behaviour), response_(std::move(response)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        if (behaviour_ == Behaviour::Refuse) {
            ::close(listener_);  // the port was ours a moment ago; now a connection is refused
            listener_ = -1;
            return;
        }
        ::listen(listener_, 8);
        thread_ = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() { Stop(); }

    std::string Address(const std::string& path = "/") const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    void Stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) ::close(listener_);
        listener_ = -1;
    }

private:
    void Serve() {
        std::vector<std::thread> connections;
        while (!stop_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            int c = ::accept(listener_, nullptr, nullptr);
            if (c < 0) continue;
            connections.emplace_back([this, c] { Handle(c); });
        }
        for (auto& t : connections) t.join();
    }
    bool Wait(double seconds) {
        auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until)
            if (stop_) return false;
            else std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return true;
    }
    void Handle(int c) {
        char buffer[4096];
        pollfd p{c, POLLIN, 0};
        if (::poll(&p, 1, 2000) > 0) (void)::recv(c, buffer, sizeof buffer, 0);
        switch (behaviour_) {
            case Behaviour::Answer: (void)::send(c, response_.data(), response_.size(), MSG_NOSIGNAL); break;
            case Behaviour::Silent: Wait(30); break;
            case Behaviour::Drip:
                for (char ch : response_)
                    if (::send(c, &ch, 1, MSG_NOSIGNAL) != 1 || !Wait(1)) break;
                break;
            case Behaviour::Refuse: break;
        }
        ::close(c);
    }

    Behaviour behaviour_;
    std::string response_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

inline std::string HttpResponse(int status, const std::string& extraHeaders = {}) {
    const std::string body = "ok";
    return "HTTP/1.1 " + std::to_string(status) + " Status\r\nContent-Length: " + std::to_string(body.size()) +
           "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

}  // namespace kora::test
