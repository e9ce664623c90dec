// How one request is answered, decided before anything is sent: refused with one reply line, or
// fetched by a plan. The receive loop only carries the answer out.
#pragma once

#include "gateway_request.h"
#include "location_list.h"
#include "service_table.h"

#include <string>
#include <variant>

// The request ends with this one line (its carriage return included) and no closing frames.
struct Refusal {
    std::string reply;

    bool operator==(const Refusal&) const = default;
};

// What the fetch and the relay need; the host has passed the location check.
struct FetchPlan {
    std::string host;
    std::string path;        // the GET's target, beginning with "/"
    std::string fetchAfter;  // the service's markers; empty for a direct address
    std::string stopAt;
    bool htmlMode = false;   // the first four bytes of the text, upper-cased, are "HTML": relay it raw
    int serviceIndex = -1;   // the matched row; -1 for a direct address

    bool isServiceRequest() const { return serviceIndex != -1; }
    bool operator==(const FetchPlan&) const = default;
};

// The loop serves each kind by its own overload, so a further kind (an answer from the caller's
// memory that needs no fetch) is one more alternative here and one more overload there.
using RequestResolution = std::variant<Refusal, FetchPlan>;

// Service lookup, expansion, direct address and location check, in that order. A direct address
// left in place by a service's expansion wins over the service.
RequestResolution resolveRequest(const GatewayRequest& request, const ServiceTable& services,
                                 const LocationLists& lists);
