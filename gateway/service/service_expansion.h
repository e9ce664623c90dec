// A request's service: which row its text names, and how the row's URL template takes its parameters.
#pragma once

#include "gateway_request.h"
#include "service_table.h"

// The first row (0..199, rows with an empty keyword skipped) whose keyword occurs anywhere in the
// request's text, with a copy of the row taken under the table's one lock; index -1 when none.
struct ServiceMatch {
    int index = -1;
    ServiceEntry row;
};
ServiceMatch findService(const ServiceTable& table, const GatewayRequest& request);

// Sets host, path and the two markers from the matched row's copy and puts the parameters into the
// path's "%1".."%4", using up the text they come from.
void expandService(GatewayRequest& request, const ServiceEntry& row);
