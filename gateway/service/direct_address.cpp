#include "direct_address.h"

bool isDirectAddress(std::string_view text)
{
    return text.starts_with("http://") || text.starts_with("html://");
}

void parseDirectAddress(GatewayRequest& request)
{
    request.serviceIndex = -1;
    const std::string rest = request.text.size() > 7 ? request.text.substr(7) : std::string{};
    const auto slash = rest.find('/');
    if (slash == std::string::npos) {
        request.host = rest.empty() ? std::string{} : rest.substr(0, rest.size() - 1);
        request.path = "/";
        return;
    }
    request.host = rest.substr(0, slash);
    request.path = rest.substr(slash, rest.size() - 1 - slash);
    if (request.path.empty() || request.path.back() != '/')
        request.path += '/';
}
