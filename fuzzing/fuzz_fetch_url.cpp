// SPDX-License-Identifier: GPL-3.0-or-later
// From a request (a direct address, a service's expansion or a link followed from a page with its
// own base) to the URL the web library is handed: parsed back with the library's own parser, its
// host is the one the lists judged, its port the gateway's, and it has no user, password, login
// options or fragment.
#include "fuzzing/fuzz_check.h"
#include "gateway/service/fetch_url.h"
#include "gateway/service/host_check_form.h"
#include "gateway/service/link_address.h"
#include "gateway/service/request_resolution.h"

#include <curl/curl.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

struct UrlFree {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// The part as the parser reads it, or none when the URL has no such part.
std::optional<std::string> part(CURLU* url, CURLUPart which)
{
    char* text = nullptr;
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK || !text)
        return std::nullopt;
    std::string value = text;
    curl_free(text);
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider in(data, size);
    const int port = in.ConsumeIntegralInRange<int>(1, 65535);
    ServiceTable table;
    table.setRow(0, {"svc", in.ConsumeRandomLengthString(127), "", ""});
    // Links as a readable page gives them: an href taken against the page's base, itself maybe
    // moved by the page's <base href>.
    const std::string page = "http://127.0.0.1/p/";
    const std::string base = linkAddress(page, in.ConsumeRandomLengthString(300)).value_or(page);
    std::vector<std::string> links;
    if (const std::optional<std::string> link = linkAddress(base, in.ConsumeRandomLengthString(300)))
        links.push_back(*link);
    std::string text = in.ConsumeRemainingBytesAsString().substr(0, 253);
    text = text.substr(0, text.find('\0'));

    LocationLists lists;
    lists.allowed.add("*");
    const RequestResolution resolution = resolveRequest({"N0CAL ", text}, table, lists, &links);
    const auto* plan = std::get_if<FetchPlan>(&resolution);
    if (!plan || plan->address.host.empty() || !plan->namedPort.empty())
        return 0;
    const std::optional<std::string> judged = hostCheckForm(plan->address.host);
    FUZZ_CHECK(judged);
    const std::optional<std::string> url = fetchUrl(plan->address, port);
    FUZZ_CHECK(url);

    const std::unique_ptr<CURLU, UrlFree> parsed(curl_url());
    FUZZ_CHECK(curl_url_set(parsed.get(), CURLUPART_URL, url->c_str(), 0) == CURLUE_OK);
    const std::string host = judged->find(':') != std::string::npos ? "[" + *judged + "]" : *judged;
    FUZZ_CHECK(part(parsed.get(), CURLUPART_HOST) == host);
    FUZZ_CHECK(part(parsed.get(), CURLUPART_PORT) == std::to_string(port));
    FUZZ_CHECK(part(parsed.get(), CURLUPART_SCHEME) == (plan->address.scheme == WebScheme::Https ? "https" : "http"));
    FUZZ_CHECK(!part(parsed.get(), CURLUPART_USER));
    FUZZ_CHECK(!part(parsed.get(), CURLUPART_PASSWORD));
    FUZZ_CHECK(!part(parsed.get(), CURLUPART_OPTIONS));
    FUZZ_CHECK(!part(parsed.get(), CURLUPART_FRAGMENT));
    FUZZ_CHECK(!part(parsed.get(), CURLUPART_ZONEID));
    return 0;
}
