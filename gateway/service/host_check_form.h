// SPDX-License-Identifier: GPL-3.0-or-later
// The form of a request's host that the allowed and banned lists are compared with, and the ASCII
// host the fetch connects to. The Host line and the OK line keep the ASCII host as the request
// wrote it (a name with non-ASCII letters in its IDNA form); only the check uses the check form.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// An international name (non-ASCII letters, as UTF-8) in the IDNA form the web library would look
// up, any other host as written; then only ASCII letters, digits, "-", "." and "_", or "[" hex
// digits, ":" and "." "]". Empty (refused) for anything else: "@", "%", ":", "\", "?", "#", blanks and
// control bytes never reach a URL, so no text of a host can name another host, a user or a port.
std::optional<std::string> asciiHost(std::string_view host);

// A host as a request or link writes it, with a port after it split off: "name:81" and "[::1]:81"
// give the port "81"; 1 to 5 digits. Without such a port, the host is the whole text.
struct HostAndPort {
    std::string host;
    std::string port;  // empty when none was written
};
HostAndPort splitHostPort(std::string_view host);

// Four decimal parts of 0 to 255, each without a leading zero ("0" itself is fine): the only
// numeric host the lists can name, since the lookup reads every other spelling as an address too.
bool isStandardDottedQuad(std::string_view host);

// The check form of the address Linux connects to the machine itself: "0.0.0.0" or "::".
bool isUnspecifiedAddress(std::string_view form);

// asciiHost's host with ASCII letters lower-cased and one trailing dot dropped; a bracketed IPv6
// address as its short form without brackets ("[0:0::1]" gives "::1"), an IPv4-mapped one as its
// dotted quad. Empty (refused) where asciiHost refuses, for a number in any other form than a
// standard dotted quad ("127.1", "0x7f000001", "2130706433", "0177.0.0.1"), for a malformed
// bracket and for an empty host.
std::optional<std::string> hostCheckForm(std::string_view host);
