// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/app/gateway_profile.h"

#include "common/number_option.h"
#include "common/qt/profile_file.h"
#include "kiss_settings/kiss_profile.h"
#include "radio/callsign_rule.h"
#include "radio/pacer.h"
#include "radio/tnc_setup.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <variant>

namespace {

const QString kGroup = QStringLiteral("CV2");

// What a stored value must be: "" when it is taken, else the clause after the quoted value that
// says what it is not and what is used instead.
using KeyRule = std::string (*)(const std::string& stored);

std::string tncRule(const std::string& stored)
{
    if (TncCommandTable::kindByName(stored))
        return {};
    return "names no TNC type (" + TncCommandTable::shortNames(&TncType::gatewayText) + "); " +
           GatewayRadioSettings::kDefaultTnc + " is used";
}

std::string textRule(const std::string& stored)
{
    return textModeFromName(stored) ? "" : kTextModeNames.refusal(PageTextSettings{}.mode);
}

std::string airCharsetRule(const std::string& stored)
{
    return airCharsetFromName(stored) ? "" : kAirCharsetNames.refusal(PageTextSettings{}.air);
}

std::string webRule(const std::string& stored)
{
    return webModeNamed(stored) ? "" : kWebModeNames.refusal(WebMode::Http10);
}

std::string paceRule(const std::string& stored)
{
    return paceModeNamed(stored) ? "" : kPaceModeNames.refusal(PaceMode::Fixed);
}

// "" (not set) or a time in seconds; anything else keeps the default.
std::string airSecondsRule(const std::string& stored)
{
    return stored.empty() || parseSecondsOption(stored, kMaxAirSeconds)
               ? ""
               : "is not a time in seconds from 0 to 3600; the default is used";
}

// 0, the default, stands for no rate.
std::string airRateRule(const std::string& stored)
{
    const int rate = std::stoi(stored);
    return rate == 0 || (rate >= kMinAirRate && rate <= kMaxAirRate)
               ? ""
               : "is not a bit rate from 50 to 1000000 bits a second; none is used";
}

constexpr int kMaxPagePart = 1'048'576;

// 0, the default, sends the whole page.
std::string pagePartRule(const std::string& stored)
{
    const int size = std::stoi(stored);
    return size >= 0 && size <= kMaxPagePart ? "" : "is not a size from 0 to 1048576 bytes; 0, the whole page, is used";
}

// One CV2 key, the value it holds and its rule; its default is the member's initial value.
template <class Values>
struct ProfileKey {
    const char* name;
    std::variant<int Values::*, std::string Values::*> member;
    KeyRule rule = nullptr;  // none: every whole number (an int), every text (a string)
};

// In reading order. The port dialog writes these back.
const ProfileKey<GatewayPortSettings> kProfileKeys[] = {
    {"port", &GatewayPortSettings::portIndex},
    {"callsign", &GatewayPortSettings::callsign},
    {"ssid", &GatewayPortSettings::ssid},
    {"baudrate", &GatewayPortSettings::speed},
    {"tnc", &GatewayPortSettings::tncText, tncRule},
    {"text", &GatewayPortSettings::text, textRule},
    {"airCharset", &GatewayPortSettings::airCharset, airCharsetRule},
};

// Read after those; the port dialog never writes them, the window's web control writes `web`.
const ProfileKey<GatewayWebSettings> kWebKeys[] = {
    {"web", &GatewayWebSettings::web, webRule},
    {"caFile", &GatewayWebSettings::caFile},
};

// Read last; nothing in the window writes them.
const ProfileKey<GatewayPaceSettings> kPaceKeys[] = {
    {"pace", &GatewayPaceSettings::pace, paceRule},
    {"airRate", &GatewayPaceSettings::airRate, airRateRule},
    {"airQueue", &GatewayPaceSettings::airQueue, airSecondsRule},
    {"airLookAhead", &GatewayPaceSettings::airLookAhead, airSecondsRule},
};

const char* const kWebKey = "web";
// Written by hand only (a boolean): on numbers every reply frame.
const char* const kNumberPiecesKey = "numberPieces";
// Written by hand only: page text bytes in one reply, 0 (or a value out of range) for the whole page.
const char* const kPagePartKey = "pagePart";
// Written by hand (or by the package) only (a boolean): on answers compressed requests.
const char* const kCompressKey = "compress";

// The stored value as the member's kind; nullopt, with `refusal` saying why, when it is not one.
std::optional<int> readValue(const QVariant& value, const int*, std::string& refusal)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok)
        refusal = "is not a whole number";
    return ok ? std::optional(number) : std::nullopt;
}

std::optional<std::string> readValue(const QVariant& value, const std::string*, std::string&)
{
    return profileText(value).toStdString();
}

std::string textOf(int value)
{
    return std::to_string(value);
}

const std::string& textOf(const std::string& value)
{
    return value;
}

