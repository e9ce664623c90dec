// SPDX-License-Identifier: GPL-3.0-or-later
// Direct addresses: a request text that begins "http://", "html://" or "https://" names its host and
// path itself ("https://" is fetched over TLS).
#pragma once

#include "gateway/service/web_address.h"

#include <string>
#include <string_view>

// True only when the text begins with "http://", "html://" or "https://", letter case exact.
bool isDirectAddress(std::string_view text);

// Host and path from the text after the scheme; its last character is the terminator and is dropped,
// and the path always begins and ends with "/".
WebAddress parseDirectAddress(std::string_view text);
