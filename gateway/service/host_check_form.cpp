#include "host_check_form.h"

#include "ascii_case.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); }

// One dot-separated part the numeric address reader takes as a number: decimal, octal with a
// leading 0, or hexadecimal after 0x (lower-cased already).
bool isNumericPart(std::string_view part)
{
    if (part.size() >= 2 && part[0] == '0' && part[1] == 'x')
        return std::all_of(part.begin() + 2, part.end(), isHexDigit);
    return !part.empty() && std::all_of(part.begin(), part.end(), isDigit);
}

// Every part a number: no name has only numbers for labels, so such a host is an address.
bool isNumericHost(std::string_view host)
{
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = host.find('.', start);
        if (!isNumericPart(host.substr(start, dot == std::string_view::npos ? dot : dot - start)))
            return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

std::optional<std::string> bracketedForm(std::string_view host)
{
    if (host.size() < 3 || host.back() != ']')
        return std::nullopt;
    const std::string inside(host.substr(1, host.size() - 2));
    in6_addr address{};
    if (inet_pton(AF_INET6, inside.c_str(), &address) != 1)
        return std::nullopt;
    char text[INET6_ADDRSTRLEN] = {};
    if (IN6_IS_ADDR_V4MAPPED(&address)) {
        if (inet_ntop(AF_INET, &address.s6_addr[12], text, sizeof text) == nullptr)
            return std::nullopt;
    } else if (inet_ntop(AF_INET6, &address, text, sizeof text) == nullptr) {
        return std::nullopt;
    }
    return std::string(text);
}

}  // namespace

bool isStandardDottedQuad(std::string_view host)
{
    int parts = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = host.find('.', start);
        const std::string_view part = host.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), isDigit))
            return false;
        if (part.size() > 1 && part[0] == '0')
            return false;
        int value = 0;
        for (const char c : part)
            value = value * 10 + (c - '0');
        if (value > 255)
            return false;
        ++parts;
        if (dot == std::string_view::npos)
            return parts == 4;
        start = dot + 1;
    }
}

std::optional<std::string> hostCheckForm(std::string_view host)
{
    if (!host.empty() && host.front() == '[')
        return bracketedForm(host);
    if (host.find_first_of("[]") != std::string_view::npos)
        return std::nullopt;
    std::string form = asciiLowerCased(host);
    if (!form.empty() && form.back() == '.')
        form.pop_back();
    if (form.empty())
        return std::nullopt;
    // An IPv6 address written without brackets is still looked up as that address (the host of
    // "http://::ffff:10.0.0.1/" reaches 10.0.0.1), so it is checked in the same form as in brackets,
    // and one with a zone ("%1"), which the lookup reads as the address before it, is refused as there.
    if (form.find(':') != std::string::npos) {
        if (form.find('%') != std::string::npos)
            return std::nullopt;
        if (in6_addr address{}; inet_pton(AF_INET6, form.c_str(), &address) == 1)
            return bracketedForm("[" + form + "]");
    }
    if (isNumericHost(form) && !isStandardDottedQuad(form))
        return std::nullopt;
    return form;
}