// The key's stored value when it is there and its rule takes it, else `fallback`; a value refused
// is named in `warnings` (when given).
template <class T>
T readKey(const QSettings& profile, const char* key, KeyRule rule, const T& fallback, ProfileWarnings* warnings)
{
    const QVariant value = profile.value(QString::fromLatin1(key));
    if (!value.isValid())
        return fallback;
    std::string refusal;
    std::optional<T> read = readValue(value, &fallback, refusal);
    if (read && rule)
        refusal = rule(textOf(*read));
    if (refusal.empty())
        return *read;
    if (warnings) {
        const std::string instead = read ? "" : "; " + textOf(fallback) + " is used";
        warnings->push_back({profile.group().toStdString(), key, quotedProfileValue(value) + " " + refusal + instead});
    }
    return fallback;
}

QVariant storedForm(int value)
{
    return value;
}

// QVariant has no text form for std::string, so it goes in as a QString, which the INI file holds
// as readable text.
QVariant storedForm(const std::string& value)
{
    return QString::fromStdString(value);
}

// The index must lie below kComPortCount, since the port name is dereferenced unchecked.
// configuredDevice builds the same path from a name, so the two prefixes must agree.
QString deviceKey(int index)
{
    return QStringLiteral("Devices/") + QString::fromStdString(*comPortName(index));
}

template <class Values, std::size_t N>
Values readCv2(QSettings& profile, const ProfileKey<Values> (&keys)[N], ProfileWarnings* warnings = nullptr)
{
    Values values;
    profile.beginGroup(kGroup);
    for (const ProfileKey<Values>& key : keys) {
        std::visit([&](auto member) { values.*member = readKey(profile, key.name, key.rule, values.*member, warnings); },
                   key.member);
    }
    profile.endGroup();
    return values;
}

// The port dialog's CV2 values: its keys, then the KISS parameters.
GatewayPortSettings readPortKeys(QSettings& profile, ProfileWarnings* warnings = nullptr)
{
    GatewayPortSettings values = readCv2(profile, kProfileKeys, warnings);
    profile.beginGroup(kGroup);
    values.kiss = readKissParameters(profile, warnings);
    profile.endGroup();
    // A hand-written lower-case callsign is the same station; the air and the match use capitals.
    if (const auto callsign = checkCallsign(values.callsign); callsign.value)
        values.callsign = *callsign.value;
    return values;
}

}  // namespace

std::vector<KnownProfileGroup> gatewayProfileGroups()
{
    KnownProfileGroup cv2{kGroup.toStdString(), {}};
    const auto add = [&cv2](const auto& keys) {
        for (const auto& key : keys)
            cv2.keys.push_back(key.name);
    };
    add(kProfileKeys);
    add(kWebKeys);
    add(kPaceKeys);
    for (const std::string_view name : kissKeyNames())
        cv2.keys.emplace_back(name);
    cv2.keys.push_back(kNumberPiecesKey);
    cv2.keys.push_back(kPagePartKey);
    cv2.keys.push_back(kCompressKey);
    KnownProfileGroup devices{"Devices", {}};
    for (int i = 0; i < kComPortCount; ++i)
        devices.keys.push_back(*comPortName(i));
    return {cv2, devices};
}

std::unique_ptr<QSettings> openGatewayProfile()
{
    return openProfile(QStringLiteral("corvgate"));
}

void loadGatewaySettings(QSettings& profile, GatewayRadioSettings& settings, ProfileWarnings* warnings)
{
    if (warnings)
        *warnings = unknownProfileEntries(profile, gatewayProfileGroups());
    GatewayPortSettings stored = readPortKeys(profile, warnings);
    settings.portIndex = stored.portIndex;
    settings.speed = stored.speed;
    settings.tnc = TncCommandTable::kindByName(stored.tncText).value_or(TncKind::Tapr2);
    settings.setStation({std::move(stored.callsign), std::move(stored.ssid)});
    const PageTextSettings defaults;
    settings.setPageText({textModeFromName(stored.text).value_or(defaults.mode),
                          airCharsetFromName(stored.airCharset).value_or(defaults.air)});
    settings.kiss = stored.kiss;
    GatewayWebSettings web = readCv2(profile, kWebKeys, warnings);
    settings.setWebMode(webModeNamed(web.web).value_or(WebMode::Http10));
    settings.fetch.caFile = std::move(web.caFile);
    GatewayPaceSettings pace = readCv2(profile, kPaceKeys, warnings);
    settings.pace = profilePacing(pace.pace, pace.airRate, pace.airQueue, pace.airLookAhead);
    profile.beginGroup(kGroup);
    settings.setNumberPieces(readProfileBool(profile, kNumberPiecesKey, false, warnings));
    settings.setCompress(readProfileBool(profile, kCompressKey, false, warnings));
    const int pagePart = readKey(profile, kPagePartKey, pagePartRule, 0, warnings);
    settings.pagePart = pagePart > 0 && pagePart <= kMaxPagePart ? static_cast<std::size_t>(pagePart) : 0;
    if (warnings) {
        const std::string cv2 = kGroup.toStdString();
        // Kept as written, as today: such a port opens nothing, and the port's line says so too. 12,
        // the default, is what the profile holds until a port is chosen.
        if (profile.contains(QStringLiteral("port")) && !comPortName(settings.portIndex) &&
            settings.portIndex != GatewayRadioSettings::kDefaultPort)
            warnings->push_back({cv2, "port", std::to_string(settings.portIndex) +
                                                  " names none of COM1 to COM8 (0 to 7); no port is opened"});
        if (settings.pace.mode == PaceMode::Air && settings.pace.airRate == 0)
            warnings->push_back({cv2, "pace", "air needs airRate, a bit rate from 50 to 1000000 bits a second; "
                                              "the fixed pause is used"});
    }
    profile.endGroup();
}

