// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/web_fetch.h"

#include "common/ascii_case.h"
#include "common/fd_wait.h"
#include "gateway/service/host_check_form.h"
#include "gateway/service/web_pin.h"
#include "gateway/service/web_reply.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>

#include <poll.h>

namespace {

void initialiseCurlOnce()
{
    struct Global {
        Global() { curl_global_init(CURL_GLOBAL_DEFAULT); }
        ~Global() { curl_global_cleanup(); }
    };
    static const Global global;  // a function-local static: thread-safe on the first fetch
}

struct EasyFree {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiFree {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct ListFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using Easy = std::unique_ptr<CURL, EasyFree>;
using Multi = std::unique_ptr<CURLM, MultiFree>;
using List = std::unique_ptr<curl_slist, ListFree>;

// An easy handle inside a multi handle for as long as this lives. A connect-only handle must stay
// inside until its last send and receive: out of the multi handle its connection cannot be found.
class Attached {
public:
    Attached(CURLM* multi, CURL* easy) : multi_(multi), easy_(easy) { curl_multi_add_handle(multi_, easy_); }
    ~Attached() { curl_multi_remove_handle(multi_, easy_); }
    Attached(const Attached&) = delete;
    Attached& operator=(const Attached&) = delete;

private:
    CURLM* multi_;
    CURL* easy_;
};

// What one connection's callbacks share with the loop that drives it.
struct Transfer {
    const FetchOptions& options;
    const WebConnected& onConnected;
    const WebAddressCheck& addressCheck;
    FetchResult& result;
    std::optional<SteadyTime> deadline{};         // set once the first request goes out
    bool socketMade = false;                      // the plain 1.0 connection is begun
    bool requestOut = false;                      // this connection got as far as its request
    bool capped = false;
    std::string location{};                       // the last response's Location value, as sent
};

// The connection is made (TLS included); the request goes next. The OK line goes out here, and the time
// limit starts after it, so the OK line's pause never counts against the server.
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

int onPrerequest(void* user, char*, char*, int, int)
{
    requestGoesOut(*static_cast<Transfer*>(user));
    return CURL_PREREQFUNC_OK;
}

// Called between the socket's making and its connect: the plain 1.0 fetch's OK line is due once
// the connect is under way, so the drive loop sends it after this turn if the transfer still runs.
int onSocketMade(void* user, curl_socket_t, curlsocktype)
{
    static_cast<Transfer*>(user)->socketMade = true;
    return CURL_SOCKOPT_OK;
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

int portFor(const WebAddress& target, const FetchOptions& options)
{
    return target.scheme == WebScheme::Https ? options.httpsPort : options.port;
}

// Options every connection has, in both modes.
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

// A failure before the request went out: the certificate, or no connection at all.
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

// Waits for fd until the deadline or the stop; Complete means ready.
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

enum class Driven { Done, Stopped, TimedOut };

constexpr std::chrono::milliseconds kCurlTurn{1000};

// Runs one transfer to its end, waking at once on the stop and ending at the deadline once it is set.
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

// `1.0`: today's HTTP/1.0 request on a connection libcurl makes (TLS too), read raw to the close.
void fetchRaw(const WebAddress& target, const FetchOptions& options, const StopFlag* stop, Transfer& transfer)
{
    FetchResult& result = transfer.result;
    PinnedConnection pin;
    if (!pinConnection(target, portFor(target, options), false, options, stop, transfer.addressCheck, pin, result))
        return;
    const Easy easy(curl_easy_init());
    const Multi multi(curl_multi_init());
    setCommon(easy.get(), target, options, transfer, pin);
    curl_easy_setopt(easy.get(), CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(easy.get(), CURLOPT_NOPROXY, "*");  // the raw request names no absolute address
    if (target.scheme == WebScheme::Http) {
        // With TLS the OK line waits for the handshake, as in the today mode.
        curl_easy_setopt(easy.get(), CURLOPT_SOCKOPTFUNCTION, onSocketMade);
        curl_easy_setopt(easy.get(), CURLOPT_SOCKOPTDATA, &transfer);
    }
    const Attached attached(multi.get(), easy.get());
    CURLcode code = CURLE_OK;
    const Driven driven = drive(multi.get(), stop, transfer, code);
    if (driven == Driven::Stopped) {
        result.outcome = FetchOutcome::Stopped;
        return;
    }
    if (code != CURLE_OK) {
        result.outcome = connectFailure(code);
        result.failedAt = target.host;
        return;
    }
    requestGoesOut(transfer);
    curl_socket_t socket = CURL_SOCKET_BAD;
    curl_easy_getinfo(easy.get(), CURLINFO_ACTIVESOCKET, &socket);

    const std::string request = httpRequestText(target.host, target.path);
    for (std::size_t sent = 0; sent < request.size();) {
        std::size_t count = 0;
        const CURLcode sending = curl_easy_send(easy.get(), request.data() + sent, request.size() - sent, &count);
        sent += count;
        if (sending == CURLE_AGAIN) {
            result.outcome = socketReady(socket, POLLOUT, stop, transfer);
            if (result.outcome != FetchOutcome::Complete)
                return;
        } else if (sending != CURLE_OK) {
            result.outcome = FetchOutcome::Broken;
            return;
        }
    }

    std::string& page = result.page;
    char buffer[16'384];
    for (;;) {
        if (page.size() >= kPageBufferSize) {
            result.outcome = FetchOutcome::Cut;
            return;
        }
        std::size_t count = 0;
        const CURLcode receiving =
            curl_easy_recv(easy.get(), buffer, std::min(sizeof buffer, kPageBufferSize - page.size()), &count);
        if (receiving == CURLE_OK && count == 0) {
            result.outcome = FetchOutcome::Complete;
            return;
        }
        if (receiving == CURLE_OK) {
            page.append(buffer, count);
        } else if (receiving == CURLE_AGAIN) {
            // Only once the TLS layer has nothing buffered does waiting on the socket tell the truth.
            result.outcome = socketReady(socket, POLLIN, stop, transfer);
            if (result.outcome != FetchOutcome::Complete)
                return;
        } else {
            result.outcome = FetchOutcome::Broken;
            return;
        }
    }
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// `today`: one HTTP/1.1 request; a redirect's Location stays in transfer.location.
void fetchOnce(const WebAddress& target, const FetchOptions& options, const StopFlag* stop, Transfer& transfer)
{
    FetchResult& result = transfer.result;
    result.page.clear();
    result.status = 0;
    result.reason.clear();
    result.contentType.clear();
    transfer.requestOut = false;
    transfer.capped = false;
    transfer.location.clear();

    PinnedConnection pin;
    if (!pinConnection(target, portFor(target, options), true, options, stop, transfer.addressCheck, pin, result))
        return;
    const Easy easy(curl_easy_init());
    const Multi multi(curl_multi_init());
    const std::string host = "Host: " + target.host;
    const List headers(curl_slist_append(nullptr, host.c_str()));
    setCommon(easy.get(), target, options, transfer, pin);
    curl_easy_setopt(easy.get(), CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(easy.get(), CURLOPT_ACCEPT_ENCODING, "gzip, deflate");
    curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(easy.get(), CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy.get(), CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy.get(), CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy.get(), CURLOPT_HEADERDATA, &transfer);
    const Attached attached(multi.get(), easy.get());
    CURLcode code = CURLE_OK;
    const Driven driven = drive(multi.get(), stop, transfer, code);

    if (driven == Driven::Stopped) {
        result.outcome = FetchOutcome::Stopped;
    } else if (driven == Driven::TimedOut) {
        result.outcome = FetchOutcome::TimedOut;
    } else if (code == CURLE_OK) {
        result.outcome = FetchOutcome::Complete;
    } else if (transfer.capped) {
        result.outcome = FetchOutcome::Cut;
    } else if (!transfer.requestOut) {
        result.outcome = connectFailure(code);
        result.failedAt = target.host;
    } else {
        result.outcome = FetchOutcome::Broken;
    }
}

// A Location value as a target, a relative one taken against the address as the request wrote it
// (no port: the ports are ours, not the address's); nullopt for a scheme other than http and https,
// or an address that does not parse (not followed). `port` gets a port the address names, and
// `elsewhere` the address of another scheme ("ftp://HOST/PATH").
std::optional<WebAddress> redirectTarget(const WebAddress& from, const std::string& location, std::string& port,
                                         std::string& elsewhere)
{
    const std::string base = std::string(schemeName(from.scheme)) + "://" + from.host + requestTarget(from.path);
    const std::optional<ParsedUrl> url = resolvedUrl(base, location);
    if (!url)
        return std::nullopt;
    if (url->scheme != "http" && url->scheme != "https") {
        elsewhere = url->scheme + "://" + url->host + url->path;
        return std::nullopt;
    }
    WebAddress target{url->scheme == "https" ? WebScheme::Https : WebScheme::Http, url->host, url->path};
    if (target.path.empty())
        target.path = "/";
    port = url->port;
    return target;
}

}  // namespace

std::string httpRequestText(std::string_view host, std::string_view path)
{
    std::string text = "GET " + requestTarget(path);
    // A server with many sites on one address picks the page by this line, as the request named the host.
    text += " HTTP/1.0\r\nHost: ";
    text += host;
    text += "\r\n\r\n";
    return text;
}

FetchResult webFetch(const WebAddress& target, WebMode mode, const FetchOptions& options, const StopFlag* stop,
                   const WebHostCheck& hostCheck, const WebConnected& onConnected, const WebAddressCheck& addressCheck)
{
    initialiseCurlOnce();
    FetchResult result;
    Transfer transfer{options, onConnected, addressCheck, result};
    if (mode == WebMode::Http10) {
        fetchRaw(target, options, stop, transfer);
        return result;
    }

    constexpr std::size_t kMostRedirects = 5;
    WebAddress current = target;
    for (;;) {
        fetchOnce(current, options, stop, transfer);
        if (result.outcome != FetchOutcome::Complete || !isRedirect(result.status) || transfer.location.empty())
            return result;
        std::string port;
        std::string elsewhere;
        std::optional<WebAddress> next = redirectTarget(current, transfer.location, port, elsewhere);
        if (!next && !elsewhere.empty()) {
            result.outcome = FetchOutcome::NotFollowed;
            result.notFollowed = std::move(elsewhere);
            return result;
        }
        if (!next)
            return result;  // a Location that does not parse: the redirect's own page is the answer
        if (result.redirects.size() == kMostRedirects) {
            result.outcome = FetchOutcome::TooManyRedirects;
            return result;
        }
        if (hostCheck) {
            if (std::optional<std::string> refusal = hostCheck(next->host)) {
                result.outcome = FetchOutcome::Refused;
                result.refusal = std::move(*refusal);
                return result;
            }
        }
        // What the check passed has an ASCII form: the name the next connection and its Host line use.
        const std::optional<std::string> ascii = asciiHost(next->host);
        if (!ascii || (!port.empty() && port != std::to_string(defaultPortOf(next->scheme)))) {
            result.outcome = FetchOutcome::CantConnect;
            result.failedAt = next->host + (port.empty() ? "" : ":" + port);
            return result;
        }
        next->host = *ascii;
        result.redirects.push_back({*next, result.status});
        current = *next;
    }
}
