// SPDX-License-Identifier: GPL-3.0-or-later
#include "terminal/app/terminal_key_rules.h"

#include "common/number_option.h"
#include "radio/pacer.h"
#include "radio/tnc_setup.h"

#include <QString>

std::optional<int> storedWholeNumber(const std::string& text)
{
    bool ok = false;
    const int number = QString::fromStdString(text).toInt(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

// 0 to 7 are the list's indexes, as this program writes them; any other number is a speed, as the
// gateway writes it.
std::string baudrateKeyRule(std::string& stored)
{
    const std::optional<int> number = storedWholeNumber(stored);
    const std::span<const int> speeds = terminalSpeeds();
    if (!number || (*number >= kNothingSelected && *number < static_cast<int>(speeds.size())))
        return {};
    for (std::size_t index = 0; index < speeds.size(); ++index) {
        if (speeds[index] == *number) {
            stored = std::to_string(index);
            return {};
        }
    }
    std::string list;
    for (const int speed : speeds)
        list += (list.empty() ? "" : ", ") + std::to_string(speed);
    return "is no speed of the list (" + list + ") nor its index 0 to " + std::to_string(speeds.size() - 1) + "; " +
           std::to_string(terminalSpeedForIndex(0)) + " is used";
}

// 0 to 5 are the list's indexes; a name is matched as the gateway's profile matches it.
std::string tncKeyRule(std::string& stored)
{
    const std::string first(tncShortName(TncCommandTable::types()[0].terminalText));
    if (const std::optional<int> number = storedWholeNumber(stored))
        return *number >= kNothingSelected && *number < TncCommandTable::kTypeCount
                   ? ""
                   : "is no TNC type's index 0 to " + std::to_string(TncCommandTable::kTypeCount - 1) + "; 0 (" +
                         first + ") is used";
    if (const std::optional<TncKind> kind = TncCommandTable::kindByName(stored)) {
        stored = std::to_string(static_cast<int>(*kind));
        return {};
    }
    return "names no TNC type (" + TncCommandTable::shortNames(&TncType::terminalText) + "); " + first + " is used";
}

std::string paceKeyRule(std::string& stored)
{
    return paceModeNamed(stored) ? "" : kPaceModeNames.refusal(PaceMode::Fixed);
}

// 0, the default, stands for no rate; a text that is no number is refused as any integer's.
std::string airSecondsKeyRule(std::string& stored)
{
    return stored.empty() || parseSecondsOption(stored, kMaxAirSeconds)
               ? ""
               : "is not a time in seconds from 0 to 3600; the default is used";
}

std::string airRateKeyRule(std::string& stored)
{
    const std::optional<int> rate = storedWholeNumber(stored);
    return !rate || *rate == 0 || (*rate >= kMinAirRate && *rate <= kMaxAirRate)
               ? ""
               : "is not a bit rate from 50 to 1000000 bits a second; none is used";
}
