// SPDX-License-Identifier: GPL-3.0-or-later
// Where one connection of the web fetch goes, decided before the library is handed its URL: the
// host looked up here, the address checked, and the library told to connect to that address alone,
// so a name that answers otherwise a moment later reaches nothing. A proxy of the environment looks
// names up itself: then only the name was judged, and every host goes through the proxy.
#pragma once

#include "gateway/service/host_lookup.h"
#include "gateway/service/web_fetch.h"

#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <string>

struct PinnedConnection {
    struct ListFree {
        void operator()(curl_slist* list) const { curl_slist_free_all(list); }
    };

    std::string url;                                   // built by fetchUrl
    bool proxied = false;                              // a proxy variable for the scheme is set
    HostAddress address{};                             // the address checked and connected to
    std::unique_ptr<curl_slist, ListFree> resolve{};   // "HOST:PORT:ADDRESS" for a name
    std::chrono::steady_clock::time_point start{};     // when the connect limit began
};

// The URL of `target` on `port` and, unless `mayUseProxy` and a proxy variable is set, its host
// looked up within the connect limit and the address given to `addressCheck` (when set). False,
// with `result` telling why (CantConnect, Stopped or Refused), when the connection is not to be made.
bool pinConnection(const WebAddress& target, int port, bool mayUseProxy, const FetchOptions& options,
                   const StopFlag* stop, const WebAddressCheck& addressCheck, PinnedConnection& pin,
                   FetchResult& result);

// Hands the easy handle the URL, the address (or the proxy, with no host exempted from it) and
// what is left of the options' connect limit. `pin` must outlive the handle's transfer.
void usePinnedConnection(CURL* easy, PinnedConnection& pin, const FetchOptions& options);
