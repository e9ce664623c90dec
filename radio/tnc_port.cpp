// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/tnc_port.h"

#include "common/unique_fd.h"
#include "common/write_fully.h"
#include "radio/read_buffer.h"
#include "radio/tnc_open.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>

#include <poll.h>
#include <sys/eventfd.h>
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
    bool isSocket = false;
    UniqueFd wakeFd;                 // written by close() and by a loss: ends every wait at once
    std::atomic<bool> closed{false};
    std::atomic<bool> lost{false};
    std::mutex closeMutex;
    std::atomic<int> activeReaders{0};
    TncRefusal refused = TncRefusal::None;
    ReadBuffer inbox;  // the one reader's: bytes read from fd and not yet taken
    mutable std::mutex failureMutex;
    std::string failure;

    ~Impl()
    {
        UniqueFd(fd.exchange(-1)).close();
    }

    void wake() const
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto ignored = ::write(wakeFd.get(), &one, sizeof one);
    }

    // The first reason given is the one kept: later failures follow from it.
    void lose(const std::string& why)
    {
        {
            std::lock_guard lock(failureMutex);
            if (lost.load())
                return;
            failure = why;
            lost.store(true);
        }
        wake();
    }

    std::string lossOnRead(ssize_t got, int error) const
    {
        if (got == 0)
            return isSocket ? "the TNC closed the TCP connection" : "the device hung up (unplugged or switched off?)";
        return std::string("reading from the TNC failed: ") + std::strerror(error);
    }

    bool ended() const { return closed.load() || lost.load(); }

    // Waits until fd is readable; false once the port is closed or lost.
    bool waitReadable()
    {
        for (;;) {
            if (ended() || fd.load() < 0)
                return false;
            pollfd fds[2] = {{wakeFd.get(), POLLIN, 0}, {fd.load(), POLLIN, 0}};
            const int ready = ::poll(fds, 2, -1);
            if (ready < 0) {
                if (errno == EINTR)
                    continue;
                lose(std::string("waiting for the TNC failed: ") + std::strerror(errno));
                return false;
            }
            if (fds[0].revents != 0)
                return false;
            if (fds[1].revents & POLLIN)
                return true;
            if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) {
                lose(isSocket ? "the TCP connection to the TNC broke" : "the device hung up (unplugged or switched off?)");
                return false;
            }
        }
    }

    // Reads up to n bytes once data is there; 0 once the port is closed or lost. Counted as a
    // reader meanwhile, so close() leaves fd open until it is done.
    std::size_t readDevice(std::uint8_t* out, std::size_t n)
    {
        activeReaders.fetch_add(1);
        const std::size_t got = readOnce(out, n);
        activeReaders.fetch_sub(1);
        activeReaders.notify_all();
        return got;
    }

    std::size_t readOnce(std::uint8_t* out, std::size_t n)
    {
        for (;;) {
            if (!waitReadable())
                return 0;
            const ssize_t got = ::read(fd, out, n);
            if (got > 0)
                return static_cast<std::size_t>(got);
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            lose(lossOnRead(got, errno));
            return 0;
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
    return impl_->fd >= 0 && !impl_->ended();
}

std::string TncPort::failure() const
{
    std::lock_guard lock(impl_->failureMutex);
    return impl_->failure;
}

bool TncPort::refused() const
{
    return impl_->refused != TncRefusal::None;
}

TncRefusal TncPort::refusal() const
{
    return impl_->refused;
}

// Bytes that came before a loss are still handed out; after close() none are.
std::size_t TncPort::readSome(std::uint8_t* out, std::size_t n)
{
    if (impl_->closed.load())
        return 0;
    return impl_->inbox.readSome(out, n, [this](std::uint8_t* to, std::size_t m) { return impl_->readDevice(to, m); });
}

// Counted as a reader while it looks, so close() leaves fd open until it is done.
bool TncPort::byteWaiting()
{
    if (impl_->closed.load())
        return false;
    if (impl_->inbox.holdsBytes())
        return true;
    impl_->activeReaders.fetch_add(1);
    pollfd fds{impl_->fd.load(), POLLIN, 0};
    const bool readable = !impl_->ended() && fds.fd >= 0 && ::poll(&fds, 1, 0) > 0 && (fds.revents & POLLIN) != 0;
    impl_->activeReaders.fetch_sub(1);
    impl_->activeReaders.notify_all();
    return readable;
}

bool TncPort::writeBytes(ByteView bytes)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t n = bytes.size();
    std::lock_guard lock(impl_->closeMutex);  // close() must not take the fd from under a write
    if (!isOpen())
        return false;
    const int fd = impl_->fd.load();
    if ((impl_->isSocket ? sendFully(fd, data, n) : writeFully(fd, data, n)) == n)
        return true;
    impl_->lose(std::string("writing to the TNC failed: ") + (errno != 0 ? std::strerror(errno) : "nothing written"));
    return false;
}

void TncPort::close()
{
    std::lock_guard lock(impl_->closeMutex);
    if (impl_->closed.exchange(true))
        return;
    if (impl_->wakeFd.valid())
        impl_->wake();
    // A reader may still be inside poll() or read() on fd: let it leave before the fd goes.
    for (int readers = impl_->activeReaders.load(); readers != 0; readers = impl_->activeReaders.load())
        impl_->activeReaders.wait(readers);
    UniqueFd(impl_->fd.exchange(-1)).close();
}

std::unique_ptr<TncPort> notOpenTncPort()
{
    auto impl = std::make_unique<TncPort::Impl>();
    impl->wakeFd.reset(::eventfd(0, EFD_CLOEXEC));
    return std::unique_ptr<TncPort>(new TncPort(std::move(impl)));
}

std::unique_ptr<TncPort> openTncDevice(const std::string& device, int speedBps, const TncOpenLimits& limits)
{
    auto impl = std::make_unique<TncPort::Impl>();
    impl->wakeFd.reset(::eventfd(0, EFD_CLOEXEC));
    impl->isSocket = device.rfind("tcp:", 0) == 0;
    OpenedDevice opened = impl->isSocket ? connectTcpDevice(std::string_view(device).substr(4), limits)
                                         : openSerialDevice(device, speedBps);
    impl->fd = opened.fd;
    impl->failure = std::move(opened.failure);
    impl->refused = opened.refused;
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
