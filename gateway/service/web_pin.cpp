// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/web_pin.h"

#include "gateway/service/fetch_url.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <netinet/in.h>
#include <sys/socket.h>

namespace {

// The proxy variables the library reads for the scheme (it reads "http_proxy" in lower case only).
bool proxyVariableSet(WebScheme scheme)
{
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value && *value;
    };
    return (scheme == WebScheme::Http ? set("http_proxy") : set("https_proxy") || set("HTTPS_PROXY")) ||
           set("all_proxy") || set("ALL_PROXY");
}

bool sameAddress(const HostAddress& pinned, const sockaddr* address)
{
    if (address->sa_family != pinned.address.ss_family)
        return false;
    if (address->sa_family == AF_INET) {
        sockaddr_in a{}, b{};
        std::memcpy(&a, address, sizeof a);
        std::memcpy(&b, &pinned.address, sizeof b);
        return a.sin_port == b.sin_port && a.sin_addr.s_addr == b.sin_addr.s_addr;
    }
    if (address->sa_family == AF_INET6) {
        sockaddr_in6 a{}, b{};
        std::memcpy(&a, address, sizeof a);
        std::memcpy(&b, &pinned.address, sizeof b);
        return a.sin6_port == b.sin6_port && std::memcmp(&a.sin6_addr, &b.sin6_addr, sizeof a.sin6_addr) == 0;
    }
    return false;
}

// The library opens a socket only for the address the check saw; any other (its own lookup of a
// name that now gives another answer) gets none, and the fetch cannot connect.
curl_socket_t openPinnedSocket(void* user, curlsocktype, curl_sockaddr* address)
{
    if (!sameAddress(*static_cast<const HostAddress*>(user), &address->addr))
        return CURL_SOCKET_BAD;
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

void cannotConnect(const WebAddress& target, FetchResult& result)
{
    result.outcome = FetchOutcome::CantConnect;
    result.failedAt = target.host;
}

}  // namespace

bool pinConnection(const WebAddress& target, int port, bool mayUseProxy, const FetchOptions& options,
                   const StopFlag* stop, const WebAddressCheck& addressCheck, PinnedConnection& pin,
                   FetchResult& result)
{
    pin.start = options.clock->now();
    const std::optional<std::string> url = fetchUrl(target, port);
    const std::optional<std::string> host = connectHost(target.host);
    if (!url || !host) {
        cannotConnect(target, result);
        return false;
    }
    pin.url = *url;
    if (mayUseProxy && proxyVariableSet(target.scheme)) {
        pin.proxied = true;
        return true;
    }
    switch (lookUpHost(*host, port, pin.start + options.connectLimit, stop, pin.address, options.resolver,
                       *options.clock)) {
    case LookupEnd::Found:
        break;
    case LookupEnd::Stopped:
        result.outcome = FetchOutcome::Stopped;
        return false;
    case LookupEnd::NotFound:
    case LookupEnd::TimedOut:
        cannotConnect(target, result);
        return false;
    }
    const std::string address = numericHostText(pin.address);
    if (addressCheck) {
        if (std::optional<std::string> refusal = addressCheck(address)) {
            result.outcome = FetchOutcome::Refused;
            result.refusal = std::move(*refusal);
            return false;
        }
    }
    // A number is connected to as it stands; a name the library would look up gets the address.
    if (!host->starts_with('[') && *host != address) {
        const bool v6 = pin.address.address.ss_family == AF_INET6;
        const std::string entry = *host + ":" + std::to_string(port) + ":" + (v6 ? "[" + address + "]" : address);
        pin.resolve.reset(curl_slist_append(nullptr, entry.c_str()));
    }
    return true;
}

void usePinnedConnection(CURL* easy, PinnedConnection& pin, const FetchOptions& options)
{
    curl_easy_setopt(easy, CURLOPT_URL, pin.url.c_str());
    if (pin.proxied) {
        curl_easy_setopt(easy, CURLOPT_NOPROXY, "");  // no host goes round the proxy unlooked-at
    } else {
        curl_easy_setopt(easy, CURLOPT_RESOLVE, pin.resolve.get());
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, openPinnedSocket);
        curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &pin.address);
    }
    // The lookup here counts against the connect limit too.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(pin.start + options.connectLimit - options.clock->now());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max<long long>(left.count(), 1)));
}
