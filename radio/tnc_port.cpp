#include "tnc_port.h"

#include "unique_fd.h"
#include "write_fully.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

std::string tncDeviceFor(const std::string& comName, const std::string& configuredDevice)
{
    if (!configuredDevice.empty())
        return configuredDevice;
    const int n = comName.size() > 3 ? std::atoi(comName.c_str() + 3) : 1;
    return "/dev/ttyS" + std::to_string(n > 0 ? n - 1 : 0);
}

struct TncPort::Impl {
    std::atomic<int> fd{-1};
    UniqueFd wakeFd;                 // written once by close(): ends every wait at once
    std::atomic<bool> closed{false};
    std::atomic<bool> failed{false};  // the device went away; readers wait for close()
    std::mutex closeMutex;
    std::atomic<int> activeReaders{0};
    std::string failure;

    ~Impl()
    {
        UniqueFd(fd.exchange(-1)).close();
    }

    // Waits until fd is readable or the port is closed. False when the port is closed.
    bool waitReadable()
    {
        for (;;) {
            if (closed.load())
                return false;
            pollfd fds[2] = {{wakeFd.get(), POLLIN, 0}, {failed.load() ? -1 : fd.load(), POLLIN, 0}};
            const int ready = ::poll(fds, 2, -1);
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                return false;  // cannot wait: behave as closed rather than spin
            }
            if (fds[0].revents != 0)
                return false;
            if (fds[1].revents & POLLIN)
                return true;
            if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL))
                failed.store(true);  // device gone: from now on wait for close() alone
        }
    }

    // Reads up to n bytes once data is there; 0 when the port is closed.
    std::size_t readSome(std::uint8_t* out, std::size_t n)
    {
        for (;;) {
            if (!waitReadable())
                return 0;
            const ssize_t got = ::read(fd, out, n);
            if (got > 0)
                return static_cast<std::size_t>(got);
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            failed.store(true);  // end of file or a device error: the TNC went away
        }
    }
};

TncPort::TncPort(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

TncPort::~TncPort()
{
    close();
}

bool TncPort::isOpen() const
{
    return impl_->fd >= 0 && !impl_->closed.load();
}

std::string TncPort::failure() const
{
    return impl_->failure;
}

std::optional<std::uint8_t> TncPort::readByte()
{
    std::uint8_t b = 0;
    if (readBytes(&b, 1) != 1)
        return std::nullopt;
    return b;
}

std::size_t TncPort::readBytes(std::uint8_t* out, std::size_t n)
{
    impl_->activeReaders.fetch_add(1);
    std::size_t count = 0;
    while (count < n) {
        const std::size_t got = impl_->readSome(out + count, n - count);
        if (got == 0)
            break;
        count += got;
    }
    impl_->activeReaders.fetch_sub(1);
    impl_->activeReaders.notify_all();
    return count;
}

void TncPort::writeBytes(const std::uint8_t* data, std::size_t n)
{
    std::lock_guard lock(impl_->closeMutex);  // close() must not take the fd from under a write
    if (!isOpen() || impl_->failed.load())
        return;
    // A failed write is not reported; the link gives no way to tell.
    writeFully(impl_->fd.load(), data, n);
}

void TncPort::close()
{
    std::lock_guard lock(impl_->closeMutex);
    if (impl_->closed.exchange(true))
        return;
    if (impl_->wakeFd.valid()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto ignored = ::write(impl_->wakeFd.get(), &one, sizeof one);
    }
    // A reader may still be inside poll() or read() on fd: let it leave before the fd goes.
    for (int readers = impl_->activeReaders.load(); readers != 0; readers = impl_->activeReaders.load())
        impl_->activeReaders.wait(readers);
    UniqueFd(impl_->fd.exchange(-1)).close();
}

namespace {

speed_t termiosSpeed(int bps)
{
    switch (bps) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    default: return B1200;
    }
}

int openSerial(const std::string& path, int speedBps, std::string& failure)
{
    // O_NONBLOCK only for the open itself: a line without carrier detect and with CLOCAL clear
    // would otherwise hold open() until the TNC raises DCD, which many never do.
    UniqueFd owned(::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK));
    const int fd = owned.get();
    if (fd < 0) {
        failure = "cannot open " + path + ": " + std::strerror(errno);
        return -1;
    }
    // The device is ours alone: a second program reading the same TNC would take part of every
    // frame's bytes, so while another port holds it this one stays not open.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        failure = "cannot open " + path + ": it is in use by another program; stop that program or choose another port";
        return -1;
    }
    termios tio{};
    if (::tcgetattr(fd, &tio) == 0) {
        ::cfmakeraw(&tio);  // 8 data bits, no parity, no echo, no line editing
        tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CSIZE);
        tio.c_cflag |= CS8 | CLOCAL | CREAD;
        tio.c_cc[VMIN] = 1;
        tio.c_cc[VTIME] = 0;
        ::cfsetispeed(&tio, termiosSpeed(speedBps));
        ::cfsetospeed(&tio, termiosSpeed(speedBps));
        ::tcsetattr(fd, TCSANOW, &tio);  // a device that refuses line settings still carries bytes
    }
    // Reads and writes block from here on, as the frame reader expects.
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return owned.release();
}

int connectTcp(const std::string& hostPort, std::string& failure)
{
    const auto colon = hostPort.rfind(':');
    if (colon == std::string::npos) {
        failure = "a TCP TNC is written tcp:HOST:PORT, not tcp:" + hostPort;
        return -1;
    }
    const std::string host = hostPort.substr(0, colon);
    const std::string port = hostPort.substr(colon + 1);
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (const int rc = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found); rc != 0) {
        failure = "cannot find TNC host " + host + ": " + ::gai_strerror(rc);
        return -1;
    }
    UniqueFd fd;
    for (addrinfo* a = found; a != nullptr; a = a->ai_next) {
        fd.reset(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
        if (!fd.valid())
            continue;
        if (::connect(fd.get(), a->ai_addr, a->ai_addrlen) == 0)
            break;
        failure = "cannot connect to TNC at " + hostPort + ": " + std::strerror(errno);
        fd.reset();
    }
    ::freeaddrinfo(found);
    if (fd.valid()) {
        const int one = 1;
        ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        failure.clear();
    }
    return fd.release();
}

}  // namespace

std::unique_ptr<TncPort> notOpenTncPort()
{
    auto impl = std::make_unique<TncPort::Impl>();
    impl->wakeFd.reset(::eventfd(0, EFD_CLOEXEC));
    return std::unique_ptr<TncPort>(new TncPort(std::move(impl)));
}

std::unique_ptr<TncPort> openTncDevice(const std::string& device, int speedBps)
{
    auto impl = std::make_unique<TncPort::Impl>();
    impl->wakeFd.reset(::eventfd(0, EFD_CLOEXEC));
    if (device.rfind("tcp:", 0) == 0)
        impl->fd = connectTcp(device.substr(4), impl->failure);
    else
        impl->fd = openSerial(device, speedBps, impl->failure);
    return std::unique_ptr<TncPort>(new TncPort(std::move(impl)));
}

std::unique_ptr<TncPort> openTncPort(int portIndex, int speedBps,
                                     const std::function<std::string(const std::string& comName)>& configuredDevice)
{
    const auto name = comPortName(portIndex);
    if (!name)
        return notOpenTncPort();
    return openTncDevice(tncDeviceFor(*name, configuredDevice ? configuredDevice(*name) : std::string{}), speedBps);
}
