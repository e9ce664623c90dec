// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/direct_address.h"

// Recognises a request that spells out its own address and splits it into scheme, host and path.
// parseDirectAddress does not check the prefix itself, so isDirectAddress must have accepted the
// text first.
bool isDirectAddress(std::string_view text)
{
    return text.starts_with("http://") || text.starts_with("html://") || text.starts_with("https://");
}

WebAddress parseDirectAddress(std::string_view text)
{
    WebAddress address;
    std::string_view rest = text;
    const std::size_t scheme = text.starts_with("https://") ? 8 : 7;
    if (scheme == 8)
        address.scheme = WebScheme::Https;
    rest.remove_prefix(rest.size() < scheme ? rest.size() : scheme);
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) {
        address.host.assign(rest.substr(0, rest.empty() ? 0 : rest.size() - 1));
        address.path.assign(1, '/');  // not = "/": g++ 12 warns falsely (-Wrestrict) on that
        return address;
    }
    address.host.assign(rest.substr(0, slash));
    // Leaves out the last character: "host/a." gives "/a", then "/a/". For "host/" nothing is
    // left, and the slash is added back below.
    address.path.assign(rest.substr(slash, rest.size() - 1 - slash));
    if (address.path.empty() || address.path.back() != '/')
        address.path += '/';
    return address;
}
