// Direct addresses: a request text that begins "http://" or "html://" names its host and path itself.
#pragma once

#include "gateway_request.h"

#include <string_view>

// True only when the text begins with "http://" or "html://", letter case exact.
bool isDirectAddress(std::string_view text);

// Host and path from the text after the scheme; its last character is the terminator and is dropped,
// and the path always ends with "/". Makes the request no service request.
void parseDirectAddress(GatewayRequest& request);
