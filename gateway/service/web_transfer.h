// SPDX-License-Identifier: GPL-3.0-or-later
// The libcurl transfer under each connection of the web fetch: the handles' owners, what the
// callbacks share with the loop that drives a transfer, the callbacks themselves and that loop. Only
// the fetch (web_fetch.cpp) uses it; it decides nothing about modes or redirects.
#pragma once

#include "common/deadline.h"
#include "common/stop_flag.h"
#include "gateway/service/fetch_options.h"
#include "gateway/service/fetch_result.h"
#include "gateway/service/web_address.h"
#include "gateway/service/web_pin.h"

#include <curl/curl.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace web_transfer {

void initialiseCurlOnce();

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
void requestGoesOut(Transfer& transfer);

// CURLOPT_SOCKOPTFUNCTION: notes that the plain 1.0 connection is begun (its data: the Transfer).
int onSocketMade(void* user, curl_socket_t, curlsocktype);
// CURLOPT_WRITEFUNCTION: the body into result.page, ending the transfer once the page buffer is full.
std::size_t onBody(char* data, std::size_t, std::size_t size, void* user);
// CURLOPT_HEADERFUNCTION: each response's status, reason, Content-Type and Location.
std::size_t onHeader(char* data, std::size_t, std::size_t size, void* user);

// Options every connection has, in both modes.
void setCommon(CURL* easy, const WebAddress& target, const FetchOptions& options, Transfer& transfer,
               PinnedConnection& pin);

// A failure before the request went out: the certificate, or no connection at all.
FetchOutcome connectFailure(CURLcode code);

// Waits for fd until the deadline or the stop; Complete means ready.
FetchOutcome socketReady(int fd, short events, const StopFlag* stop, const Transfer& transfer);

enum class Driven { Done, Stopped, TimedOut };

// Runs one transfer to its end, waking at once on the stop and ending at the deadline once it is set.
// `code` gets the transfer's result when Done.
Driven drive(CURLM* multi, const StopFlag* stop, Transfer& transfer, CURLcode& code);

}  // namespace web_transfer
