// SPDX-License-Identifier: GPL-3.0-or-later
// A loopback HTTP server for tests: listens on 127.0.0.1 on a free port and answers each connection,
// one after another on its own thread, with a scripted behaviour; it records the requests it got.
#pragma once

#include "testing/loopback_port.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

struct HttpTestScript {
    enum class Behaviour {
        Respond,           // send the response, then close
        NeverClose,        // send the response, then hold the connection until the client closes it
        Trickle,           // send the response in pieces of pieceSize bytes, pieceInterval apart, then close
        ResetMidResponse,  // send the first half of the response, then reset the connection
    };
    Behaviour behaviour = Behaviour::Respond;
    std::string response;
    std::size_t pieceSize = 1;
    std::chrono::milliseconds pieceInterval{1};
    bool holdUntilReleased = false;  // after reading a request, answer only once release() is called
};

// A response with a status line, one header and the body, as a plain web server sends it.
inline std::string httpTestResponse(const std::string& body, const std::string& status = "200 OK")
{
    return "HTTP/1.0 " + status + "\r\nContent-Type: text/html\r\n\r\n" + body;
}

class HttpTestServer {
public:
    explicit HttpTestServer(HttpTestScript script = {}) : script_(std::move(script))
    {
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        thread_ = std::thread([this] { serve(); });
    }

    ~HttpTestServer()
    {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
        thread_.join();
        ::close(wake_);
    }

    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    int port() const { return listener_.port(); }

    // For the connections accepted from now on.
    void setScript(HttpTestScript script)
    {
        std::lock_guard lock(mutex_);
        script_ = std::move(script);
    }

    // Lets every held response go, now and later.
    void release()
    {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

    // The bytes each connection sent, up to and including the empty line that ends a request.
    std::vector<std::string> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
    }

private:
    void serve()
    {
        for (;;) {
            pollfd fds[2] = {{listener_.fd(), POLLIN, 0}, {wake_, POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0)
                continue;
            if (fds[1].revents)
                return;
            const int connection = ::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            HttpTestScript script;
            {
                std::lock_guard lock(mutex_);
                script = script_;
            }
            answer(connection, script);
        }
    }

    // Waits for the connection to become readable; false when the server is stopping or time runs out.
    bool waitReadable(int connection, int timeoutMs) const
    {
        pollfd fds[2] = {{connection, POLLIN, 0}, {wake_, POLLIN, 0}};
        return ::poll(fds, 2, timeoutMs) > 0 && !fds[1].revents && fds[0].revents;
    }

    bool sendAll(int connection, const char* data, std::size_t size) const
    {
        while (size > 0) {
            const auto sent = ::send(connection, data, size, MSG_NOSIGNAL);
            if (sent <= 0)
                return false;
            data += sent;
            size -= static_cast<std::size_t>(sent);
        }
        return true;
    }

    void answer(int connection, const HttpTestScript& script)
    {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65'536 &&
               waitReadable(connection, 10'000)) {
            const auto got = ::recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        {
            std::unique_lock lock(mutex_);
            requests_.push_back(request);
            changed_.notify_all();
            if (script.holdUntilReleased)
                changed_.wait(lock, [&] { return released_ || stopping_; });
        }

        const std::string& response = script.response;
        switch (script.behaviour) {
        case HttpTestScript::Behaviour::Respond:
            sendAll(connection, response.data(), response.size());
            break;
        case HttpTestScript::Behaviour::NeverClose:
            sendAll(connection, response.data(), response.size());
            while (waitReadable(connection, -1) && ::recv(connection, buffer, sizeof buffer, 0) > 0) {
            }
            break;
        case HttpTestScript::Behaviour::Trickle:
            for (std::size_t at = 0; at < response.size(); at += script.pieceSize) {
                const std::size_t piece = std::min(script.pieceSize, response.size() - at);
                if (!sendAll(connection, response.data() + at, piece))
                    break;
                std::unique_lock lock(mutex_);
                if (changed_.wait_for(lock, script.pieceInterval, [&] { return stopping_; }))
                    break;
            }
            break;
        case HttpTestScript::Behaviour::ResetMidResponse: {
            sendAll(connection, response.data(), response.size() / 2);
            const linger reset{1, 0};
            ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            break;
        }
        }
        ::close(connection);
    }

    LoopbackPort listener_{8, true};
    int wake_ = -1;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    HttpTestScript script_;
    std::vector<std::string> requests_;
    bool released_ = false;
    bool stopping_ = false;
    std::thread thread_;
};
