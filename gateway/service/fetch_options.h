// How the gateway fetches pages: the server port and the time one fetch may take.
#pragma once

#include <chrono>

struct FetchOptions {
    int port = 80;                                  // --http-port
    std::chrono::milliseconds timeLimit{60'000};    // --fetch-timeout: connect to the server's close
};
