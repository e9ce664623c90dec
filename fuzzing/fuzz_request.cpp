// SPDX-License-Identifier: GPL-3.0-or-later
// One request through service lookup, expansion, direct-address parsing and the location check,
// with an arbitrary service row and arbitrary location lists, step by step and through the resolver.
#include "fuzzing/fuzz_check.h"
#include "gateway/service/direct_address.h"
#include "gateway/service/host_check_form.h"
#include "gateway/service/location_check.h"
#include "gateway/service/request_resolution.h"
#include "gateway/service/service_expansion.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace {

std::string lowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// Names compare without regard to ASCII letter case, entries and host alike.
bool referenceAllowed(const std::vector<std::string>& allowed, const std::vector<std::string>& banned,
                      const std::string& anyCaseHost)
{
    const std::string host = lowerAscii(anyCaseHost);
    auto matches = [&](const std::string& anyCaseEntry) {
        const std::string entry = lowerAscii(anyCaseEntry);
        if (!entry.empty() && entry[0] == '*')
            return host.size() >= entry.size() - 1 && host.compare(host.size() - (entry.size() - 1), std::string::npos,
                                                                  entry, 1, std::string::npos) == 0;
        return host.compare(0, entry.size(), entry) == 0;
    };
    bool any = false;
    // The unspecified address only by an entry that is exactly its text.
    const bool unspecified = host == "0.0.0.0" || host == "::";
    for (const auto& e : allowed)
        any = any || (unspecified ? e == host : matches(e));
    for (const auto& e : banned)
        if (matches(e))
            return false;
    return any;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    ServiceTable table;
    const int rowIndex = in.ConsumeIntegralInRange<int>(0, ServiceTable::kRows - 1);
    ServiceEntry row{in.ConsumeRandomLengthString(127), in.ConsumeRandomLengthString(127),
                     in.ConsumeRandomLengthString(127), in.ConsumeRandomLengthString(127)};
    table.setRow(rowIndex, row);
    LocationLists lists;
    std::vector<std::string> allowed;
    std::vector<std::string> banned;
    for (int n = in.ConsumeIntegralInRange<int>(0, 8); n > 0; --n) {
        allowed.push_back(in.ConsumeRandomLengthString(127));
        lists.allowed.add(allowed.back());
    }
    for (int n = in.ConsumeIntegralInRange<int>(0, 8); n > 0; --n) {
        banned.push_back(in.ConsumeRandomLengthString(127));
        lists.banned.add(banned.back());
    }
    // The gateway serves frames of fewer than 254 information bytes; the text ends at a zero byte.
    std::string text = in.ConsumeRemainingBytesAsString().substr(0, 253);
    text = text.substr(0, text.find('\0'));

    const auto match = table.findService(text);
    FUZZ_CHECK(!match || match->index == rowIndex);
    if (match) {
        FUZZ_CHECK(!row.keyword.empty() && text.find(row.keyword) != std::string::npos);
        FUZZ_CHECK(match->entry == row);
    } else {
        FUZZ_CHECK(row.keyword.empty() || text.find(row.keyword) == std::string::npos);
    }
    const RequestResolution resolution = resolveRequest({"N0CAL ", text}, table, lists);
    const auto* refusal = std::get_if<Refusal>(&resolution);
    const auto* plan = std::get_if<FetchPlan>(&resolution);
    // "#n" follows a link of the caller's last page, before any keyword; this caller has none.
    const std::size_t digitsEnd = std::min(text.find_first_not_of("0123456789", 1), text.size());
    if (text.starts_with('#') && digitsEnd > 1 && text.find_first_not_of(" \r\n", digitsEnd) == std::string::npos) {
        // At most ten digits are echoed.
        const std::string digits = text.substr(1, digitsEnd - 1);
        const std::string echoed = digits.size() > 10 ? digits.substr(0, 10) + "..." : digits;
        FUZZ_CHECK(refusal && refusal->reply == "N0CAL : No link " + echoed + ".\r");
        return 0;
    }
    if (!match && !isDirectAddress(text)) {
        FUZZ_CHECK(refusal && refusal->reply == "N0CAL : Service not found.\r");
        return 0;
    }
    std::string host;
    std::string rest = text;
    if (match) {
        const ServiceExpansion expansion = expandService(match->entry, text);
        FUZZ_CHECK(expansion.address.host.find('/') == std::string::npos);
        FUZZ_CHECK(expansion.fetchAfter == row.fetchAfter && expansion.stopAt == row.stopAt);
        FUZZ_CHECK(expansion.text.size() <= text.size());
        // A TLS template's scheme is no part of its host and path.
        std::string_view hostAndPath = row.urlTemplate;
        if (hostAndPath.starts_with("https://") || hostAndPath.starts_with("htmls://"))
            hostAndPath.remove_prefix(8);
        if (hostAndPath.find('/') != std::string::npos)
            FUZZ_CHECK(!expansion.address.path.empty() && expansion.address.path[0] == '/');
        host = expansion.address.host;
        rest = expansion.text;
    }
    const bool direct = isDirectAddress(rest);
    if (direct) {
        const WebAddress address = parseDirectAddress(rest);
        FUZZ_CHECK(!address.path.empty() && address.path.front() == '/' && address.path.back() == '/');
        FUZZ_CHECK(address.host.find('/') == std::string::npos);
        host = address.host;
    }
    // A port after the host is set apart; the rest is ASCII letters, digits, "-", "." and "_" (or a
    // bracketed IPv6 address), any other character refused.
    const HostAndPort written = splitHostPort(host);
    const std::optional<std::string> ascii = asciiHost(written.host);
    if (ascii)
        FUZZ_CHECK(ascii->find_first_of("@:%?#/\\ \t\r\n") == std::string::npos || ascii->starts_with('['));
    // The lists judge the host's check form; a spelling without one (an odd numeric form) is refused.
    std::optional<std::string> checked;
    if (ascii)
        checked = ascii->empty() ? std::optional<std::string>(std::string()) : hostCheckForm(*ascii);
    if (checked)
        FUZZ_CHECK(isLocationAllowed(lists, *checked) == referenceAllowed(allowed, banned, *checked));
    const bool permitted = checked && referenceAllowed(allowed, banned, *checked);
    if (!permitted) {
        FUZZ_CHECK(refusal && refusal->reply == "N0CAL : That page not allowed.\r");
        return 0;
    }
    FUZZ_CHECK(plan && plan->address.host == *ascii);
    FUZZ_CHECK(plan->serviceIndex == (direct ? -1 : rowIndex));
    const bool ownPort =
        written.port.empty() || std::stoi(written.port) == (plan->address.scheme == WebScheme::Https ? 443 : 80);
    FUZZ_CHECK(plan->namedPort == (ownPort ? "" : written.port));
    return 0;
}
