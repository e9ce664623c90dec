// SPDX-License-Identifier: GPL-3.0-or-later
// One page fetch: an HTTP/1.0 GET over our asynchronous socket, gathering the response until the
// server closes, with a page limit, a time limit and a stop signal so a fetch always ends.
#pragma once

#include "async_socket.h"
#include "fetch_options.h"
#include "fetch_result.h"
#include "web_address.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

// "GET " + path + " HTTP/1.0\r\nHost: " + host + "\r\n\r\n", the path as requestTarget writes it, so
// a parameter can never add a header line. The host is the one the lists checked, which never holds such bytes.
std::string httpRequestText(std::string_view host, std::string_view path);

class FetchSocket final : private AsyncSocket {
public:
    FetchSocket(std::string_view path, const FetchOptions& options, const StopFlag* stop = nullptr);

    // Looks the host up and starts the connection to it on the options' port, within the connect
    // limit; true while it is under way. False when the name does not resolve in time, or when
    // `addressAllowed` (when given) refuses the address found (numericHostText), which is then the
    // one connected to; addressRefused() tells which. The request names this host on its Host line.
    bool open(const std::string& host, const std::function<bool(const std::string& address)>& addressAllowed = {});
    bool addressRefused() const { return addressRefused_; }
    // Runs the event loop until the fetch has ended one way or another; closes the socket. Complete
    // (the server closed), Broken (reset before the close), Cut (the first kPageBufferSize bytes
    // arrived, the rest unread): page() is what came. CantConnect (the connection failed or was not
    // made within the connect limit), TimedOut (the time limit passed between the request sent and
    // the close) or Stopped.
    FetchOutcome waitUntilDone();

    const std::string& page() const { return page_; }
    const std::string& requestText() const { return requestText_; }

private:
    void OnConnect(int errorCode) override;
    void OnReceive(int errorCode) override;
    void OnClose(int errorCode) override;
    void finish(FetchOutcome end);

    std::string path_;
    std::string requestText_;
    FetchOptions options_;
    const StopFlag* stop_;
    std::chrono::steady_clock::time_point deadline_{};
    bool connected_ = false;
    bool addressRefused_ = false;
    std::string page_;
    std::unique_ptr<char[]> receiveBuffer_;
    FetchOutcome end_ = FetchOutcome::Complete;
};

// The address fetched on the socket, as the gateway's plain fetch does it: `onConnected` runs once
// the connection is begun, before its end is known. A lookup that fails, or an address
// `addressCheck` refuses, ends it before that (CantConnect or Refused, nothing connected).
FetchResult plainFetch(const WebAddress& address, const FetchOptions& options, const StopFlag* stop,
                       const WebAddressCheck& addressCheck, const WebConnected& onConnected);
