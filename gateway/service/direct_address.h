// SPDX-License-Identifier: GPL-3.0-or-later
// Direct addresses: a request text that begins "http://", "html://" or "https://" names its host and
// path itself ("https://" is fetched over TLS).
#pragma once

#include "fetch_options.h"

#include <string>
#include <string_view>

// True only when the text begins with "http://", "html://" or "https://", letter case exact.
bool isDirectAddress(std::string_view text);

struct DirectAddress {
    std::string host;
    std::string path;  // begins and ends with "/"
    WebScheme scheme = WebScheme::Http;
};

// Host and path from the text after the scheme; its last character is the terminator and is dropped,
// and the path always ends with "/".
DirectAddress parseDirectAddress(std::string_view text);
