// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/airlink/modem_probe.h"

#include "radio/kiss_frame.h"
#include "radio/station_id.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>

namespace {

ByteString fullFrame(ByteView header, int n)
{
    std::string text = "probe " + std::to_string(n) + " ";
    for (std::size_t i = 0; text.size() < kMaxStoredInformation; ++i)
        text += static_cast<char>('a' + i % 26);
    return buildKissFrame(header, text);
}

}  // namespace

void probeLookAhead(TncPort& sender, TncPort& hearer, const std::vector<int>& delays)
{
    // Persistence 255 and slot time 0, as the programs' set-up sends: the modem keys up at once,
    // so no random wait for the channel blurs the margins.
    sender.writeBytes(ByteView("\xC0\x02\xFF\xC0\xC0\x03\x00\xC0", 8));
    using Clock = std::chrono::steady_clock;
    std::mutex mutex;
    std::condition_variable heard;
    std::vector<Clock::time_point> arrivals;
    std::thread reader([&] {
        UiFrameReader frames(KissCommandRule::TakeOne);
        while (const auto frame = frames.readUiFrame(hearer)) {
            if (stationText(sourceStation(frame->header)) != "PROBE")
                continue;
            std::lock_guard lock(mutex);
            arrivals.push_back(Clock::now());
            heard.notify_all();
        }
    });
    const auto header = buildUiHeader(parseStationText("HTTP"), parseStationText("PROBE"));
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    int n = 0;
    for (const int delay : delays) {
        const ByteString first = fullFrame(header, ++n), second = fullFrame(header, ++n);
        {
            std::lock_guard lock(mutex);
            arrivals.clear();
        }
        sender.writeBytes(first);
        const auto secondAt = Clock::now() + std::chrono::milliseconds(delay);
        std::this_thread::sleep_until(secondAt);
        sender.writeBytes(second);
        std::unique_lock lock(mutex);
        if (!heard.wait_for(lock, std::chrono::seconds(30), [&] { return arrivals.size() >= 2; })) {
            std::printf("probe delay_ms %d lost\n", delay);
        } else {
            std::printf("probe delay_ms %d margin_ms %.0f gap_ms %.0f\n", delay, ms(arrivals[0] - secondAt),
                        ms(arrivals[1] - arrivals[0]));
        }
        std::fflush(stdout);
        lock.unlock();
        // The channel quiet again (tail, carrier detect) before the next pair.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    hearer.close();
    reader.join();
}
