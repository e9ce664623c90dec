// SPDX-License-Identifier: GPL-3.0-or-later
// One web fetch through libcurl, plain or over TLS, in one of two modes: `1.0` (today's HTTP/1.0
// request read raw to the close) or `today` (HTTP/1.1, decoded body, redirects followed here so each
// new host meets the lists). It owns nothing past the call; the caller checks the first host, sends
// the station's lines (web_reply.h) and decides what a page becomes.
#pragma once

#include "fetch_options.h"
#include "stop_flag.h"
#include "web_address.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

enum class WebOutcome {
    Complete,          // the server closed (1.0) or the body ended (today)
    Cut,               // kPageBufferSize bytes (decoded) arrived; the rest was not read
    Broken,            // the connection was reset (or cut short) before the server closed it
    TimedOut,          // timeLimit passed after the request went out
    CantConnect,       // no connection (lookup, connect, handshake, connect limit); failedAt names it
    CantVerify,        // the certificate did not verify; failedAt names the host
    Refused,           // a redirect target the host check, or an address the address check, refused;
                       // refusal is its line
    TooManyRedirects,  // a sixth redirect
    NotFollowed,       // a redirect to a scheme other than http and https; notFollowed names it
    Stopped,           // the stop was raised
};

struct WebRedirect {
    WebAddress to;
    int status = 0;
};

struct WebResult {
    WebOutcome outcome = WebOutcome::CantConnect;
    bool connected = false;       // onConnected ran: the OK line is out
    std::string page;             // 1.0: the raw response; today: the decoded body of the last response
    int status = 0;               // today: the last response's status code (0 when none came)
    std::string reason;           // its reason phrase, or the standard one where the server gave none
    std::string contentType;      // its Content-Type value, as sent
    std::vector<WebRedirect> redirects;  // followed, in order; the last one's target is the final address
    std::string failedAt;         // CantConnect: HOST or HOST:PORT; CantVerify: HOST
    std::string refusal;          // Refused: the line the host check gave
    std::string notFollowed;      // NotFollowed: "SCHEME://HOST/PATH" of the Location
};

// A redirect target's host: nullopt when the lists allow it, else the refusal line for the station.
using WebHostCheck = std::function<std::optional<std::string>(const std::string& host)>;
// An address a connection is about to be made to, as numericHostText writes it: nullopt when the
// lists let it be connected to, else the refusal line for the station.
using WebAddressCheck = std::function<std::optional<std::string>(const std::string& address)>;
// Runs once, when the first connection (with TLS, its handshake) is made, before any request goes.
using WebConnected = std::function<void()>;

// Ports, trust and limits from `options` (its `port` is the plain one); the time limit starts when the
// first request goes out, the connect limit holds for each connection, name lookup included. Each
// connection's URL is built by fetchUrl; its host is looked up here and the address passed to
// `addressCheck` (when given), and the library connects to that address alone. Through a proxy of
// the environment (the today mode only) the proxy looks names up, and every host goes through it.
// `target`: its host ASCII, as the request wrote it (the one checked against the lists and sent as
// Host); bytes of its path that cannot stand in a request target are %-encoded on the way.
WebResult webFetch(const WebAddress& target, WebMode mode, const FetchOptions& options, const StopFlag* stop,
                   const WebHostCheck& hostCheck, const WebConnected& onConnected,
                   const WebAddressCheck& addressCheck = {});
