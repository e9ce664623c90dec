// SPDX-License-Identifier: GPL-3.0-or-later
// How one request is answered, decided before anything is sent: refused with one reply line, or
// fetched by a plan. The receive loop only carries the answer out.
#pragma once

#include "gateway/service/gateway_request.h"
#include "gateway/service/location_list.h"
#include "gateway/service/repeat_request.h"
#include "gateway/service/service_table.h"
#include "gateway/service/web_address.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The request ends with this one line (its carriage return included) and no closing frames.
struct Refusal {
    std::string reply;

    bool operator==(const Refusal&) const = default;
};

// What the fetch and the relay need; the host has passed the location check.
struct FetchPlan {
    // Host ASCII (asciiHost), without a port; path the GET's target, beginning with "/"; scheme
    // Https for an "https://" address or an "https://" or "htmls://" template.
    WebAddress address;
    std::string fetchAfter;  // the service's markers; empty for a direct address
    std::string stopAt;
    bool htmlMode = false;   // the first four bytes of the text, upper-cased, are "HTML": relay it raw
    int serviceIndex = -1;   // the matched row; -1 for a direct address
    // A port the address named after its host, other than the scheme's own: the gateway connects
    // only to its own ports, so the station is told "Can't Connect HOST:PORT" and nothing is fetched.
    std::string namedPort = {};

    bool isServiceRequest() const { return serviceIndex != -1; }
    bool operator==(const FetchPlan&) const = default;
};

// "#again LIST": pieces of the caller's last reply sent again from the gateway's memory, with no
// fetch and no location check.
struct RepeatPieces {
    std::vector<PieceRange> list;

    bool operator==(const RepeatPieces&) const = default;
};

// "#more" or "#more K": part `number` of the caller's kept page, sent from the gateway's memory, with
// no fetch and no location check.
struct PagePart {
    std::size_t number = 0;

    bool operator==(const PagePart&) const = default;
};

// The loop serves each kind by its own overload, so a further kind is one more alternative here
// and one more overload there.
using RequestResolution = std::variant<Refusal, FetchPlan, RepeatPieces, PagePart>;

// While the gateway numbers its pieces (`numberedPieces`), first a request "#again LIST". Then a
// request "#n" (the number sign, digits, then at most line-end blanks): link n of
// `callerLinks`, the caller's last readable page's links (null when none is remembered), fetched as
// a direct address is; "CALL: No link n." when there is no such link (n cut after 10 digits, "...").
// Any other request: service lookup, expansion, direct address, in that order; a direct address
// left in place by a service's expansion wins over the service. Every fetch's host then passes the
// host rule (asciiHost: "That page not allowed." otherwise) and the location check.
RequestResolution resolveRequest(const GatewayRequest& request, const ServiceTable& services,
                                 const LocationLists& lists,
                                 const std::vector<std::string>* callerLinks = nullptr,
                                 bool numberedPieces = false);

struct KeptPage;

// A request "#more" or "#more K" (parseMoreRequest), answered before any other resolution: part K,
// or the part after the last one sent, of `keptPage` (null when none is kept); "CALL: No more."
// when there is no such part, nothing is kept, or pages do not go in parts (`pageParts` false).
// None for any other request.
std::optional<RequestResolution> resolveMoreRequest(const GatewayRequest& request, const KeptPage* keptPage,
                                                    bool pageParts);

// The refusal a host gets when the lists do not allow it: a request's host, and each redirect's.
std::optional<Refusal> locationRefusal(const std::string& caller, const LocationLists& lists, std::string_view host);
