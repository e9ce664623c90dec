// SPDX-License-Identifier: GPL-3.0-or-later
#include "fetch_socket.h"

// Fetches one page by sending an HTTP/1.0 request and gathering the raw response, headers
// included, until the server closes or a limit ends it. plainFetch drives a FetchSocket: open must
// come first, since it sets the request text and the deadline, and waitUntilDone then runs the
// event loop. The socket callbacks leave their results in page_, connected_ and end_, and finish
// stores the outcome before it ends the loop.
std::string httpRequestText(std::string_view host, std::string_view path)
{
    std::string text = "GET " + requestTarget(path);
    // A server with many sites on one address picks the page by this line, as the request named the host.
    text += " HTTP/1.0\r\nHost: ";
    text += host;
    text += "\r\n\r\n";
    return text;
}

// The options are copied, but stop stays a bare pointer: it may be null, and otherwise must
// outlive the socket.
FetchSocket::FetchSocket(std::string_view path, const FetchOptions& options, const StopFlag* stop)
    : path_(path), options_(options), stop_(stop),
      receiveBuffer_(new char[kPageBufferSize])
{
    page_.reserve(kPageBufferSize);
}

bool FetchSocket::open(const std::string& host, const std::function<bool(const std::string& address)>& addressAllowed)
{
    requestText_ = httpRequestText(host, path_);
    // Until the request is sent, the connect limit runs; from then on, the fetch's own.
    deadline_ = options_.clock->now() + options_.connectLimit;
    HostAddress address;
    // The lookup and the connection share one deadline: with a limit of 20 seconds, a lookup of 15
    // leaves 5 to connect.
    if (lookUpHost(host, options_.port, deadline_, stop_, address, options_.resolver, *options_.clock) != LookupEnd::Found)
        return false;
    // The check sees the address found, and connect takes that same one, so no second lookup can
    // give a different address.
    if (addressAllowed && !addressAllowed(numericHostText(address))) {
        addressRefused_ = true;
        return false;
    }
    return connect(address);
}

FetchOutcome FetchSocket::waitUntilDone()
{
    switch (runEventLoop(deadline_, stop_, *options_.clock)) {
    case LoopEnd::Ended: break;
    // finish has not run in this case, so connected_ tells a response that took too long from a
    // connection never made.
    case LoopEnd::TimedOut: end_ = connected_ ? FetchOutcome::TimedOut : FetchOutcome::CantConnect; break;
    case LoopEnd::Stopped: end_ = FetchOutcome::Stopped; break;
    }
    close();
    return end_;
}

void FetchSocket::OnConnect(int errorCode)
{
    if (errorCode != 0) {
        finish(FetchOutcome::CantConnect);
        return;
    }
    connected_ = true;
    send(requestText_);  // a few hundred bytes at most: one send on a fresh socket takes them all
    deadline_ = options_.clock->now() + options_.timeLimit;
    page_.clear();
}

void FetchSocket::OnReceive(int)
{
    // Asking only for the room left keeps page_ within kPageBufferSize; a count of 0 or less adds
    // nothing.
    const auto count = receive(receiveBuffer_.get(), kPageBufferSize - page_.size());
    if (count > 0)
        page_.append(receiveBuffer_.get(), static_cast<std::size_t>(count));
    if (page_.size() == kPageBufferSize)
        finish(FetchOutcome::Cut);
}

void FetchSocket::OnClose(int errorCode)
{
    finish(errorCode == 0 ? FetchOutcome::Complete : FetchOutcome::Broken);
}

void FetchSocket::finish(FetchOutcome end)
{
    end_ = end;
    endEventLoop();
    close();
}

FetchResult plainFetch(const WebAddress& address, const FetchOptions& options, const StopFlag* stop,
                       const WebAddressCheck& addressCheck, const WebConnected& onConnected)
{
    FetchResult result;
    result.failedAt = address.host;
    FetchSocket socket(address.path, options, stop);
    std::optional<std::string> refusal;
    const auto addressAllowed = [&](const std::string& found) {
        // The reason is kept outside the lambda because open learns only yes or no; without a
        // check, every address is allowed.
        refusal = addressCheck ? addressCheck(found) : std::nullopt;
        return !refusal;
    };
    if (!socket.open(address.host, addressAllowed)) {
        result.outcome = socket.addressRefused() ? FetchOutcome::Refused : FetchOutcome::CantConnect;
        result.refusal = refusal.value_or(std::string{});
        return result;
    }
    result.connected = true;
    if (onConnected)
        onConnected();
    result.outcome = socket.waitUntilDone();
    result.page = socket.page();
    return result;
}
