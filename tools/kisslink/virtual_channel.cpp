// SPDX-License-Identifier: GPL-3.0-or-later
// The channel's poll loop over ptys and TCP connections.
#include "tools/kisslink/virtual_channel.h"

#include "common/unique_fd.h"
#include "common/write_fully.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {
// Frames waiting for a host that does not read; beyond this the channel drops them, as the air would.
constexpr std::size_t kMaxQueued = 1 << 20;
// How often a pty without a program is looked at again.
constexpr int kHungUpRecheckMs = 100;

// The final return is reached only by a value outside the listed kinds; the switch has no default.
std::string describe(const KissEvent& event)
{
    switch (event.kind) {
    case KissEventKind::DataFrame: return "data frame of " + std::to_string(event.length) + " bytes";
    case KissEventKind::ParameterFrame: return "TNC parameter frame consumed";
    case KissEventKind::ReturnFrame: return "return frame consumed (TNC left KISS mode)";
    case KissEventKind::CommandText:
        return "TNC command text of " + std::to_string(event.length) + " bytes consumed";
    case KissEventKind::OverlongFrame:
        return "frame of " + std::to_string(event.length) + " bytes is too long for the air; dropped";
    }
    return {};
}

// Asks about the present moment: the zero timeout makes poll return at once. POLLHUP is reported
// whether or not it was asked for. A failed poll returns -1 and so counts as not hung up.
bool hungUp(int masterFd)
{
    pollfd p{masterFd, POLLIN, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP) != 0;
}
}  // namespace

// One TNC on the channel, either a pty master or an accepted TCP connection. A pty station
// outlives the programs that use it and switches hungUp on and off, while a TCP station ends for
// good once closed is set. Output that could not be written yet waits in queued.
struct VirtualChannel::Station {
    int number = 0;
    UniqueFd fd;
    bool isPty = false;
    bool hungUp = false;  // pty: no program holds the slave open
    bool closed = false;  // TCP: the connection ended
    std::string name;
    std::string linkPath;
    KissFrameFilter filter;
    std::string queued;

    // The body runs before the members are destroyed, so the link is gone before the master closes
    // and never names a dead pty. TCP stations have an empty path and remove nothing.
    ~Station()
    {
        if (!linkPath.empty())
            ::unlink(linkPath.c_str());
    }
};

VirtualChannel::VirtualChannel(Log log) : log_(std::move(log)) {}

// Defined here because destroying the stations needs the complete Station type, which the header
// only declares.
VirtualChannel::~VirtualChannel() = default;

bool VirtualChannel::addPty(const std::string& linkPath, std::string& slavePath, std::string& error)
{
    // O_NOCTTY keeps the terminal from becoming this process's controlling one. O_NONBLOCK matters
    // because a single loop serves every station, and one blocked read or write would stall them
    // all.
    UniqueFd owned(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    const int master = owned.get();
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
        error = std::string("Cannot make a pseudo-terminal (") + std::strerror(errno) + "); check /dev/pts.";
        return false;
    }
    // From here on the station owns the master, so every early return below closes it.
    auto station = std::make_unique<Station>();
    station->fd = std::move(owned);
    station->isPty = true;
    station->name = ::ptsname(master);
    // Raw from the start, so nothing written before a program sets its own line mode is echoed back.
    if (const UniqueFd slave(::open(station->name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)); slave.valid()) {
        termios tio{};
        if (::tcgetattr(slave.get(), &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(slave.get(), TCSANOW, &tio);
        }
    }
    if (!linkPath.empty()) {
        struct stat st {};
        // lstat looks at the link itself, so a link whose target no longer exists is still found
        // and replaced. If lstat fails for another reason, symlink below reports the trouble.
        if (::lstat(linkPath.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                error = linkPath + " exists and is not a symbolic link; choose another link path.";
                return false;
            }
            ::unlink(linkPath.c_str());
        }
        if (::symlink(station->name.c_str(), linkPath.c_str()) != 0) {
            error = "Cannot make the link " + linkPath + " (" + std::strerror(errno) +
                    "); choose a path in a folder you can write.";
            return false;
        }
        // Set only once the link has been made. Before that, a failed call would let the
        // destructor delete a file that this station did not create.
        station->linkPath = linkPath;
    }
    // The slave opened above is closed again by now, and the master normally reports a hang-up
    // after its last slave closes. Recording that here keeps the first poll in run() from waking
    // at once for it.
    station->hungUp = hungUp(master);
    station->number = nextNumber_++;
    slavePath = station->name;
    log_("station " + std::to_string(station->number) + ": pty " + station->name +
         (linkPath.empty() ? "" : " (" + linkPath + ")"));
    stations_.push_back(std::move(station));
    return true;
}

bool VirtualChannel::addTcpListener(const std::string& host, int port, std::string& endpoint, std::string& error)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string portText = std::to_string(port);
    if (const int rc = ::getaddrinfo(host.c_str(), portText.c_str(), &hints, &found); rc != 0) {
        error = "Cannot listen on " + host + " (" + ::gai_strerror(rc) + "); give an address of this machine.";
        return false;
    }
    UniqueFd listener;
    std::string why;
    // Tries the resolved addresses in turn and keeps the first that can be bound and listened on.
    for (addrinfo* a = found; a != nullptr && !listener.valid(); a = a->ai_next) {
        listener.reset(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol));
        if (!listener.valid())
            continue;
        const int one = 1;
        ::setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        if (::bind(listener.get(), a->ai_addr, a->ai_addrlen) != 0 || ::listen(listener.get(), 8) != 0) {
            // The reason is saved before reset closes the socket, since closing may change errno.
            why = std::strerror(errno);
            listener.reset();
        }
    }
    ::freeaddrinfo(found);
    if (!listener.valid()) {
        error = "Cannot listen on " + host + ":" + portText + " (" + why + "); choose a free port.";
        return false;
    }
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&bound), &length);
    const int boundPort = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                                       : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
    endpoint = "tcp:" + host + ":" + std::to_string(boundPort);
    listeners_.push_back(std::move(listener));
    listenerNames_.push_back(endpoint);
    log_("listening on " + endpoint);
    return true;
}

