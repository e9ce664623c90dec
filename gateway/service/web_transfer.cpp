// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/web_transfer.h"

#include "common/ascii_case.h"
#include "common/fd_wait.h"
#include "gateway/service/web_reply.h"

#include <algorithm>
#include <chrono>
#include <string_view>

namespace web_transfer {

void initialiseCurlOnce()
{
    struct Global {
        Global() { curl_global_init(CURL_GLOBAL_DEFAULT); }
        ~Global() { curl_global_cleanup(); }
    };
    static const Global global;  // a function-local static: thread-safe on the first fetch
}

void requestGoesOut(Transfer& transfer)
{
    transfer.requestOut = true;
    if (!transfer.result.connected) {
        transfer.result.connected = true;
        if (transfer.onConnected)
            transfer.onConnected();
    }
    if (!transfer.deadline)
        transfer.deadline = transfer.options.clock->now() + transfer.options.timeLimit;
}

namespace {

int onPrerequest(void* user, char*, char*, int, int)
{
    requestGoesOut(*static_cast<Transfer*>(user));
    return CURL_PREREQFUNC_OK;
}

// The plain 1.0 fetch tells the station as soon as the connection is begun, before its end is known,
// so a refused connection is told after the OK line; the request waits for the connection.
void announceBegun(Transfer& transfer)
{
    if (transfer.result.connected || !transfer.socketMade)
        return;
    transfer.result.connected = true;
    if (transfer.onConnected)
        transfer.onConnected();
}

std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// True when the header line names the field (letter case ignored); `value` is then its trimmed value.
bool headerField(std::string_view line, std::string_view name, std::string& value)
{
    if (line.size() <= name.size() || line[name.size()] != ':' || !asciiEqualsNoCase(line.substr(0, name.size()), name))
        return false;
    value = trimmed(line.substr(name.size() + 1));
    return true;
}

constexpr std::chrono::milliseconds kCurlTurn{1000};

}  // namespace

// Called between the socket's making and its connect: the plain 1.0 fetch's OK line is due once
// the connect is under way, so the drive loop sends it after this turn if the transfer still runs.
int onSocketMade(void* user, curl_socket_t, curlsocktype)
{
    static_cast<Transfer*>(user)->socketMade = true;
    return CURL_SOCKOPT_OK;
}

std::size_t onBody(char* data, std::size_t, std::size_t size, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    std::string& page = transfer.result.page;
    const std::size_t room = kPageBufferSize - std::min(page.size(), kPageBufferSize);
    page.append(data, std::min(room, size));
    if (page.size() < kPageBufferSize)
        return size;
    transfer.capped = true;
    return 0;  // ends the transfer: nothing more is read or inflated
}

std::size_t onHeader(char* data, std::size_t, std::size_t size, void* user)
{
    auto& transfer = *static_cast<Transfer*>(user);
    auto& result = transfer.result;
    const std::string_view line(data, size);
    if (line.starts_with("HTTP/")) {  // a new response: an interim one or the one after a redirect
        const auto code = line.find(' ');
        result.status = 0;
        result.reason.clear();
        result.contentType.clear();
        transfer.location.clear();
        if (code != std::string_view::npos && line.size() >= code + 4) {
            for (const char c : line.substr(code + 1, 3))
                result.status = c >= '0' && c <= '9' ? result.status * 10 + (c - '0') : -1000;
            result.status = std::max(result.status, 0);
            result.reason = trimmed(line.substr(code + 4));
        }
        if (result.reason.empty())
            result.reason = standardReason(result.status);
        return size;
    }
    if (!headerField(line, "content-type", result.contentType))
        headerField(line, "location", transfer.location);
    return size;
}

void setCommon(CURL* easy, const WebAddress& target, const FetchOptions& options, Transfer& transfer,
               PinnedConnection& pin)
{
    usePinnedConnection(easy, pin, options);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, onPrerequest);
    curl_easy_setopt(easy, CURLOPT_PREREQDATA, &transfer);
    if (target.scheme == WebScheme::Https && !options.caFile.empty()) {
        // CAINFO alone would replace the system store: keep the store's folder beside the file.
        curl_easy_setopt(easy, CURLOPT_CAINFO, options.caFile.c_str());
        if (const char* folder = curl_version_info(CURLVERSION_NOW)->capath)
            curl_easy_setopt(easy, CURLOPT_CAPATH, folder);
    }
}

FetchOutcome connectFailure(CURLcode code)
{
    switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return FetchOutcome::CantVerify;
    default:
        return FetchOutcome::CantConnect;
    }
}

FetchOutcome socketReady(int fd, short events, const StopFlag* stop, const Transfer& transfer)
{
    switch (waitForFd(fd, events, transfer.deadline, stop ? stop->fd() : -1, *transfer.options.clock)) {
    case WaitEnd::Ready:
        return FetchOutcome::Complete;
    case WaitEnd::TimedOut:
        return FetchOutcome::TimedOut;
    case WaitEnd::Stopped:
        return FetchOutcome::Stopped;
    }
    return FetchOutcome::Stopped;
}

Driven drive(CURLM* multi, const StopFlag* stop, Transfer& transfer, CURLcode& code)
{
    for (;;) {
        int running = 0;
        curl_multi_perform(multi, &running);
        // A connect that failed at once ended the transfer in this turn: it never began, no OK line.
        if (running > 0)
            announceBegun(transfer);
        int queued = 0;
        while (const CURLMsg* message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                code = message->data.result;
                return Driven::Done;
            }
        }
        if (stop && stop->raised())
            return Driven::Stopped;
        const Deadline end(transfer.deadline);
        const auto now = transfer.options.clock->now();
        if (end.passed(now))
            return Driven::TimedOut;
        // libcurl's own timers want a turn at least once a second.
        const int timeoutMs = end.has() ? end.pollTimeout(now, kCurlTurn) : static_cast<int>(kCurlTurn.count());
        curl_waitfd stopFd{stop ? stop->fd() : -1, CURL_WAIT_POLLIN, 0};
        curl_multi_poll(multi, stop ? &stopFd : nullptr, stop ? 1u : 0u, timeoutMs, nullptr);
    }
}

}  // namespace web_transfer
