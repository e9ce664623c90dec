// One page fetch: an HTTP/1.0 GET over our asynchronous socket, gathering the response until the
// server closes, with a page limit, a time limit and a stop signal so a fetch always ends.
#pragma once

#include "async_socket.h"
#include "fetch_options.h"

#include <memory>
#include <string>
#include <string_view>

// The path with every byte that cannot stand in a request target (0x00-0x20, 0x7F, 0x80-0xFF) as %XX.
std::string requestTarget(std::string_view path);

// "GET " + path + " HTTP/1.0\r\nHost: " + host + "\r\n\r\n", with every byte of the path that cannot
// stand in a request target (0x00-0x20, 0x7F, 0x80-0xFF) written as %XX, so a parameter can never add
// a header line. The host is the one the lists checked, which never holds such bytes.
std::string httpRequestText(std::string_view host, std::string_view path);

enum class FetchEnd {
    Closed,         // the server closed (or reset) the connection: page() is the response
    PageFull,       // the first 65,536 bytes arrived; the rest was not read: page() is those bytes
    ConnectFailed,  // the connection failed after it was under way
    TimedOut,       // FetchOptions::timeLimit passed before the server closed
    Stopped,        // the gateway is shutting down
};

class FetchSocket final : private AsyncSocket {
public:
    FetchSocket(std::string_view path, const FetchOptions& options, const StopFlag* stop = nullptr);

    // Starts the connection to the host on the options' port; true while it is under way. The request
    // names this host on its Host line.
    bool open(const std::string& host);
    // Runs the event loop until the fetch has ended one way or another; closes the socket.
    FetchEnd waitUntilDone();

    const std::string& page() const { return page_; }
    const std::string& requestText() const { return requestText_; }

private:
    void OnConnect(int errorCode) override;
    void OnReceive(int errorCode) override;
    void OnClose(int errorCode) override;
    void finish(FetchEnd end);

    std::string path_;
    std::string requestText_;
    FetchOptions options_;
    const StopFlag* stop_;
    std::chrono::steady_clock::time_point deadline_{};
    std::string page_;
    std::unique_ptr<char[]> receiveBuffer_;
    FetchEnd end_ = FetchEnd::Closed;
};
