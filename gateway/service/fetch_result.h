// SPDX-License-Identifier: GPL-3.0-or-later
// How one fetch of a page ended, whichever way it was fetched, and the checks a fetch asks of its
// caller on the way.
#pragma once

#include "gateway/service/web_address.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

enum class FetchOutcome {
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

struct FetchRedirect {
    WebAddress to;
    int status = 0;
};

// How a fetch ended, in either web mode: what the station is told.
struct FetchResult {
    FetchOutcome outcome = FetchOutcome::CantConnect;
    bool connected = false;       // onConnected ran: the OK line is out
    std::string page;             // 1.0: the raw response; today: the decoded body of the last response
    int status = 0;               // today: the last response's status code (0 when none came)
    std::string reason;           // its reason phrase, or the standard one where the server gave none
    std::string contentType;      // its Content-Type value, as sent
    std::vector<FetchRedirect> redirects;  // followed, in order; the last one's target is the final address
    std::string failedAt;         // CantConnect: HOST or HOST:PORT; CantVerify: HOST
    std::string refusal;          // Refused: the line the host check gave
    std::string notFollowed;      // NotFollowed: "SCHEME://HOST/PATH" of the Location
};

// A redirect target's host: nullopt when the lists allow it, else the refusal line for the station.
using WebHostCheck = std::function<std::optional<std::string>(const std::string& host)>;
// An address a connection is about to be made to, as numericHostText writes it: nullopt when the
// lists let it be connected to, else the refusal line for the station.
using WebAddressCheck = std::function<std::optional<std::string>(const std::string& address)>;
// Runs once, when the OK line is due: the 1.0 mode's plain connection begun, else the first
// connection (with TLS, its handshake) made; either way before any request goes.
using WebConnected = std::function<void()>;