// Each round rebuilds the poll list, accepts connections, serves the ready stations, then looks
// for reopened ptys and removes ended connections. Stations are erased only in that last step, so
// the pointers in polled stay valid through the round. Accepting may grow stations_, but the
// Station objects themselves do not move.
bool VirtualChannel::run(int stopFd)
{
    std::vector<pollfd> fds;
    std::vector<Station*> polled;
    for (;;) {
        // The layout is fixed: stopFd at index 0, then the listeners, then the polled stations.
        // With two listeners, the first station is at index 3.
        fds.assign(1, {stopFd, POLLIN, 0});
        for (const UniqueFd& listener : listeners_)
            fds.push_back({listener.get(), POLLIN, 0});
        polled.clear();
        bool anyHungUp = false;
        for (const auto& s : stations_) {
            if (s->hungUp) {
                anyHungUp = true;
                continue;  // a hung-up master reports POLLHUP at once: look again on the tick
            }
            // POLLOUT is requested only while output waits. A writable descriptor would otherwise
            // end every poll at once and keep the loop spinning.
            fds.push_back({s->fd.get(), static_cast<short>(POLLIN | (s->queued.empty() ? 0 : POLLOUT)), 0});
            polled.push_back(s.get());
        }
        // Hung-up ptys are not in the list, so only the timeout brings the loop back to them.
        // Without any, it sleeps until something happens.
        const int ready = ::poll(fds.data(), fds.size(), anyHungUp ? kHungUpRecheckMs : -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Any event on stopFd ends the loop, including an error or hang-up, and it comes before
        // all other work of the round.
        if (fds[0].revents != 0)
            return true;
        for (std::size_t i = 0; i < listeners_.size(); ++i) {
            if (fds[1 + i].revents & POLLIN)
                acceptConnection(listeners_[i].get());
        }
        const std::size_t first = 1 + listeners_.size();
        for (std::size_t i = 0; i < polled.size(); ++i) {
            Station& s = *polled[i];
            const short revents = fds[first + i].revents;
            if (revents & POLLIN)
                readFrom(s);
            // The flags are tested again because readFrom, or a frame passed on by an earlier
            // station in this round, may have changed them since poll returned.
            if ((revents & POLLOUT) && !s.hungUp && !s.closed)
                flush(s);
            // A hang-up that arrives together with POLLIN is left alone at first, so that the last
            // bytes are read. Once the input is drained, a later poll or a failing read ends the
            // session.
            if ((revents & (POLLHUP | POLLERR)) && !(revents & POLLIN)) {
                if (s.isPty && !s.hungUp) {
                    s.hungUp = true;
                    s.filter.reset();
                    s.queued.clear();
                    log_("station " + std::to_string(s.number) + ": device closed by its program");
                } else if (!s.isPty) {
                    s.closed = true;
                }
            }
        }
        checkHungUpPtys();
        dropClosedConnections();
    }
}

void VirtualChannel::acceptConnection(int listenFd)
{
    // The listener does not block, so a client that has already gone gives an error here and is
    // simply skipped.
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0)
        return;
    // KISS frames are often small; without this, TCP may hold them back to join them with later
    // data.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto station = std::make_unique<Station>();
    station->fd.reset(fd);
    // Ptys and connections share one counter that only rises, so a number in the log is never
    // reused for a later station.
    station->number = nextNumber_++;
    station->name = "TCP connection";
    log_("station " + std::to_string(station->number) + ": TCP connection opened");
    stations_.push_back(std::move(station));
}

