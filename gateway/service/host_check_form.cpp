// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/host_check_form.h"

#include "common/ascii_case.h"

#include <idn2.h>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Knows lower-case letters only, so the host must be lower-cased before it is tested for numbers.
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); }

// One dot-separated part the numeric address reader takes as a number: decimal, octal with a
// leading 0, or hexadecimal after 0x (lower-cased already).
bool isNumericPart(std::string_view part)
{
    // A bare "0x" counts as a number too, since all_of is true for an empty range.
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
        // Without a further dot the length is npos, and substr then takes the rest of the host as
        // the last part.
        if (!isNumericPart(host.substr(start, dot == std::string_view::npos ? dot : dot - start)))
            return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

// Reads the address to binary and writes it out again, so different spellings of one address give
// the same text to compare. The caller has already seen the opening bracket.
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

bool isNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || isDigit(c) || c == '-' || c == '.' || c == '_';
}

bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The lookup form the web library would have made of a name with non-ASCII letters (UTS #46,
// non-transitional, then transitional for what that disallows), from UTF-8.
std::optional<std::string> idnaForm(std::string_view host)
{
    const std::string input(host);
    const auto* source = reinterpret_cast<const std::uint8_t*>(input.c_str());
    std::uint8_t* output = nullptr;
    int code = idn2_lookup_u8(source, &output, IDN2_NFC_INPUT | IDN2_NONTRANSITIONAL);
    if (code == IDN2_DISALLOWED)
        code = idn2_lookup_u8(source, &output, IDN2_TRANSITIONAL);
    std::optional<std::string> form;
    if (code == IDN2_OK && output)
        form = reinterpret_cast<const char*>(output);
    // The library allocated the output, so it is freed here on every path, after the copy into
    // form; null does no harm.
    idn2_free(output);
    return form;
}

}  // namespace

std::optional<std::string> asciiHost(std::string_view host)
{
    // idnaForm hands the host over as a C string, which would end at a zero byte and leave what
    // follows unseen.
    if (host.find('\0') != std::string_view::npos)
        return std::nullopt;
    // The conversion comes before the character checks, because its mapping can turn non-ASCII
    // characters into ASCII ones, such as full-width digits into plain digits.
    std::optional<std::string> ascii = isAscii(host) ? std::optional(std::string(host)) : idnaForm(host);
    if (!ascii)
        return std::nullopt;
    const std::string_view text = *ascii;
    if (text.starts_with('[')) {
        // Only an IPv6 address goes in brackets; bracketedForm reads it whole.
        const std::string_view inside = text.substr(1, text.size() >= 2 ? text.size() - 2 : 0);
        if (text.size() < 3 || !text.ends_with(']') ||
            inside.find_first_not_of("0123456789abcdefABCDEF:.") != std::string_view::npos)
            return std::nullopt;
        return ascii;
    }
    if (!std::all_of(text.begin(), text.end(), isNameCharacter))
        return std::nullopt;
    return ascii;
}

HostAndPort splitHostPort(std::string_view host)
{
    // The last colon is the only one that can begin a port: in "[::1]:81" it follows the bracket
    // and gives "81", while in "::1" the text before it still holds a colon, so the whole text is
    // the host.
    const std::size_t colon = host.rfind(':');
    if (colon == std::string_view::npos || colon == 0)
        return {std::string(host), {}};
    const std::string_view port = host.substr(colon + 1);
    const std::string_view before = host.substr(0, colon);
    // Inside brackets a colon belongs to the address; after them, or in a name, it begins a port.
    const bool afterTheName = before.find(':') == std::string_view::npos || before.ends_with(']');
    // Anything but 1 to 5 digits leaves the text whole, so "name:" keeps its colon and asciiHost
    // later refuses it.
    if (!afterTheName || port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos)
        return {std::string(host), {}};
    return {std::string(before), std::string(port)};
}

bool isUnspecifiedAddress(std::string_view form)
{
    return form == "0.0.0.0" || form == "::";
}

bool isStandardDottedQuad(std::string_view host)
{
    int parts = 0;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = host.find('.', start);
        const std::string_view part = host.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), isDigit))
            return false;
        // A leading zero makes the numeric address reader take a part as octal, so "010" would
        // mean 8 there and 10 here.
        if (part.size() > 1 && part[0] == '0')
            return false;
        // At most three digits get this far, so the value is 999 at most and cannot overflow.
        int value = 0;
        for (const char c : part)
            value = value * 10 + (c - '0');
        if (value > 255)
            return false;
        ++parts;
        // The count is judged only at the last part, so "127.1" fails with two parts and
        // "1.2.3.4.5" with five.
        if (dot == std::string_view::npos)
            return parts == 4;
        start = dot + 1;
    }
}

std::optional<std::string> hostCheckForm(std::string_view host)
{
    const std::optional<std::string> ascii = asciiHost(host);
    if (!ascii)
        return std::nullopt;
    if (ascii->front() == '[')
        return bracketedForm(*ascii);
    // Lower-casing comes before the number test, which knows only a small "x" and small hex
    // digits: "0X7F.1" becomes "0x7f.1" and is refused below.
    std::string form = asciiLowerCased(*ascii);
    if (!form.empty() && form.back() == '.')
        form.pop_back();
    // A host of "." is empty once its dot is dropped, and is refused here.
    if (form.empty())
        return std::nullopt;
    if (isNumericHost(form) && !isStandardDottedQuad(form))
        return std::nullopt;
    return form;
}
