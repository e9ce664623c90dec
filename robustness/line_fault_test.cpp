// SPDX-License-Identifier: GPL-3.0-or-later
// A crowded, noisy line: a burst of queued requests with noise, stray delimiters, oversize frames
// and frames for other stations between them, fed to the receive loop as one long byte stream.
// Every well-formed request to the gateway is answered, in order, none lost.
#include "gateway/service/receive_loop.h"
#include "robustness/station_view.h"
#include "testing/http_test_server.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace std::chrono_literals;
using namespace robustness;
using Behaviour = HttpTestScript::Behaviour;

std::string callerFor(int i)
{
    char call[7];
    std::snprintf(call, sizeof call, "W%04dX", i);
    return call;
}

// What may stand between two frames on the line.
enum class Clutter {
    None,
    Noise,           // bytes that hold no FEND, as a line with bad contacts gives
    NoiseAndFescs,   // noise with lone escape bytes in it
    FendRun,         // several delimiters in a row
    Oversize,        // a frame to the gateway with 300 information bytes: dropped unanswered
    JustTooLong,     // a frame to the gateway with 254 information bytes: dropped unanswered
    OtherStation,    // a request to another gateway: not ours
    Count,
};

std::string clutter(Clutter kind, std::mt19937& random)
{
    std::uniform_int_distribution<int> length(1, 40);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string noise;
    switch (kind) {
    case Clutter::Noise:
    case Clutter::NoiseAndFescs:
        for (int n = length(random); n > 0; --n) {
            int b = byte(random);
            if (b == 0xC0)
                b = 0x41;
            if (kind == Clutter::NoiseAndFescs && n % 5 == 0)
                b = 0xDB;
            noise += static_cast<char>(b);
        }
        return noise;
    case Clutter::FendRun:
        return std::string(3, '\xC0');
    case Clutter::Oversize:
        return requestFrame("W9BIG", "nothing\r" + std::string(292, 'o'));
    case Clutter::JustTooLong:
        return requestFrame("W9BIG", "nothing\r" + std::string(246, 'o'));
    case Clutter::OtherStation:
        return buildKissFrame(buildUiHeader(StationId{"OTHER", '0'}, StationId{"W9BIG", '0'}),
                              "nothing\r");
    case Clutter::None:
    case Clutter::Count:
        break;
    }
    return {};
}

// The reader itself: whatever stands between two frames, both frames come out, under both rules.
TEST(CrowdedLine, ReaderKeepsBothFramesAroundEveryKindOfClutter)
{
    std::mt19937 random(11);
    for (int kind = 0; kind < static_cast<int>(Clutter::Count); ++kind) {
        for (const std::string& noise : {clutter(static_cast<Clutter>(kind), random), std::string("\x01\x02"),
                                         std::string(16, 'n'), std::string(17, 'n'), std::string("\xC0\x02\xFF\x03\x00\xC0")}) {
            for (const auto rule : {KissCommandRule::TakeOne, KissCommandRule::SkipToZero}) {
                MemoryChannel channel(requestFrame("W1ONE", "one\r") + noise + requestFrame("W1TWO", "two\r"));
                UiFrameReader reader(rule);
                std::vector<std::string> texts;
                while (const auto frame = reader.readUiFrame(channel)) {
                    if (destinationText(frame->header) == "GATE" && sourceCallsign(frame->header).starts_with("W1"))
                        texts.push_back(sourceCallsign(frame->header) + frame->text());
                }
                EXPECT_EQ(texts, (std::vector<std::string>{"W1ONE one\r", "W1TWO two\r"}))
                    << "clutter " << kind << ", " << noise.size() << " bytes, rule "
                    << (rule == KissCommandRule::TakeOne ? "TakeOne" : "SkipToZero");
            }
        }
    }
}

TEST(CrowdedLine, EveryWellFormedRequestIsAnsweredInOrder)
{
    HttpTestServer server({Behaviour::Respond, httpTestResponse("<html>page</html>")});
    GatewayRadioSettings settings;
    settings.setStation({"GATE", "0"});
    ServiceTable services;
    LocationLists lists;
    lists.allowed.add("127.0.0.1");
    NoPause pacer;

    constexpr int kRequests = 140;  // every kind of clutter before every kind of request, many times
    std::mt19937 random(7);
    std::string line;
    std::vector<std::string> expectedFirstLines;
    for (int i = 0; i < kRequests; ++i) {
        line += clutter(static_cast<Clutter>(i % static_cast<int>(Clutter::Count)), random);
        const std::string caller = callerFor(i);
        if (i % 2 == 0) {
            line += requestFrame(caller, "unknown " + std::to_string(i) + "\r");
            expectedFirstLines.push_back(caller + ": Service not found.\r");
        } else {
            line += requestFrame(caller, "http://127.0.0.1/r" + std::to_string(i) + "\r");
            expectedFirstLines.push_back("OK " + caller + ": 127.0.0.1/r" + std::to_string(i) + "/\r");
        }
    }
    line += clutter(Clutter::Noise, random);

    MemoryChannel channel(line);
    std::vector<std::string> served;
    GatewayService service{channel, pacer, settings, services, lists, FetchOptions{server.port(), 10s}, nullptr,
                           [&](const RequestRecord& record) { served.push_back(record.caller); }, {}};
    runReceiveLoop(service);

    const auto answers = answersHeard(framesHeard(channel.output()));
    std::vector<std::string> firstLines;
    for (const Answer& answer : answers)
        firstLines.push_back(answer.firstLine);
    EXPECT_EQ(firstLines, expectedFirstLines);
    for (std::size_t i = 1; i < answers.size(); i += 2) {
        EXPECT_EQ(answers[i].body, "page") << i;
        EXPECT_EQ(answers[i].closing, std::vector<std::string>{"\x1a"}) << i;
    }
    EXPECT_EQ(served.size(), static_cast<std::size_t>(kRequests));  // nothing from the clutter was served
    EXPECT_EQ(server.requests().size(), static_cast<std::size_t>(kRequests / 2));
}

}  // namespace
