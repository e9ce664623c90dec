// SPDX-License-Identifier: GPL-3.0-or-later
// One web fetch through libcurl, plain or over TLS, in one of two modes: `1.0` (today's HTTP/1.0
// request read raw to the close) or `today` (HTTP/1.1, decoded body, redirects followed here so each
// new host meets the lists). It owns nothing past the call; the caller checks the first host, sends
// the station's lines (web_reply.h) and decides what a page becomes.
#pragma once

#include "common/stop_flag.h"
#include "gateway/service/fetch_options.h"
#include "gateway/service/fetch_result.h"
#include "gateway/service/web_address.h"

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The 1.0 mode's request: "GET " + path + " HTTP/1.0\r\nHost: " + host + "\r\n\r\n", the path as
// requestTarget writes it, so a parameter can never add a header line. The host is the one the lists
// checked, which never holds such bytes.
std::string httpRequestText(std::string_view host, std::string_view path);

// Ports, trust and limits from `options` (its `port` is the plain one); the time limit starts when the
// first request goes out, the connect limit holds for each connection, name lookup included. Each
// connection's URL is built by fetchUrl; its host is looked up here and the address passed to
// `addressCheck` (when given), and the library connects to that address alone. Through a proxy of
// the environment (the today mode only) the proxy looks names up, and every host goes through it.
// The OK line (`onConnected`) goes out once the first connection is made (with TLS, its handshake);
// for plain HTTP in the 1.0 mode already once it is begun, so a refused connection follows it.
// `target`: its host ASCII, as the request wrote it (the one checked against the lists and sent as
// Host); bytes of its path that cannot stand in a request target are %-encoded on the way.
FetchResult webFetch(const WebAddress& target, WebMode mode, const FetchOptions& options, const StopFlag* stop,
                   const WebHostCheck& hostCheck, const WebConnected& onConnected,
                   const WebAddressCheck& addressCheck = {});
