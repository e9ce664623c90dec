// SPDX-License-Identifier: GPL-3.0-or-later
// Our small asynchronous socket: a non-blocking TCP socket whose connect, receive and close events
// reach virtual handlers, in the order they occur, from a poll loop run on the calling thread.
#pragma once

#include "host_lookup.h"
#include "unique_fd.h"

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

class StopFlag;

class AsyncSocket {
public:
    AsyncSocket() = default;
    virtual ~AsyncSocket();
    AsyncSocket(const AsyncSocket&) = delete;
    AsyncSocket& operator=(const AsyncSocket&) = delete;

    // Starts connecting. True while the connection is under way (or made at once); false when no
    // socket can be made or the connect fails at once.
    bool connect(const HostAddress& host);

    // One non-blocking send; the count sent, or -1.
    std::ptrdiff_t send(std::string_view bytes);
    // One non-blocking receive; the count received, 0 or -1. A close or reset by the peer seen here
    // is reported through OnClose once the receive handler returns.
    std::ptrdiff_t receive(char* buffer, std::size_t size);
    void close();
    bool isOpen() const { return fd_.valid(); }

    enum class LoopEnd {
        Ended,     // a handler called endEventLoop, or the socket was closed
        TimedOut,  // the deadline passed first
        Stopped,   // the stop signal was raised first
    };
    // Waits for the socket's events and calls the handlers until one of them ends the loop. The
    // deadline is read afresh on every turn, so a handler may move it.
    LoopEnd runEventLoop(const std::chrono::steady_clock::time_point& deadline, const StopFlag* stop,
                         SteadyClock& clock = realClock());
    void endEventLoop() { loopEnded_ = true; }

protected:
    // errorCode is 0 on success, else the errno value of the failure.
    virtual void OnConnect(int errorCode) = 0;
    virtual void OnReceive(int errorCode) = 0;
    virtual void OnClose(int errorCode) = 0;

private:
    UniqueFd fd_;
    bool connecting_ = false;
    bool peerClosed_ = false;
    int closeError_ = 0;
    bool loopEnded_ = false;
};
