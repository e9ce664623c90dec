// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/fetch_url.h"

#include "gateway/service/host_check_form.h"

#include <curl/curl.h>

#include <memory>

// Builds the URL of a fetch from separate parts, so that libcurl's URL API does the joining and
// can refuse a part. fetchUrl takes the host from connectHost, splits the request target at its
// first "?" and sets the parts in turn; a failure anywhere gives an empty result.
std::optional<std::string> connectHost(std::string_view host)
{
    std::optional<std::string> form = hostCheckForm(host);
    // Only an IPv6 check form holds a colon, and in a URL it needs brackets to keep its colons
    // apart from the port's.
    if (form && form->find(':') != std::string::npos)
        return "[" + *form + "]";
    return form;
}

std::optional<std::string> fetchUrl(const WebAddress& address, int port)
{
    const std::optional<std::string> connected = connectHost(address.host);
    if (!connected)
        return std::nullopt;
    struct UrlFree {
        void operator()(CURLU* url) const { curl_url_cleanup(url); }
    };
    const std::unique_ptr<CURLU, UrlFree> url(curl_url());
    if (!url)
        return std::nullopt;
    const std::string target = requestTarget(address.path);
    const std::size_t question = target.find('?');
    std::string pathPart = target.substr(0, question);
    // A target of "?q=1" has an empty path part, which becomes "/" here, with "q=1" as the query.
    if (!pathPart.starts_with('/'))
        pathPart.insert(0, "/");
    const std::string portText = std::to_string(port);
    // Each later step runs only while code is still CURLUE_OK, so the first refusal is kept to the
    // end.
    CURLUcode code = curl_url_set(url.get(), CURLUPART_SCHEME, std::string(schemeName(address.scheme)).c_str(), 0);
    if (code == CURLUE_OK)
        code = curl_url_set(url.get(), CURLUPART_HOST, connected->c_str(), 0);
    if (code == CURLUE_OK)
        code = curl_url_set(url.get(), CURLUPART_PORT, portText.c_str(), 0);
    if (code == CURLUE_OK)
        code = curl_url_set(url.get(), CURLUPART_PATH, pathPart.c_str(), 0);
    if (code == CURLUE_OK && question != std::string::npos && question + 1 < target.size())
        code = curl_url_set(url.get(), CURLUPART_QUERY, target.c_str() + question + 1, 0);
    char* text = nullptr;
    if (code == CURLUE_OK)
        code = curl_url_get(url.get(), CURLUPART_URL, &text, 0);
    std::optional<std::string> built;
    if (code == CURLUE_OK && text)
        built = text;
    // libcurl allocated the text, so its own curl_free releases it, after the copy into built;
    // null is allowed.
    curl_free(text);
    return built;
}
