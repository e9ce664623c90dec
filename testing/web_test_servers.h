// SPDX-License-Identifier: GPL-3.0-or-later
// Loopback servers for web fetch tests: one that answers each request through a handler (so it can
// tell sites apart by their Host line), plain or over TLS, and test certificates made with the
// openssl tool into a temporary folder: a certificate authority, a server certificate it signed, and
// a self-signed one nobody trusts.
#pragma once

#include "testing/loopback_port.h"
#include "testing/temporary_folder.h"

#include <openssl/ssl.h>
#include <zlib.h>

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

// Certificates for "localhost" and 127.0.0.1, made once per test program.
struct TestCertificates {
    TemporaryFolder folder{"corvina-web-certs"};
    std::string caFile, serverCert, serverKey, selfSignedCert, selfSignedKey;
    bool ok = false;

    static const TestCertificates& get()
    {
        static const TestCertificates certificates;
        return certificates;
    }

private:
    TestCertificates()
    {
        if (!folder.ok())
            return;
        const std::string f = folder.path() + "/";
        caFile = f + "ca.pem";
        serverCert = f + "server.pem";
        serverKey = f + "server.key";
        selfSignedCert = f + "self.pem";
        selfSignedKey = f + "self.key";
        const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
        const std::string names = "subjectAltName=DNS:localhost,IP:127.0.0.1";
        const std::string commands =
            "cd " + folder.path() + " && echo '" + names + "' > san.cnf" +
            " && openssl req -x509" + key + " -keyout ca.key -out ca.pem -days 2 -subj /CN=CorvinaTestCA" +
            " && openssl req" + key + " -keyout server.key -out server.csr -subj /CN=localhost" +
            " && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out server.pem"
            " -days 2 -extfile san.cnf" +
            " && openssl req -x509" + key + " -keyout self.key -out self.pem -days 2 -subj /CN=localhost"
            " -addext " + names + " >/dev/null 2>&1";
        ok = std::system(("(" + commands + ") >/dev/null 2>&1").c_str()) == 0;
    }
};

struct WebTestReply {
    enum class End { Close, Hold, Reset };  // Hold: until the client goes; Reset: RST after the bytes
    std::string bytes;
    End end = End::Close;
};

// Answers each connection, one after another on its own thread, with handler(request).
class WebTestServer {
public:
    using Handler = std::function<WebTestReply(const std::string& request)>;

    // With a certificate and key, every connection is TLS.
    explicit WebTestServer(Handler handler, const std::string& cert = {}, const std::string& key = {})
        : handler_(std::move(handler))
    {
        if (!cert.empty()) {
            tls_ = SSL_CTX_new(TLS_server_method());
            SSL_CTX_use_certificate_chain_file(tls_, cert.c_str());
            SSL_CTX_use_PrivateKey_file(tls_, key.c_str(), SSL_FILETYPE_PEM);
        }
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        thread_ = std::thread([this] { serve(); });
    }
    ~WebTestServer()
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(wake_, &one, sizeof one);
        thread_.join();
        ::close(wake_);
        if (tls_)
            SSL_CTX_free(tls_);
    }
    WebTestServer(const WebTestServer&) = delete;
    WebTestServer& operator=(const WebTestServer&) = delete;

    int port() const { return listener_.port(); }

    std::vector<std::string> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    bool waitForRequests(std::size_t count) const
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return requests_.size() >= count; });
    }

private:
    // True when fd is readable; false once the server is stopping (or after 10 s).
    bool readable(int fd) const
    {
        pollfd fds[2] = {{fd, POLLIN, 0}, {wake_, POLLIN, 0}};
        return ::poll(fds, 2, 10'000) > 0 && !fds[1].revents && fds[0].revents;
    }

    void serve()
    {
        while (readable(listener_.fd())) {
            const int connection = ::accept4(listener_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            const timeval limit{10, 0};  // a blocking TLS step never holds the server for good
            ::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            SSL* ssl = nullptr;
            if (tls_) {
                ssl = SSL_new(tls_);
                SSL_set_fd(ssl, connection);
                if (SSL_accept(ssl) != 1) {
                    SSL_free(ssl);
                    ::close(connection);
                    continue;
                }
            }
            answer(connection, ssl);
            if (ssl) {
                SSL_shutdown(ssl);
                SSL_free(ssl);
            }
            ::close(connection);
        }
    }

    void answer(int connection, SSL* ssl)
    {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && ((ssl && SSL_pending(ssl) > 0) || readable(connection))) {
            const int got = ssl ? SSL_read(ssl, buffer, sizeof buffer)
                                : static_cast<int>(::recv(connection, buffer, sizeof buffer, 0));
            if (got <= 0)
                return;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        const WebTestReply reply = handler_(request);
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        changed_.notify_all();
        for (std::size_t at = 0; at < reply.bytes.size();) {
            const int piece = static_cast<int>(std::min<std::size_t>(reply.bytes.size() - at, 16'384));
            const int sent = ssl ? SSL_write(ssl, reply.bytes.data() + at, piece)
                                 : static_cast<int>(::send(connection, reply.bytes.data() + at, piece, MSG_NOSIGNAL));
            if (sent <= 0)
                return;
            at += static_cast<std::size_t>(sent);
        }
        if (reply.end == WebTestReply::End::Hold) {
            while (readable(connection) && ::recv(connection, buffer, sizeof buffer, 0) > 0) {
            }
        } else if (reply.end == WebTestReply::End::Reset) {
            const linger reset{1, 0};
            ::setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        }
    }

    Handler handler_;
    SSL_CTX* tls_ = nullptr;
    LoopbackPort listener_{8, true};
    int wake_ = -1;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<std::string> requests_;
    std::thread thread_;
};

// The value of a request's header line (name as sent, e.g. "Host"), or "" without one.
inline std::string headerValue(const std::string& request, const std::string& name)
{
    const auto at = request.find("\r\n" + name + ": ");
    if (at == std::string::npos)
        return {};
    const auto start = at + name.size() + 4;
    return request.substr(start, request.find("\r\n", start) - start);
}

// `piece` repeated `repeats` times, compressed as gzip (windowBits 31) or zlib "deflate" (15); fed
// piece by piece, so a bomb that inflates to many MB never sits whole in memory here either.
inline std::string compressed(const std::string& piece, int windowBits, std::size_t repeats = 1)
{
    z_stream stream{};
    deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
    std::string out;
    char buffer[65'536];
    for (std::size_t left = repeats;; --left) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
        stream.avail_in = left > 0 ? static_cast<uInt>(piece.size()) : 0;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
        if (left == 0)
            break;
    }
    deflateEnd(&stream);
    return out;
}
