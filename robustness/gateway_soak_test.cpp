// SPDX-License-Identifier: GPL-3.0-or-later
// A long run of the headless gateway: 1,000 requests through corvgate --headless on a pty against a
// loopback web server. Resident memory and open descriptors at request 100 and 1,000 are printed and
// must stay flat; the process must then stop cleanly (under LeakSanitizer: with no leak reported).
#include "radio/kiss_frame.h"
#include "radio/tnc_setup.h"
#include "robustness/station_view.h"
#include "testing/http_test_server.h"

#include "testing/child_process.h"
#include "testing/process_figures.h"
#include "testing/program_folder.h"
#include "testing/pty_master_channel.h"
#include "testing/pty_pair.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using namespace robustness;
namespace fs = std::filesystem;

constexpr int kRequests = 1000;
constexpr int kFirstSample = 100;
constexpr long kMarginKiB = 512;

int openFds(pid_t pid)
{
    int count = 0;
    std::error_code error;
    for (auto it = fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error);
         it != fs::directory_iterator(); it.increment(error))
        ++count;
    return count;
}

struct Usage {
    long residentKiB = -1;
    int openFds = -1;
};

TEST(GatewaySoak, ThousandRequestsKeepMemoryAndDescriptorsFlat)
{
    PtyPair pty;
    ASSERT_TRUE(pty.ok());
    const ProgramFolder folder("corvina-soak");
    ASSERT_TRUE(folder.ok());

    std::string body = "<html>\n";
    for (int line = 0; line < 12; ++line)
        body += "<p>Line " + std::to_string(line) + " of the soak page, long enough to need a few frames.</p>\n";
    body += "</html>";
    HttpTestServer server({HttpTestScript::Behaviour::Respond, httpTestResponse(body)});

    folder.writeProfile("corvgate",
                        "[CV2]\nport=0\ncallsign=GATE\nssid=0\nbaudrate=9600\ntnc=TAPR\n\n[Devices]\nCOM1=" +
                            pty.slavePath() + "\n");
    folder.writeFile("allowed.txt", "127.0.0.1\r\n");

    ChildProcess gateway({CORVGATE_PATH, "--headless", "--pause", "0", "--http-port", std::to_string(server.port())},
                         folder.setup().withoutInput());
    ASSERT_GT(gateway.pid(), 0);
    const std::string setup = kissCommandBlock("KISS ON\rRESTART\r") + std::string("\xC0\x02\xFF\x03\x00\xC0", 6);
    ASSERT_EQ(pty.readExactly(setup.size()), setup) << gateway.errors();
    // The lists are loaded once the start line is out; a request before it would meet empty lists.
    ASSERT_TRUE(gateway.waitForError("corvgate: serving as")) << gateway.errors();

    PtyMasterChannel station(pty.masterFd());
    UiFrameReader reader(KissCommandRule::SkipToZero);
    Usage atFirst;
    Usage atLast;
    std::size_t firstRelayed = 0;
    for (int i = 1; i <= kRequests; ++i) {
        const std::string path = "/soak/" + std::to_string(i);
        const std::string request = requestFrame("W1ABC", "http://127.0.0.1" + path + "\r");
        station.writeBytes(request);
        const auto ok = reader.readUiFrame(station);
        ASSERT_TRUE(ok) << "request " << i << " got no answer; " << gateway.errors();
        ASSERT_EQ(ok->information, "OK W1ABC: 127.0.0.1" + path + "/\r") << "request " << i;
        std::size_t relayed = 0;
        for (;;) {
            const auto frame = reader.readUiFrame(station);
            ASSERT_TRUE(frame) << "request " << i << " ended without its closing frame";
            if (frame->information == "\x1a")
                break;
            relayed += frame->information.size();
        }
        if (i == 1)
            firstRelayed = relayed;
        ASSERT_EQ(relayed, firstRelayed) << "request " << i;
        gateway.collect();  // its journal lines would fill the pipe over the run
        if (i == kFirstSample)
            atFirst = {residentKiB(gateway.pid()), openFds(gateway.pid())};
        if (i == kRequests)
            atLast = {residentKiB(gateway.pid()), openFds(gateway.pid())};
    }
    EXPECT_GT(firstRelayed, 255u);  // the page takes several frames

    std::printf("corvgate after %d requests: VmRSS %ld kB, %d open fds\n", kFirstSample, atFirst.residentKiB,
                atFirst.openFds);
    std::printf("corvgate after %d requests: VmRSS %ld kB, %d open fds\n", kRequests, atLast.residentKiB,
                atLast.openFds);
    RecordProperty("rss_kib_at_100", std::to_string(atFirst.residentKiB));
    RecordProperty("rss_kib_at_1000", std::to_string(atLast.residentKiB));
    RecordProperty("fds_at_100", std::to_string(atFirst.openFds));
    RecordProperty("fds_at_1000", std::to_string(atLast.openFds));

    // One leaked descriptor a request would show 900 more; none may appear.
    EXPECT_EQ(atLast.openFds, atFirst.openFds);
#ifndef CORVINA_SANITIZED
    // A sanitizer's allocator keeps freed memory in quarantine, so memory is judged only without one.
    // The margin covers the allocator settling; keeping the page of every request (over 1 KiB each)
    // would add more than 900 KiB.
    EXPECT_LE(atLast.residentKiB, atFirst.residentKiB + kMarginKiB) << "resident memory grew from request 100 to 1,000";
#endif

    EXPECT_EQ(gateway.stop(), 0) << gateway.errors();
    const std::string errors = gateway.errors();
    EXPECT_EQ(errors.find("LeakSanitizer"), std::string::npos) << errors;
    EXPECT_EQ(server.requests().size(), static_cast<std::size_t>(kRequests));
}

}  // namespace