void VirtualChannel::readFrom(Station& from)
{
    char buffer[4096];
    // One read per round, so a busy sender cannot keep the others waiting; what is left makes the
    // next poll return at once.
    const ssize_t got = ::read(from.fd.get(), buffer, sizeof buffer);
    if (got <= 0) {
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        // Reading a master whose slave has closed fails, typically with EIO, so for a pty this is
        // the end of one program's session and not of the station. The filter and queue are
        // emptied so that the next program inherits nothing.
        if (from.isPty) {
            if (!from.hungUp)
                log_("station " + std::to_string(from.number) + ": device closed by its program");
            from.hungUp = true;
            from.filter.reset();
            from.queued.clear();
        } else {
            from.closed = true;
        }
        return;
    }
    std::vector<KissEvent> events;
    from.filter.feed(std::string_view(buffer, static_cast<std::size_t>(got)), events);
    for (const KissEvent& event : events) {
        std::string line = "station " + std::to_string(from.number) + ": " + describe(event);
        // The frame is passed on while the line is still being built, so messages about receivers,
        // such as a dropped frame, are logged before it. A finished line reads: station 1: data
        // frame of 20 bytes, heard by 2.
        if (event.kind == KissEventKind::DataFrame)
            line += ", heard by " + std::to_string(passFrame(from, event.bytes));
        log_(line);
    }
}

// The sender does not hear its own frame. A station counts as having heard it once the frame is in
// its queue, even if part of it has yet to be written.
int VirtualChannel::passFrame(const Station& from, const std::string& frame)
{
    int heard = 0;
    for (const auto& to : stations_) {
        if (to.get() == &from || to->closed)
            continue;
        if (to->isPty && to->hungUp != hungUp(to->fd.get())) {
            // Look now rather than at the next tick: a program that has just opened its device
            // hears the frame, and one that has just closed it leaves nothing stale behind.
            to->hungUp = !to->hungUp;
            to->filter.reset();
            to->queued.clear();
            log_("station " + std::to_string(to->number) + (to->hungUp ? ": device closed by its program" : ": device opened"));
        }
        if (to->hungUp)
            continue;
        // Frames are queued whole or not at all, so a receiver never gets a truncated one. With
        // 1,048,000 bytes waiting, a frame of 576 still fits the limit of 1,048,576, and one of
        // 577 is dropped.
        if (to->queued.size() + frame.size() > kMaxQueued) {
            log_("station " + std::to_string(to->number) + ": not reading; frame dropped");
            continue;
        }
        // Appended behind older output before flushing, which keeps the frames in order.
        to->queued += frame;
        flush(*to);
        ++heard;
    }
    return heard;
}

void VirtualChannel::flush(Station& to)
{
    // What does not go now waits: the fd is full (POLLOUT brings the rest) or gone (the next poll tells).
    const int fd = to.fd.get();
    // Removes from the front as many bytes as the write call reports, so the remainder goes on
    // from the exact byte where this one stopped.
    to.queued.erase(0, to.isPty ? writeFully(fd, to.queued.data(), to.queued.size())
                                : sendFully(fd, to.queued.data(), to.queued.size()));
}

// Runs every round, not only after a timeout, so a busy channel notices a reopened pty as well.
// From the next round its master is polled again.
void VirtualChannel::checkHungUpPtys()
{
    for (const auto& s : stations_) {
        if (!s->isPty || !s->hungUp || hungUp(s->fd.get()))
            continue;
        s->hungUp = false;
        s->filter.reset();
        log_("station " + std::to_string(s->number) + ": device opened");
    }
}

void VirtualChannel::dropClosedConnections()
{
    for (auto it = stations_.begin(); it != stations_.end();) {
        if ((*it)->closed) {
            log_("station " + std::to_string((*it)->number) + ": TCP connection closed");
            // Erasing destroys the station and closes its socket. The returned iterator is the
            // next element, so only the other branch advances.
            it = stations_.erase(it);
        } else {
            ++it;
        }
    }
}
