// SPDX-License-Identifier: GPL-3.0-or-later
// The web fetch against loopback servers: sites told apart by the Host line, TLS with a made
// certificate authority, decoding, the page cap, status lines, redirects and every way a fetch ends.
#include "gateway/service/web_fetch.h"
#include "gateway/service/web_reply.h"
#include "testing/http_test_server.h"
#include "testing/web_test_servers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace {

using namespace std::chrono_literals;
using End = WebTestReply::End;

// Completes a reply from its status line and any header lines. The head must come without a
// trailing line break, since the first "\r\n" is added here. Content-Length counts the body's
// bytes as sent, so a compressed body is measured compressed.
std::string response(const std::string& head, const std::string& body)
{
    return head + "\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// Two sites on one address, by the Host line.
WebTestReply twoSites(const std::string& request)
{
    // The comparison is exact: "localhost" in lower case gets site A and any other spelling or
    // name gets site B. The tests below rely on that to tell from the page which name was sent.
    const std::string host = headerValue(request, "Host");
    return {response("HTTP/1.1 200 OK\r\nContent-Type: text/html", host == "localhost" ? "site A" : "site B")};
}

// Holds the arguments of one webFetch call and records what its callbacks report. The counts and
// host list are not reset between calls, so the tests build a new one for each fetch.
struct Fetcher {
    WebMode mode = WebMode::Http10;
    FetchOptions options;
    int connectedCalls = 0;
    std::vector<std::string> checkedHosts;
    std::string bannedHost = "banned.invalid";

    // The host check answers with nullopt to let a host through, or with the text of the refusal.
    // No address check is passed here, which is why the tests of looked-up addresses call webFetch
    // directly. Both callbacks capture this object, so it has to outlive the call.
    FetchResult fetch(WebScheme scheme, const std::string& host, const std::string& path,
                      const StopFlag* stop = nullptr)
    {
        return webFetch({scheme, host, path}, mode, options, stop,
                        [this](const std::string& checked) -> std::optional<std::string> {
                            checkedHosts.push_back(checked);
                            if (checked == bannedHost)
                                return "That page not allowed.\r";
                            return std::nullopt;
                        },
                        [this] { ++connectedCalls; });
    }
};

// Both schemes get the same port, so a URL without a port reaches the loopback server whether it
// is http or https. A test that runs a plain and a TLS server side by side must set httpsPort
// again afterwards.
Fetcher fetcherFor(WebMode mode, int port)
{
    Fetcher fetcher;
    fetcher.mode = mode;
    fetcher.options.port = port;
    fetcher.options.httpsPort = port;
    fetcher.options.timeLimit = 10s;
    return fetcher;
}

TEST(WebFetchSites, EachModeAsksForTheSiteByItsHostLine)
{
    // One server takes all four fetches and its request list keeps growing, so the newest entry is
    // the one that belongs to the fetch just made.
    WebTestServer server(twoSites);
    for (const auto mode : {WebMode::Http10, WebMode::Today}) {
        for (const std::string host : {"localhost", "127.0.0.1"}) {
            SCOPED_TRACE(host + (mode == WebMode::Today ? " today" : " 1.0"));
            Fetcher fetcher = fetcherFor(mode, server.port());
            // The space in the path has to be escaped, or it would split the request line into one
            // word too many. It arrives as "/p%20q" in both modes.
            const FetchResult result = fetcher.fetch(WebScheme::Http, host, "/p q");
            const std::string body = host == "localhost" ? "site A" : "site B";
            EXPECT_EQ(result.outcome, FetchOutcome::Complete);
            EXPECT_EQ(fetcher.connectedCalls, 1);
            ASSERT_FALSE(server.requests().empty());
            const std::string request = server.requests().back();
            // The 1.0 mode hands over the whole response, head included, so the page must equal
            // the bytes that the server builds for the same request. The today mode separates the
            // head into status, reason and content type and leaves the body alone as the page. In
            // neither mode does the Host line carry the server's port.
            if (mode == WebMode::Http10) {
                EXPECT_EQ(request, "GET /p%20q HTTP/1.0\r\nHost: " + host + "\r\n\r\n");
                EXPECT_EQ(result.page, twoSites(request).bytes);
            } else {
                EXPECT_TRUE(request.starts_with("GET /p%20q HTTP/1.1\r\nHost: " + host + "\r\n")) << request;
                EXPECT_EQ(headerValue(request, "Accept-Encoding"), "gzip, deflate");
                EXPECT_EQ(result.page, body);
                EXPECT_EQ(result.status, 200);
                EXPECT_EQ(result.reason, "OK");
                EXPECT_EQ(result.contentType, "text/html");
            }
        }
    }
}

// One combination of server certificate and CA setting with the outcome it must lead to.
// Verification needs both halves: a certificate signed by the made authority and the file that
// names this authority.
struct TlsCase {
    const char* name;
    bool trustedCertificate;
    bool caFileGiven;
    WebMode mode;
    FetchOutcome outcome;
};

class WebFetchTls : public testing::TestWithParam<TlsCase> {};

TEST_P(WebFetchTls, VerifiesTheCertificateAgainstTheCaFile)
{
    const auto& certificates = TestCertificates::get();
    ASSERT_TRUE(certificates.ok);
    const TlsCase& c = GetParam();
    // Certificate and key are chosen by the same flag because they must belong together; a mixed
    // pair could not complete a handshake, and the test would fail for the wrong reason.
    WebTestServer server(twoSites, c.trustedCertificate ? certificates.serverCert : certificates.selfSignedCert,
                         c.trustedCertificate ? certificates.serverKey : certificates.selfSignedKey);
    Fetcher fetcher = fetcherFor(c.mode, server.port());
    if (c.caFileGiven)
        fetcher.options.caFile = certificates.caFile;
    const FetchResult result = fetcher.fetch(WebScheme::Https, "localhost", "/");
    EXPECT_EQ(result.outcome, c.outcome);
    if (c.outcome == FetchOutcome::Complete) {
        EXPECT_EQ(fetcher.connectedCalls, 1);
        ASSERT_EQ(server.requests().size(), 1u);
        if (c.mode == WebMode::Http10) {
            EXPECT_EQ(server.requests()[0], "GET / HTTP/1.0\r\nHost: localhost\r\n\r\n");
        }
        // Only the end is compared because the 1.0 page starts with the response head while the
        // today page is the body alone.
        EXPECT_TRUE(result.page.ends_with("site A")) << result.page;
    } else {
        // A failed verification comes before the connected callback and before any request is
        // written, so the server must have seen nothing of the path that was asked for.
        EXPECT_EQ(fetcher.connectedCalls, 0);
        EXPECT_EQ(result.failedAt, "localhost");
        EXPECT_TRUE(server.requests().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Certificates, WebFetchTls,
    testing::Values(TlsCase{"Trusted10", true, true, WebMode::Http10, FetchOutcome::Complete},
                    TlsCase{"TrustedToday", true, true, WebMode::Today, FetchOutcome::Complete},
                    TlsCase{"CaFileNotGiven", true, false, WebMode::Today, FetchOutcome::CantVerify},
                    TlsCase{"SelfSigned10", false, true, WebMode::Http10, FetchOutcome::CantVerify},
                    TlsCase{"SelfSignedToday", false, true, WebMode::Today, FetchOutcome::CantVerify}),
    [](const auto& info) { return std::string(info.param.name); });

// A complete reply as the server sends it, byte for byte, and what the fetch must make of it. The
// reply brings its own head, so a case can announce a length or an encoding that response() would
// not write.
struct BodyCase {
    const char* name;
    std::string reply;
    FetchOutcome outcome;
    std::string page;  // with Cut: 65,536 of these bytes' first one
};

const std::string kText = "<html>decoded page</html>";

class WebFetchBody : public testing::TestWithParam<BodyCase> {};

TEST_P(WebFetchBody, IsDecodedAndCappedAtTheDecodedSize)
{
    const std::string reply = GetParam().reply;
    // The handler refers to the local reply string. The string is declared before the server and
    // so is destroyed after it, which keeps it valid for as long as the server can call the
    // handler.
    WebTestServer server([&](const std::string&) { return WebTestReply{reply}; });
    Fetcher fetcher = fetcherFor(WebMode::Today, server.port());
    const FetchResult result = fetcher.fetch(WebScheme::Http, "127.0.0.1", "/");
    EXPECT_EQ(result.outcome, GetParam().outcome);
    if (GetParam().outcome == FetchOutcome::Cut)
        EXPECT_EQ(result.page, std::string(65'536, GetParam().page.at(0)));
    else
        EXPECT_EQ(result.page, GetParam().page);
}

// Chunk sizes are hexadecimal: 6 covers "<html>" and 13 is 19 bytes, the 12 of "decoded page" and
// the 7 of "</html>". The gzip bomb is 64 times 1 MiB once decoded and 70,000 plain bytes are also
// over 65,536, so both are cut. The short reply brings 9 of its 100 announced bytes; it counts as
// broken, yet those 9 bytes are still returned.
INSTANTIATE_TEST_SUITE_P(
    Bodies, WebFetchBody,
    testing::Values(
        BodyCase{"Chunked",
                 "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n6\r\n<html>\r\n13\r\ndecoded page</html>\r\n0\r\n\r\n",
                 FetchOutcome::Complete, kText},
        BodyCase{"Gzip", response("HTTP/1.1 200 OK\r\nContent-Encoding: gzip", compressed(kText, 31)),
                 FetchOutcome::Complete, kText},
        BodyCase{"Deflate", response("HTTP/1.1 200 OK\r\nContent-Encoding: deflate", compressed(kText, 15)),
                 FetchOutcome::Complete, kText},
        BodyCase{"GzipBombOf64MiB",
                 response("HTTP/1.1 200 OK\r\nContent-Encoding: gzip", compressed(std::string(1 << 20, 'z'), 31, 64)),
                 FetchOutcome::Cut, "z"},
        BodyCase{"PlainOverTheCap", response("HTTP/1.1 200 OK", std::string(70'000, 'x')), FetchOutcome::Cut, "x"},
        BodyCase{"ShortOfItsLength", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly this", FetchOutcome::Broken,
                 "only this"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WebFetchStatus, ReasonPhraseIsTheServersOrTheStandardOne)
{
    struct Case {
        std::string statusLine;
        int status;
        std::string reason;
        std::string line;
    };
    // A phrase sent by the server wins, even an unusual one. A missing phrase, or an empty one
    // after a trailing space as with 503, is replaced by the standard phrase. For 599 there is
    // none, so the reason stays empty and the line ends right after the number, without a space.
    const Case cases[] = {
        {"HTTP/1.1 404 Not Found", 404, "Not Found", "HTTP 404 Not Found\r"},
        {"HTTP/1.1 404 Nobody Home", 404, "Nobody Home", "HTTP 404 Nobody Home\r"},
        {"HTTP/1.1 404", 404, "Not Found", "HTTP 404 Not Found\r"},
        {"HTTP/1.1 503 ", 503, "Service Unavailable", "HTTP 503 Service Unavailable\r"},
        {"HTTP/1.1 599", 599, "", "HTTP 599\r"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statusLine);
        WebTestServer server([&](const std::string&) { return WebTestReply{response(c.statusLine, "page")}; });
        Fetcher fetcher = fetcherFor(WebMode::Today, server.port());
        const FetchResult result = fetcher.fetch(WebScheme::Http, "127.0.0.1", "/");
        // An error status is no failed fetch: the page arrived whole, so the outcome is Complete
        // and only the status tells 404 from 200.
        EXPECT_EQ(result.outcome, FetchOutcome::Complete);
        EXPECT_EQ(result.page, "page");
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(web_reply::httpStatus(result.status, result.reason), c.line);
    }
}

// /hop/N redirects to /hop/N-1 until /hop/0; /to?URL redirects to URL; anything else is its own page.
WebTestReply redirecting(const std::string& request)
{
    // The path is the second word of the request line. In "GET /hop/2 HTTP/1.1" start is 4 and the
    // next space is at 10, so six characters are taken, "/hop/2".
    const auto start = request.find(' ') + 1;
    const std::string path = request.substr(start, request.find(' ', start) - start);
    const std::string host = headerValue(request, "Host");
    // The number starts after the five characters of "/hop/", so /hop/2 answers with a Location of
    // /hop/1. That target names no host, which makes the fetch resolve it against the current one.
    // /hop/0 is excepted and falls through to the last return, which ends the chain.
    if (path.starts_with("/hop/") && path != "/hop/0")
        return {response("HTTP/1.1 301 Moved Permanently\r\nLocation: /hop/" + std::to_string(std::stoi(path.substr(5)) - 1),
                         "moved")};
    if (path == "/loop")
        return {response("HTTP/1.1 307 Temporary Redirect\r\nLocation: http://" + host + "/loop", "again")};
    if (path.starts_with("/to?"))
        return {response("HTTP/1.1 302 Found\r\nLocation: " + path.substr(4), "elsewhere")};
    // The page repeats the Host line and the path, so the test can read from it where the fetch
    // finally ended.
    return {response("HTTP/1.1 200 OK", host + path)};
}

TEST(WebFetchRedirects, AreFollowedThroughTheHostCheckAndOnlyToDefaultPorts)
{
    struct Case {
        std::string path;
        FetchOutcome outcome;
        std::vector<std::string> followed;  // host + path of each target
        std::string page;
        std::string failedAt;
        std::string notFollowed = {};
    };
    const Case cases[] = {
        {"/hop/2", FetchOutcome::Complete, {"127.0.0.1/hop/1", "127.0.0.1/hop/0"}, "127.0.0.1/hop/0", ""},
        {"/hop/5", FetchOutcome::Complete,
         {"127.0.0.1/hop/4", "127.0.0.1/hop/3", "127.0.0.1/hop/2", "127.0.0.1/hop/1", "127.0.0.1/hop/0"},
         "127.0.0.1/hop/0", ""},
        {"/hop/6", FetchOutcome::TooManyRedirects,
         {"127.0.0.1/hop/5", "127.0.0.1/hop/4", "127.0.0.1/hop/3", "127.0.0.1/hop/2", "127.0.0.1/hop/1"}, "moved", ""},
        {"/loop", FetchOutcome::TooManyRedirects,
         {"127.0.0.1/loop", "127.0.0.1/loop", "127.0.0.1/loop", "127.0.0.1/loop", "127.0.0.1/loop"}, "again", ""},
        {"/to?http://localhost/b?x=1", FetchOutcome::Complete, {"localhost/b?x=1"}, "localhost/b?x=1", ""},
        {"/to?http://localhost:80/c", FetchOutcome::Complete, {"localhost/c"}, "localhost/c", ""},
        {"/to?http://localhost:8080/c", FetchOutcome::CantConnect, {}, "elsewhere", "localhost:8080"},
        {"/to?https://localhost:80/c", FetchOutcome::CantConnect, {}, "elsewhere", "localhost:80"},
        {"/to?http://banned.invalid/", FetchOutcome::Refused, {}, "elsewhere", ""},
        {"/to?ftp://localhost/f", FetchOutcome::NotFollowed, {}, "elsewhere", "", "ftp://localhost/f"},
        {"/to?file:///etc/passwd", FetchOutcome::NotFollowed, {}, "elsewhere", "", "file:///etc/passwd"},
        {"/to?GOPHER://h:70/1x?q", FetchOutcome::NotFollowed, {}, "elsewhere", "", "gopher://h/1x?q"},
        // A user part is no part of the host: the host after it is judged, and it alone reached.
        {"/to?http://banned.invalid@localhost/u", FetchOutcome::Complete, {"localhost/u"}, "localhost/u", ""},
    };
    WebTestServer server(redirecting);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        Fetcher fetcher = fetcherFor(WebMode::Today, server.port());
        // The server is shared by all cases, so only the growth of its list counts for this one.
        const std::size_t before = server.requests().size();
        const FetchResult result = fetcher.fetch(WebScheme::Http, "127.0.0.1", c.path);
        EXPECT_EQ(result.outcome, c.outcome);
        EXPECT_EQ(result.page, c.page);
        EXPECT_EQ(result.failedAt, c.failedAt);
        // However many redirects are followed, the connected callback fires once, at the first
        // connection.
        EXPECT_EQ(fetcher.connectedCalls, 1);
        std::vector<std::string> followed;
        for (const FetchRedirect& redirect : result.redirects)
            followed.push_back(redirect.to.host + redirect.to.path);
        EXPECT_EQ(followed, c.followed);
        // One request for the first URL and one for each followed target. A target that is
        // refused, not followed or on another port must add none.
        EXPECT_EQ(server.requests().size() - before, c.followed.size() + 1);
        if (c.outcome == FetchOutcome::Refused) {
            EXPECT_EQ(result.refusal, "That page not allowed.\r");
            // The host given by the caller is not put to the check; only redirect targets are. The
            // list would otherwise begin with 127.0.0.1.
            EXPECT_EQ(fetcher.checkedHosts, std::vector<std::string>{"banned.invalid"});
        }
        EXPECT_EQ(result.notFollowed, c.notFollowed);
        if (!c.followed.empty()) {
            // A user part in a redirect target must not turn into credentials. The case with
            // banned.invalid@localhost would show it here.
            EXPECT_EQ(headerValue(server.requests().back(), "Authorization"), "");
        }
    }
}

TEST(WebReply, MovedToLinesShowTheFirst200BytesOfHostAndPath)
{
    // The limit counts host and path together: "h", the slash and 198 letters make exactly 200
    // bytes. With 300 letters the rest becomes "...", while a path of just 198 letters is shown
    // whole and without dots. In a line for a target not followed, the scheme and "://" are not
    // counted, so the same 198 letters remain.
    const std::string path(300, 'p');
    EXPECT_EQ(web_reply::movedTo({WebScheme::Http, "localhost", "/b?x=1"}), "Moved to localhost/b?x=1\r");
    EXPECT_EQ(web_reply::movedTo({WebScheme::Http, "h", "/" + path}), "Moved to h/" + path.substr(0, 198) + "...\r");
    EXPECT_EQ(web_reply::movedTo({WebScheme::Http, "h", "/" + path.substr(0, 198)}),
              "Moved to h/" + path.substr(0, 198) + "\r");
    EXPECT_EQ(web_reply::movedNotFollowed("ftp://localhost/f"), "Moved to ftp://localhost/f, not followed.\r");
    EXPECT_EQ(web_reply::movedNotFollowed("gopher://h/" + path),
              "Moved to gopher://h/" + path.substr(0, 198) + "..., not followed.\r");
}

TEST(WebFetchRedirects, PlainToTlsUsesTheHttpsPort)
{
    const auto& certificates = TestCertificates::get();
    ASSERT_TRUE(certificates.ok);
    WebTestServer plain(redirecting);
    WebTestServer secure(twoSites, certificates.serverCert, certificates.serverKey);
    Fetcher fetcher = fetcherFor(WebMode::Today, plain.port());
    // fetcherFor gave both schemes the plain server's port. Without this line the TLS handshake
    // would go to the server that speaks plain HTTP.
    fetcher.options.httpsPort = secure.port();
    fetcher.options.caFile = certificates.caFile;
    const FetchResult result = fetcher.fetch(WebScheme::Http, "127.0.0.1", "/to?https://localhost/s");
    EXPECT_EQ(result.outcome, FetchOutcome::Complete);
    // Only the secure server answers with "site A"; the plain one would have returned the host and
    // path. The page therefore proves that the second request went through TLS.
    EXPECT_EQ(result.page, "site A");
    ASSERT_EQ(result.redirects.size(), 1u);
    EXPECT_EQ(result.redirects[0].to.scheme, WebScheme::Https);
    EXPECT_EQ(result.redirects[0].status, 302);
}

// A server that sends a reply and then closes, holds or resets the connection as the reply says,
// with the outcome expected in one mode.
struct EndCase {
    const char* name;
    WebMode mode;
    WebTestReply reply;
    FetchOutcome outcome;
};

class WebFetchEnds : public testing::TestWithParam<EndCase> {};

TEST_P(WebFetchEnds, AfterTheConnection)
{
    const EndCase& c = GetParam();
    WebTestServer server([&](const std::string&) { return c.reply; });
    Fetcher fetcher = fetcherFor(c.mode, server.port());
    // Short, because the cases that hold the connection have to wait it out. The resets and the
    // full page must end the fetch by themselves.
    fetcher.options.timeLimit = 200ms;
    const FetchResult result = fetcher.fetch(WebScheme::Http, "127.0.0.1", "/");
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_TRUE(result.connected);
    EXPECT_EQ(fetcher.connectedCalls, 1);
}

// Promises 1000 bytes and sends 4, so no correct reading can take the page for complete.
const std::string kPart = "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\npart";

// The raw case sends exactly 65,536 bytes and then holds the connection open. Its outcome is Cut
// and not TimedOut, so the fetch has to stop on reaching the cap without waiting for more bytes or
// a close.
INSTANTIATE_TEST_SUITE_P(
    Servers, WebFetchEnds,
    testing::Values(EndCase{"NeverCloses10", WebMode::Http10, {kPart, End::Hold}, FetchOutcome::TimedOut},
                    EndCase{"NeverClosesToday", WebMode::Today, {kPart, End::Hold}, FetchOutcome::TimedOut},
                    EndCase{"Reset10", WebMode::Http10, {kPart, End::Reset}, FetchOutcome::Broken},
                    EndCase{"ResetToday", WebMode::Today, {kPart, End::Reset}, FetchOutcome::Broken},
                    EndCase{"Raw64KiB10", WebMode::Http10, {std::string(65'536, 'r'), End::Hold}, FetchOutcome::Cut}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WebFetchStop, EndsAFetchThatNeverAnswersAtOnce)
{
    for (const auto mode : {WebMode::Http10, WebMode::Today}) {
        WebTestServer server([](const std::string&) { return WebTestReply{"", End::Hold}; });
        // A new flag for each mode, since the one raised in the first round would stop the second
        // fetch before it began.
        StopFlag stop;
        Fetcher fetcher = fetcherFor(mode, server.port());
        // Far above the 30 seconds allowed below, so that a fetch which ignored the flag and ran
        // into its time limit could not pass.
        fetcher.options.timeLimit = 60s;
        std::thread raiser([&] {
            // The flag is raised only after the request has arrived, which makes sure that the
            // fetch is stopped while it waits for an answer and not before it connects.
            server.waitForRequests(1);
            stop.raise();
        });
        const auto start = std::chrono::steady_clock::now();
        const FetchResult result = fetcher.fetch(WebScheme::Http, "127.0.0.1", "/", &stop);
        // Joined before any check, because the thread refers to the local server and flag, and
        // destroying a thread that is still joinable ends the program.
        raiser.join();
        EXPECT_EQ(result.outcome, FetchOutcome::Stopped);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
    }
}

TEST(WebFetchConnect, FailuresBeforeTheConnectionNameTheHost)
{
    // A TLS handshake that never gets an answer runs into the connect limit.
    HttpTestServer silent({HttpTestScript::Behaviour::NeverClose, ""});
    LoopbackPort refusing(0);
    struct Case {
        WebMode mode;
        WebScheme scheme;
        int port;
    };
    const Case cases[] = {{WebMode::Http10, WebScheme::Https, silent.port()},
                          {WebMode::Today, WebScheme::Https, silent.port()},
                          {WebMode::Http10, WebScheme::Http, refusing.port()},
                          {WebMode::Today, WebScheme::Http, refusing.port()}};
    for (const Case& c : cases) {
        Fetcher fetcher = fetcherFor(c.mode, c.port);
        // The overall limit stays at 10 seconds, so the silent handshake is ended by the connect
        // limit and reported as CantConnect, not as TimedOut.
        fetcher.options.connectLimit = 200ms;
        const FetchResult result = fetcher.fetch(c.scheme, "127.0.0.1", "/");
        EXPECT_EQ(result.outcome, FetchOutcome::CantConnect);
        EXPECT_EQ(result.failedAt, "127.0.0.1");
        // The plain 1.0 fetch sends the OK line once the connection is begun, before it is refused.
        const bool begunIsEnough = c.mode == WebMode::Http10 && c.scheme == WebScheme::Http;
        EXPECT_EQ(result.connected, begunIsEnough);
        EXPECT_EQ(fetcher.connectedCalls, begunIsEnough ? 1 : 0);
        EXPECT_EQ(web_reply::cantConnect(result.failedAt), "Can't Connect 127.0.0.1\r");
    }
}

// The address a name is looked up to is checked before any connection, and the library connects to
// that address alone; a name that leads to a refused address reaches nothing.
TEST(WebFetchAddress, ANameLookedUpToARefusedAddressIsNotConnectedTo)
{
    const auto& certificates = TestCertificates::get();
    ASSERT_TRUE(certificates.ok);
    WebTestServer plain(twoSites);
    WebTestServer secure(twoSites, certificates.serverCert, certificates.serverKey);
    struct Case {
        WebMode mode;
        WebScheme scheme;
        const char* host;
    };
    // The spelling "LocalHost." must pass the certificate check for localhost as well, so neither
    // capitals nor the final dot may get in the way. The numeric host shows that an address which
    // needs no lookup is checked too.
    const Case cases[] = {{WebMode::Http10, WebScheme::Http, "localhost"},
                          {WebMode::Http10, WebScheme::Https, "localhost"},
                          {WebMode::Today, WebScheme::Http, "localhost"},
                          {WebMode::Today, WebScheme::Https, "LocalHost."},
                          {WebMode::Today, WebScheme::Http, "127.0.0.1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        for (const bool refused : {true, false}) {
            Fetcher fetcher = fetcherFor(c.mode, plain.port());
            fetcher.options.httpsPort = secure.port();
            fetcher.options.caFile = certificates.caFile;
            std::vector<std::string> addresses;
            const FetchResult result =
                webFetch({c.scheme, c.host, "/"}, c.mode, fetcher.options, nullptr, {}, [] {},
                         [&](const std::string& address) -> std::optional<std::string> {
                             addresses.push_back(address);
                             return refused ? std::optional<std::string>("refused\r") : std::nullopt;
                         });
            // The check is asked exactly once per fetch, with the numeric address and not the
            // name, whether it then refuses or agrees.
            EXPECT_EQ(addresses, std::vector<std::string>{"127.0.0.1"});
            EXPECT_EQ(result.outcome, refused ? FetchOutcome::Refused : FetchOutcome::Complete);
            EXPECT_EQ(result.connected, !refused);
            EXPECT_EQ(result.refusal, refused ? "refused\r" : "");
        }
    }
    EXPECT_EQ(plain.requests().size() + secure.requests().size(), 5u);  // the fetches let through
}

// The library connects to the address the gateway's own lookup gave and was checked, never to one
// of its own lookup: a name only the gateway's resolver knows is fetched from that address.
TEST(WebFetchAddress, TheLibraryConnectsToTheAddressLookedUpAndChecked)
{
    WebTestServer server(twoSites);
    for (const auto mode : {WebMode::Http10, WebMode::Today}) {
        Fetcher fetcher = fetcherFor(mode, server.port());
        // The resolver knows the name only in lower case and without the final dot, though the URL
        // says "Only-Here.invalid.". The fetch must therefore normalise the name before asking;
        // otherwise the real lookup would be tried, and names under .invalid do not resolve.
        fetcher.options.resolver = [](const std::string& host, int port) {
            return resolveHost(host == "only-here.invalid" ? "127.0.0.1" : host, port);
        };
        std::vector<std::string> addresses;
        const FetchResult result = webFetch({WebScheme::Http, "Only-Here.invalid.", "/"}, mode, fetcher.options,
                                          nullptr, {}, [] {}, [&](const std::string& address) {
                                              addresses.push_back(address);
                                              return std::optional<std::string>();
                                          });
        EXPECT_EQ(result.outcome, FetchOutcome::Complete);
        EXPECT_EQ(addresses, std::vector<std::string>{"127.0.0.1"});
        ASSERT_FALSE(server.requests().empty());
        // Normalising is for the lookup alone; the Host line keeps the name as it was written.
        EXPECT_EQ(headerValue(server.requests().back(), "Host"), "Only-Here.invalid.");
    }
}

// A redirect's new host is looked up and checked as the first one was.
TEST(WebFetchAddress, ARedirectToANameOfARefusedAddressIsRefused)
{
    WebTestServer server(redirecting);
    Fetcher fetcher = fetcherFor(WebMode::Today, server.port());
    int asked = 0;
    const FetchResult result =
        webFetch({WebScheme::Http, "127.0.0.1", "/to?http://localhost/x"}, WebMode::Today, fetcher.options, nullptr,
                 {}, [] {}, [&](const std::string&) -> std::optional<std::string> {
                     return ++asked == 1 ? std::nullopt : std::optional<std::string>("refused\r");
                 });
    EXPECT_EQ(result.outcome, FetchOutcome::Refused);
    // The first connection was made, and a later refusal does not take that back. The single
    // request below shows that the redirect's target was not reached.
    EXPECT_TRUE(result.connected);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(server.requests().size(), 1u);
}

// What follows a "#" is never sent; the query goes as the query.
TEST(WebFetchTarget, AFragmentIsNotSentInEitherMode)
{
    WebTestServer server(twoSites);
    for (const auto mode : {WebMode::Http10, WebMode::Today}) {
        Fetcher fetcher = fetcherFor(mode, server.port());
        // The fragment contains an "@", a host and a port, which a careless split of the URL could
        // take for the place to connect to. The expected start of the request line fits both
        // HTTP/1.0 and HTTP/1.1.
        EXPECT_EQ(fetcher.fetch(WebScheme::Http, "localhost", "/w?q=C#x@127.0.0.2:1/").outcome, FetchOutcome::Complete);
        ASSERT_FALSE(server.requests().empty());
        EXPECT_TRUE(server.requests().back().starts_with("GET /w?q=C HTTP/1.")) << server.requests().back();
    }
}

TEST(WebFetchProxy, TodayGoesThroughTheEnvironmentsProxyAndNamesTheTarget)
{
    WebTestServer proxy(twoSites);
    const std::string address = "http://127.0.0.1:" + std::to_string(proxy.port());
    ::setenv("http_proxy", address.c_str(), 1);
    // Port 80 is the default for http, so the target named to the proxy carries no port. The host
    // cannot be resolved, which leaves the proxy as the only way to a page. The variable is
    // removed right after the fetch because it holds for the whole process and would redirect
    // later tests.
    Fetcher fetcher = fetcherFor(WebMode::Today, 80);
    const FetchResult result = fetcher.fetch(WebScheme::Http, "site.invalid", "/x");
    ::unsetenv("http_proxy");
    EXPECT_EQ(result.outcome, FetchOutcome::Complete);
    EXPECT_EQ(result.page, "site B");
    EXPECT_EQ(fetcher.connectedCalls, 1);
    ASSERT_EQ(proxy.requests().size(), 1u);
    EXPECT_TRUE(proxy.requests()[0].starts_with("GET http://site.invalid/x HTTP/1.1\r\n")) << proxy.requests()[0];
    EXPECT_EQ(headerValue(proxy.requests()[0], "Host"), "site.invalid");
}

// Through a proxy the gateway looks no name up, so no host may go round it to an address unchecked.
TEST(WebFetchProxy, AHostTheEnvironmentExemptsStillGoesThroughTheProxy)
{
    WebTestServer proxy(twoSites);
    WebTestServer direct(twoSites);
    const std::string address = "http://127.0.0.1:" + std::to_string(proxy.port());
    ::setenv("http_proxy", address.c_str(), 1);
    ::setenv("no_proxy", "localhost,127.0.0.1", 1);
    // The target port is that of the second server, so a fetch that obeyed no_proxy would succeed
    // there and show up in its request list instead of failing unnoticed.
    Fetcher fetcher = fetcherFor(WebMode::Today, direct.port());
    const FetchResult result = fetcher.fetch(WebScheme::Http, "localhost", "/x");
    ::unsetenv("http_proxy");
    ::unsetenv("no_proxy");
    EXPECT_EQ(result.outcome, FetchOutcome::Complete);
    EXPECT_EQ(proxy.requests().size(), 1u);
    EXPECT_TRUE(direct.requests().empty());
}


}  // namespace
