// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/web_address.h"

#include <curl/curl.h>

#include <memory>

// Turns addresses into text and text into addresses, keeping no state between calls. A path goes
// through requestTarget, which drops the fragment and has percentEncoded escape the rest. A whole
// address goes through resolvedUrl, where libcurl's URL parser does the reading; parsedUrl is the
// same call with one address in both places.
std::string_view schemeName(WebScheme scheme)
{
    return scheme == WebScheme::Https ? "https" : "http";
}

std::string addressText(const WebAddress& address)
{
    return std::string(schemeName(address.scheme)) + "://" + address.host +
           (address.path.starts_with('/') ? "" : "/") + address.path;
}

std::string percentEncoded(std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        // Where char is signed, a byte such as 0xC3 would be negative and index kHex below zero;
        // as unsigned it gives "%C3".
        const auto b = static_cast<unsigned char>(c);
        // A "%" passes unchanged, so escapes already present are not doubled: "a%20b c" becomes
        // "a%20b%20c".
        if (b <= 0x20 || b >= 0x7F) {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

std::string requestTarget(std::string_view path)
{
    // What follows a "#" names a part of the page, never anything the server is asked for.
    return percentEncoded(path.substr(0, path.find('#')));
}

std::optional<ParsedUrl> resolvedUrl(std::string_view base, std::string_view reference)
{
    struct UrlFree {
        void operator()(CURLU* url) const { curl_url_cleanup(url); }
    };
    const std::unique_ptr<CURLU, UrlFree> url(curl_url());
    const std::string baseText(base);
    const std::string referenceText(reference);
    // The order matters: libcurl resolves the second URL against the one the handle already holds.
    // The flag lets a reference with a scheme libcurl does not support still parse, so the caller
    // can see that scheme.
    if (!url || curl_url_set(url.get(), CURLUPART_URL, baseText.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_URL, referenceText.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_FRAGMENT, nullptr, 0) != CURLUE_OK)
        return std::nullopt;
    const auto part = [&](CURLUPart which) {
        char* text = nullptr;
        std::string value;
        if (curl_url_get(url.get(), which, &text, 0) == CURLUE_OK && text)
            value = text;
        curl_free(text);
        return value;
    };
    ParsedUrl parsed{part(CURLUPART_SCHEME), part(CURLUPART_HOST), part(CURLUPART_PORT), part(CURLUPART_PATH),
                     part(CURLUPART_URL)};
    if (const std::string query = part(CURLUPART_QUERY); !query.empty())
        parsed.path += "?" + query;
    parsed.namesAUser = !part(CURLUPART_USER).empty() || !part(CURLUPART_PASSWORD).empty() ||
                        !part(CURLUPART_OPTIONS).empty();
    return parsed;
}

std::optional<ParsedUrl> parsedUrl(std::string_view address)
{
    // An absolute reference replaces the base, while a relative one already fails as the base.
    return resolvedUrl(address, address);
}
