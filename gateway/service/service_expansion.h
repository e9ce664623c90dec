// SPDX-License-Identifier: GPL-3.0-or-later
// A service request's page: how the matched row's URL template takes the request's parameters.
#pragma once

#include "gateway/service/service_table.h"
#include "gateway/service/web_address.h"

#include <string>

struct ServiceExpansion {
    // Host: the template before its first "/", empty when it has none; path: the rest of the
    // template, parameters put in; scheme: Https for a template beginning "https://" or "htmls://".
    WebAddress address;
    std::string fetchAfter;  // the row's two markers
    std::string stopAt;
    std::string text;        // what is left of the request text once the parameters are used up
    bool htmlMode = false;               // the template begins "htmls://"
};

// Host and path from the row's template (after a leading "https://" or "htmls://", which ask for
// TLS), with the text's parameters put into the path's "%1".."%4"; each parameter used takes its
// part of the text away.
ServiceExpansion expandService(const ServiceEntry& row, std::string text);
