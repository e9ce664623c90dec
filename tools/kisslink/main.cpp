// SPDX-License-Identifier: GPL-3.0-or-later
// kisslink: a virtual radio link that behaves as TNCs on one channel, for the demo and the tests.
#include "tools/kisslink/link_options.h"
#include "tools/kisslink/virtual_channel.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include <fcntl.h>
#include <unistd.h>

namespace {
// Runs the link from start to stop: it parses the options, makes the endpoints, announces them and
// hands control to the channel's loop. The stop signals reach that loop through this pipe, whose
// read end is polled with the endpoints. The exit status is 2 for a bad command line, 1 when
// something fails at run time and 0 otherwise.
int stopPipe[2] = {-1, -1};

void onStopSignal(int)
{
    // The handler only writes a byte, which POSIX allows in a signal handler. The pipe does not
    // block, so a full one cannot hang the handler, and the bytes already in it are enough to stop
    // the loop.
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(stopPipe[1], &byte, 1);
}

bool writeReadyFile(const std::string& path, const std::vector<std::string>& endpoints)
{
    // Written under another name and renamed once complete, so a program waiting for the file
    // never finds it half written.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::trunc);
        for (const std::string& e : endpoints)
            out << e << '\n';
        out.flush();
        if (!out)
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}
}  // namespace

int main(int argc, char** argv)
{
    std::string error;
    const auto options = parseLinkOptions(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "kisslink: " << error << '\n';
        return 2;
    }
    if (options->help) {
        std::cout << linkUsage();
        return 0;
    }
    if (options->version) {
        std::cout << "kisslink " << CORVINA_VERSION << '\n';
        return 0;
    }

    if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::cerr << "kisslink: Cannot make a pipe (" << std::strerror(errno) << "); too many open files?\n";
        return 1;
    }
    struct sigaction stop {};
    stop.sa_handler = onStopSignal;
    ::sigemptyset(&stop.sa_mask);
    ::sigaction(SIGINT, &stop, nullptr);
    ::sigaction(SIGTERM, &stop, nullptr);
    ::signal(SIGPIPE, SIG_IGN);  // a TCP host that went away is noticed by the write's result

    const bool verbose = options->verbose;
    VirtualChannel channel([verbose](const std::string& line) {
        if (verbose)
            std::cerr << "kisslink: " << line << std::endl;
    });
    std::vector<std::string> endpoints;
    for (const LinkEndpointOption& e : options->endpoints) {
        std::string name;
        const bool made = e.isTcp ? channel.addTcpListener(e.host, e.port, name, error)
                                  : channel.addPty(e.linkPath, name, error);
        if (!made) {
            std::cerr << "kisslink: " << error << '\n';
            return 1;
        }
        endpoints.push_back(name);
    }
    for (const std::string& e : endpoints)
        std::cout << e << '\n';
    std::cout.flush();
    if (!options->readyFile.empty() && !writeReadyFile(options->readyFile, endpoints)) {
        std::cerr << "kisslink: Cannot write " << options->readyFile << "; choose a folder you can write.\n";
        return 1;
    }

    const bool served = channel.run(stopPipe[0]);
    if (!options->readyFile.empty())
        ::unlink(options->readyFile.c_str());
    if (!served) {
        std::cerr << "kisslink: Waiting for the endpoints failed (" << std::strerror(errno) << ").\n";
        return 1;
    }
    return 0;
}
