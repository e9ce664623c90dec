// SPDX-License-Identifier: GPL-3.0-or-later
// How the gateway fetches pages: the mode, the server ports, the trust beside the system store and
// the time one fetch may take.
#pragma once

#include "common/name_table.h"
#include "common/steady_clock.h"
#include "gateway/service/host_lookup.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Responses beyond this many bytes are not kept: a fetch ends once it holds this much (decoded).
inline constexpr std::size_t kPageBufferSize = 65'536;

// `1.0`: one HTTP/1.0 request read raw to the close. `today`: HTTP/1.1 through the web library,
// decoded bodies, redirects followed.
enum class WebMode { Http10, Today };
enum class WebScheme { Http, Https };

// The port an address of the scheme names when it names none.
inline int defaultPortOf(WebScheme scheme)
{
    return scheme == WebScheme::Https ? 443 : 80;
}

// As --web, the profile's `web` key and the window's list write them.
inline constexpr NameTable<WebMode, 2> kWebModeNames{{{
    {WebMode::Http10, "1.0"},
    {WebMode::Today, "today"},
}}};

// "1.0" or "today" (exact); nullopt for any other text.
inline std::optional<WebMode> webModeNamed(std::string_view name)
{
    return kWebModeNames.parse(name);
}

inline std::string_view webModeName(WebMode mode)
{
    return kWebModeNames.name(mode);
}

struct FetchOptions {
    int port = 80;                                   // --http-port: every plain fetch, redirects too
    std::chrono::milliseconds timeLimit{60'000};     // --fetch-timeout: from the request sent to the server's close
    int httpsPort = 443;                             // --https-port: every TLS fetch
    std::string caFile = {};                         // --ca-file or caFile: trusted beside the system store
    // Name lookup and connect (with TLS, the handshake too), for every way of fetching; ends in
    // "Can't Connect HOST".
    std::chrono::milliseconds connectLimit{10'000};
    // How a host is looked up before the connection to the address it gives; a test names its own.
    HostResolver resolver = resolveHost;
    // Where every limit above reads the time; a test moves a clock of its own. Outlives the fetch.
    SteadyClock* clock = &realClock();
};
