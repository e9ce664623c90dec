// SPDX-License-Identifier: GPL-3.0-or-later
#include "fetch_socket.h"

std::string requestTarget(std::string_view path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    // What follows a "#" names a part of the page, never anything the server is asked for.
    for (const char c : path.substr(0, path.find('#'))) {
        const auto b = static_cast<unsigned char>(c);
        if (b <= 0x20 || b >= 0x7F) {
            text += '%';
            text += kHex[b >> 4];
            text += kHex[b & 0x0F];
        } else {
            text += c;
        }
    }
    return text;
}

std::string httpRequestText(std::string_view host, std::string_view path)
{
    std::string text = "GET " + requestTarget(path);
    // A server with many sites on one address picks the page by this line, as the request named the host.
    text += " HTTP/1.0\r\nHost: ";
    text += host;
    text += "\r\n\r\n";
    return text;
}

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
    if (lookUpHost(host, options_.port, deadline_, stop_, address, options_.resolver, *options_.clock) != LookupEnd::Found)
        return false;
    if (addressAllowed && !addressAllowed(numericHostText(address))) {
        addressRefused_ = true;
        return false;
    }
    return connect(address);
}

FetchEnd FetchSocket::waitUntilDone()
{
    switch (runEventLoop(deadline_, stop_, *options_.clock)) {
    case LoopEnd::Ended: break;
    case LoopEnd::TimedOut: end_ = connected_ ? FetchEnd::TimedOut : FetchEnd::ConnectFailed; break;
    case LoopEnd::Stopped: end_ = FetchEnd::Stopped; break;
    }
    close();
    return end_;
}

void FetchSocket::OnConnect(int errorCode)
{
    if (errorCode != 0) {
        finish(FetchEnd::ConnectFailed);
        return;
    }
    connected_ = true;
    send(requestText_);  // a few hundred bytes at most: one send on a fresh socket takes them all
    deadline_ = options_.clock->now() + options_.timeLimit;
    page_.clear();
}

void FetchSocket::OnReceive(int)
{
    const auto count = receive(receiveBuffer_.get(), kPageBufferSize - page_.size());
    if (count > 0)
        page_.append(receiveBuffer_.get(), static_cast<std::size_t>(count));
    if (page_.size() == kPageBufferSize)
        finish(FetchEnd::PageFull);
}

void FetchSocket::OnClose(int errorCode)
{
    finish(errorCode == 0 ? FetchEnd::Closed : FetchEnd::Broken);
}

void FetchSocket::finish(FetchEnd end)
{
    end_ = end;
    endEventLoop();
    close();
}
