#include "fetch_socket.h"

std::string requestTarget(std::string_view path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : path) {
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

bool FetchSocket::open(const std::string& host)
{
    requestText_ = httpRequestText(host, path_);
    deadline_ = std::chrono::steady_clock::now() + options_.timeLimit;
    return connect(host, options_.port);
}

FetchEnd FetchSocket::waitUntilDone()
{
    switch (runEventLoop(deadline_, stop_)) {
    case LoopEnd::Ended: break;
    case LoopEnd::TimedOut: end_ = FetchEnd::TimedOut; break;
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
    send(requestText_);  // a few hundred bytes at most: one send on a fresh socket takes them all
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

void FetchSocket::OnClose(int)
{
    finish(FetchEnd::Closed);
}

void FetchSocket::finish(FetchEnd end)
{
    end_ = end;
    endEventLoop();
    close();
}
