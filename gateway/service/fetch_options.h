// How the gateway fetches pages: the server port and the time limits of one fetch, the same for
// every way of fetching.
#pragma once

#include <chrono>
#include <cstddef>

// Responses beyond this many bytes are not kept: a fetch ends once it holds this much.
inline constexpr std::size_t kPageBufferSize = 65'536;

struct FetchOptions {
    int port = 80;                                  // --http-port
    std::chrono::milliseconds timeLimit{60'000};    // --fetch-timeout: from the request sent to the server's close
    // Name lookup and connect (with TLS, the handshake too); ends in "Can't Connect HOST".
    std::chrono::milliseconds connectLimit{10'000};
};
