// SPDX-License-Identifier: GPL-3.0-or-later
// What the terminal makes of the frames it hears and the lines it sends, for the window and line
// mode alike: every frame cut into lines as it comes (a repeater's copy of one heard direct
// dropped), or, with repair on, the server's reply to the
// last request put in order and whole first (asking the server for what was lost). Pure: it is told
// each frame, each line sent and the moment, and asked again by tick() at nextDeadline().
#pragma once

#include "terminal/reception/compressed_reception.h"
#include "terminal/reception/frame_heading.h"
#include "terminal/reception/frame_sink.h"
#include "terminal/reception/repeated_copy_filter.h"
#include "terminal/reception/reply_repair.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ReceptionStep {
    std::vector<std::string> lines;    // to show, in order
    std::vector<std::size_t> headings;  // which of `lines` are the monitor's headings, ascending
    std::optional<std::string> send;   // one line for the server (an ask or a request again), no CR
    bool noAnswer = false;             // the request and its re-sends got no frame from the server
};

class TerminalReception {
public:
    using TimePoint = ReplyRepair::TimePoint;
    using Duration = ReplyRepair::Duration;

    // `server`, `own`: the station texts (CALL or CALL-S, upper case). `frameTime`: one frame's time.
    TerminalReception(std::string_view server, std::string_view own, Duration frameTime, bool repair);

    ReceptionStep frame(const ReceivedFrame& frame, TimePoint now);
    // The user sent `line` to the server (without its CR).
    ReceptionStep sent(std::string_view line, TimePoint now);
    ReceptionStep tick(TimePoint now);
    std::optional<TimePoint> nextDeadline() const;

    // Repair on or off from the next request sent; a reply under repair is finished as it began.
    void setRepair(bool on) { repairWanted_ = on; }
    bool repair() const { return repairWanted_; }
    // Compressed requests from the next line sent, and every compressed reply from the server read
    // (another station's too); off by default. It repairs as repair does, whatever repair says.
    void setCompress(bool on);
    bool compress() const { return compressed_.has_value(); }
    // The line to send for one the user typed: with compress on, asked compressed ("#z " before it),
    // but for an ask of pieces, which the gateway answers from what it sent.
    std::string outgoing(std::string_view typed) const;
    // The monitor's headings (FROM>TO, with HH:MM:SS UTC before it) among the lines, from the next
    // frame on; off by default. A reply under repair is headed by the server's last frame heard.
    void showHeadings(bool stations, bool timeStamps)
    {
        headings_ = stations;
        timeStamps_ = timeStamps;
    }
    // The port dialog's new station texts, from the next request sent.
    void setStations(std::string_view server, std::string_view own);

private:
    void cut(const std::optional<FrameHeading>& heading, std::string_view text, ReceptionStep& step);
    ReceptionStep shown(RepairStep repaired);
    // The bits of a source callsign the channel may have altered, under repair, for its frame to
    // still be taken for the server's.
    static constexpr int kSourceBitsAltered = 2;
    bool fromServer(const ReceivedFrame& frame) const;
    bool refusesOurCompressedRequest(std::string_view text) const;

    StationId server_;
    std::string ownCall_;
    std::string ownStation_;  // CALL or CALL-N, as the gateway's checks name this station
    Duration frameTime_;
    bool repairWanted_;
    std::optional<ReplyRepair> repair_;
    std::string repairCall_;  // the own station repair_ follows
    HeadedLineCutter cutter_;
    std::optional<FrameHeading> serverHeading_;  // the server's last frame heard under repair
    RepeatedCopyFilter repeats_;
    bool headings_ = false;
    bool timeStamps_ = false;
    std::optional<CompressedReception> compressed_;
    std::optional<CompressedReception::Heard> heard_;  // while a frame is taken: how it came
    std::optional<std::string> plainRequest_;  // the last request sent compressed, without its prefix
};
