// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/web_fetch.h"

#include "gateway/service/host_check_form.h"
#include "gateway/service/web_pin.h"
#include "gateway/service/web_transfer.h"

#include <curl/curl.h>

#include <algorithm>

#include <poll.h>

namespace {

using namespace web_transfer;

int portFor(const WebAddress& target, const FetchOptions& options)
{
    return target.scheme == WebScheme::Https ? options.httpsPort : options.port;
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
