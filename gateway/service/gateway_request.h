// The request being served: made fresh from each accepted frame, nothing of it outlives the request.
#pragma once

#include <string>

struct GatewayRequest {
    std::string caller;      // the frame's six source callsign characters, blanks kept
    std::string text;        // the information up to its first zero byte; expansion shortens it
    bool htmlMode = false;   // the first four information bytes, upper-cased, are "HTML"
    int serviceIndex = -1;   // the matched service row, -1 for none
    std::string host;        // what is connected to and checked against the location lists
    std::string path;        // what the GET asks for, beginning with "/"
    std::string fetchAfter;  // the matched service's markers; empty for a direct address
    std::string stopAt;
};
