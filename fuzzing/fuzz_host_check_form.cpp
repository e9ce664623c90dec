// SPDX-License-Identifier: GPL-3.0-or-later
// hostCheckForm on arbitrary hosts: whatever the numeric lookup would read as an IPv4 address is a
// standard dotted quad by the time the lists see it, the form has no capital letter, and it holds
// only the characters of a name or an IPv6 address, whatever the host was written with.
#include "fuzzing/fuzz_check.h"
#include "gateway/service/host_check_form.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include <netdb.h>
#include <sys/socket.h>

namespace {

// What the fetch's lookup makes of the text as a number, without asking any name server.
bool lookupReadsAsIpv4Number(const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    const bool numeric = ::getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0;
    if (found)
        ::freeaddrinfo(found);
    return numeric;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string host(reinterpret_cast<const char*>(data), size);
    if (host.find('\0') != std::string::npos)
        return 0;  // a request's host ends at the first zero byte
    const auto form = hostCheckForm(host);
    const auto ascii = asciiHost(host);
    FUZZ_CHECK(!form || ascii);
    // An ASCII host is kept as written when it passes the character rule, and refused otherwise.
    const bool allAscii = std::all_of(host.begin(), host.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const bool nameCharacters = host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._") == std::string::npos;
    if (allAscii && !host.starts_with('['))
        FUZZ_CHECK(nameCharacters ? ascii == host : !ascii);
    if (!form)
        return 0;
    FUZZ_CHECK(!form->empty());
    for (const char c : *form)
        FUZZ_CHECK(c < 'A' || c > 'Z');
    const bool addressForm = form->find(':') != std::string::npos;
    FUZZ_CHECK(form->find_first_not_of(addressForm ? "0123456789abcdef:." : "abcdefghijklmnopqrstuvwxyz0123456789-._") ==
               std::string::npos);
    // The address the fetch would reach is the one the lists were shown.
    if (host.front() != '[' && lookupReadsAsIpv4Number(host))
        FUZZ_CHECK(isStandardDottedQuad(*form));
    if (lookupReadsAsIpv4Number(*form))
        FUZZ_CHECK(isStandardDottedQuad(*form));
    return 0;
}
