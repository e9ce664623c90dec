// How the gateway fetches pages: the server port and the time one fetch may take.
#pragma once

#include <chrono>
#include <cstddef>

// Responses beyond this many bytes are not kept: a fetch ends once it holds this much.
inline constexpr std::size_t kPageBufferSize = 65'536;

struct FetchOptions {
    int port = 80;                                  // --http-port
    std::chrono::milliseconds timeLimit{60'000};    // --fetch-timeout: connect to the server's close
};
