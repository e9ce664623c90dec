// One request through service lookup, expansion, direct-address parsing and the location check,
// with an arbitrary service row and arbitrary location lists, in the receive loop's order.
#include "direct_address.h"
#include "fuzz_check.h"
#include "location_check.h"
#include "service_expansion.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

bool referenceAllowed(const std::vector<std::string>& allowed, const std::vector<std::string>& banned,
                      const std::string& host)
{
    auto matches = [&](const std::string& entry) {
        if (!entry.empty() && entry[0] == '*')
            return host.size() >= entry.size() - 1 && host.compare(host.size() - (entry.size() - 1), std::string::npos,
                                                                  entry, 1, std::string::npos) == 0;
        return host.compare(0, entry.size(), entry) == 0;
    };
    bool any = false;
    for (const auto& e : allowed)
        any = any || matches(e);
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

    GatewayRequest request;
    request.text = text;
    const ServiceMatch match = findService(table, request);
    request.serviceIndex = match.index;
    FUZZ_CHECK(match.index == -1 || match.index == rowIndex);
    if (match.index != -1) {
        FUZZ_CHECK(!row.keyword.empty() && text.find(row.keyword) != std::string::npos);
        FUZZ_CHECK(match.row == row);
    } else {
        FUZZ_CHECK(row.keyword.empty() || text.find(row.keyword) == std::string::npos);
    }
    if (match.index == -1 && !isDirectAddress(request.text))
        return 0;  // "Service not found."
    if (match.index != -1) {
        expandService(request, match.row);
        FUZZ_CHECK(request.host.find('/') == std::string::npos);
        FUZZ_CHECK(request.fetchAfter == row.fetchAfter && request.stopAt == row.stopAt);
        FUZZ_CHECK(request.text.size() <= text.size());
        if (row.urlTemplate.find('/') != std::string::npos)
            FUZZ_CHECK(!request.path.empty() && request.path[0] == '/');
    }
    if (isDirectAddress(request.text)) {
        parseDirectAddress(request);
        FUZZ_CHECK(request.serviceIndex == -1);
        FUZZ_CHECK(!request.path.empty() && request.path.front() == '/' && request.path.back() == '/');
        FUZZ_CHECK(request.host.find('/') == std::string::npos);
    }
    FUZZ_CHECK(isLocationAllowed(lists, request.host) == referenceAllowed(allowed, banned, request.host));
    return 0;
}
