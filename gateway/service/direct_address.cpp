#include "direct_address.h"

bool isDirectAddress(std::string_view text)
{
    return text.starts_with("http://") || text.starts_with("html://");
}

void parseDirectAddress(GatewayRequest& request)
{
    request.serviceIndex = -1;
    std::string_view rest(request.text);
    rest.remove_prefix(rest.size() < 7 ? rest.size() : 7);
    const auto slash = rest.find('/');
    if (slash == std::string_view::npos) {
        request.host.assign(rest.substr(0, rest.empty() ? 0 : rest.size() - 1));
        request.path.assign(1, '/');  // not = "/": g++ 12 warns falsely (-Wrestrict) on that
        return;
    }
    const std::string_view host = rest.substr(0, slash);
    const std::string_view path = rest.substr(slash, rest.size() - 1 - slash);
    request.host.assign(host);
    request.path.assign(path);
    if (request.path.empty() || request.path.back() != '/')
        request.path += '/';
}
