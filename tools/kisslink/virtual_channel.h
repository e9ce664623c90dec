// SPDX-License-Identifier: GPL-3.0-or-later
// One radio channel shared by several virtual TNCs: each host's data frames reach every other host.
#pragma once

#include "common/unique_fd.h"
#include "tools/kisslink/kiss_frame_filter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class VirtualChannel {
public:
    using Log = std::function<void(const std::string& line)>;

    explicit VirtualChannel(Log log);
    VirtualChannel(const VirtualChannel&) = delete;
    VirtualChannel& operator=(const VirtualChannel&) = delete;
    ~VirtualChannel();  // closes every endpoint and removes the links it made

    // A new pty whose slave a program opens as its serial TNC. With a link path, a symbolic link
    // there names the slave (an old link is replaced; any other file is left alone and refused).
    // Gives the slave's path, or false with a sentence in `error`.
    bool addPty(const std::string& linkPath, std::string& slavePath, std::string& error);

    // A KISS-over-TCP endpoint; every connection to it is one more TNC on the channel. Port 0 takes
    // a free port. Gives "tcp:HOST:PORT", or false with a sentence in `error`.
    bool addTcpListener(const std::string& host, int port, std::string& endpoint, std::string& error);

    // Serves until `stopFd` turns readable. False when waiting failed.
    bool run(int stopFd);

    struct Station;

private:
    void acceptConnection(int listenFd);
    void readFrom(Station& from);
    // The number of stations the frame went to.
    int passFrame(const Station& from, const std::string& frame);
    void flush(Station& to);
    void checkHungUpPtys();
    void dropClosedConnections();

    Log log_;
    std::vector<UniqueFd> listeners_;
    std::vector<std::string> listenerNames_;
    std::vector<std::unique_ptr<Station>> stations_;
    int nextNumber_ = 1;
};
