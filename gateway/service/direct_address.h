// Direct addresses: a request text that begins "http://" or "html://" names its host and path itself.
#pragma once

#include <string>
#include <string_view>

// True only when the text begins with "http://" or "html://", letter case exact.
bool isDirectAddress(std::string_view text);

struct DirectAddress {
    std::string host;
    std::string path;  // begins and ends with "/"
};

// Host and path from the text after the scheme; its last character is the terminator and is dropped,
// and the path always ends with "/".
DirectAddress parseDirectAddress(std::string_view text);
