// The form of a request's host that the allowed and banned lists are compared with. The Host
// line and the OK line keep the host as the request wrote it; only the check uses this form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Four decimal parts of 0 to 255, each without a leading zero ("0" itself is fine): the only
// numeric host the lists can name, since the lookup reads every other spelling as an address too.
bool isStandardDottedQuad(std::string_view host);

// The host with ASCII letters lower-cased and one trailing dot dropped; a bracketed IPv6 address
// as its short form without brackets ("[0:0::1]" gives "::1"), an IPv4-mapped one as its dotted
// quad. Empty (refused) for a number in any other form than a standard dotted quad ("127.1",
// "0x7f000001", "2130706433", "0177.0.0.1"), for a malformed bracket and for an empty host.
std::optional<std::string> hostCheckForm(std::string_view host);