std::string storePageTextSettings(QSettings& profile, GatewayRadioSettings& running, PageTextSettings chosen)
{
    running.setPageText(chosen);
    const std::string file = profile.fileName().toStdString();
    if (!windowMayWriteProfile(file))
        return profileEditHint(file, std::string("text=") + std::string(textModeName(chosen.mode)) + " and airCharset=" +
                                         std::string(airCharsetName(chosen.air)) + " in group [CV2]");
    profile.beginGroup(kGroup);
    profile.setValue(QStringLiteral("text"), QString::fromLatin1(textModeName(chosen.mode).data()));
    profile.setValue(QStringLiteral("airCharset"), QString::fromLatin1(airCharsetName(chosen.air).data()));
    profile.endGroup();
    profile.sync();
    return {};
}

std::string storeGatewayWebMode(QSettings& profile, GatewayRadioSettings& running, WebMode mode)
{
    running.setWebMode(mode);
    const std::string file = profile.fileName().toStdString();
    if (!windowMayWriteProfile(file))
        return profileEditHint(file, std::string(kWebKey) + "=" + std::string(webModeName(mode)) + " in group [CV2]");
    profile.beginGroup(kGroup);
    profile.setValue(QString::fromLatin1(kWebKey), QString::fromLatin1(webModeName(mode).data()));
    profile.endGroup();
    profile.sync();
    return {};
}

// A missing key and an empty entry both give an empty string, which the store function relies on
// when it compares.
std::string configuredDevice(QSettings& profile, const std::string& comName)
{
    const QVariant value = profile.value(QStringLiteral("Devices/") + QString::fromStdString(comName));
    return value.isValid() ? value.toString().toStdString() : std::string{};
}

GatewayPortSettings readGatewayPortSettings(QSettings& profile)
{
    GatewayPortSettings values = readPortKeys(profile);
    for (int i = 0; i < kComPortCount; ++i)
        values.devices[static_cast<std::size_t>(i)] = configuredDevice(profile, *comPortName(i));
    return values;
}

// Of the running settings only the station changes at once; port, speed, TNC and KISS values are
// just written to the profile. All of kProfileKeys is written, text and airCharset included, so
// chosen must carry their current names too, as readGatewayPortSettings returns them.
void storeGatewayPortSettings(QSettings& profile, GatewayRadioSettings& running,
                              const GatewayPortSettings& chosen)
{
    running.setStation({chosen.callsign, chosen.ssid});

    profile.beginGroup(kGroup);
    for (const ProfileKey<GatewayPortSettings>& key : kProfileKeys)
        std::visit([&](auto member) { profile.setValue(QString::fromLatin1(key.name), storedForm(chosen.*member)); },
                   key.member);
    writeKissParameters(profile, chosen.kiss);
    profile.endGroup();

    // Runs after endGroup, because inside CV2 these paths would become "CV2/Devices/...".
    // Unchanged ports are skipped, which leaves their entries as they were written; a port whose
    // device was cleared loses its key instead of keeping an empty one.
    for (int i = 0; i < kComPortCount; ++i) {
        const std::string& device = chosen.devices[static_cast<std::size_t>(i)];
        if (device == configuredDevice(profile, *comPortName(i)))
            continue;
        if (device.empty())
            profile.remove(deviceKey(i));
        else
            profile.setValue(deviceKey(i), QString::fromStdString(device));
    }
    // The next start reads these, even if this run ends without a clean exit.
    profile.sync();
}

// Returns an empty string once the profile is written. Otherwise nothing is stored and the result
// is a hint on what to edit by hand, though the new callsign and SSID still apply to this run.
std::string storeGatewayPortSettingsFromWindow(QSettings& profile, GatewayRadioSettings& running,
                                               const GatewayPortSettings& chosen)
{
    const std::string file = profile.fileName().toStdString();
    if (windowMayWriteProfile(file)) {
        storeGatewayPortSettings(profile, running, chosen);
        return {};
    }
    running.setStation({chosen.callsign, chosen.ssid});
    return profileEditHint(file, "port, callsign, ssid, baudrate and tnc in group [CV2] and COM1 to COM8 in group "
                                 "[Devices]");
}
