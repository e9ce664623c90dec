#include "gateway_profile.h"

#include "callsign_rule.h"
#include "kiss_profile.h"
#include "profile_file.h"

#include <QSettings>
#include <QString>
#include <QStringList>

#include <variant>

namespace {

const QString kGroup = QStringLiteral("CV2");

// One CV2 key and the value it holds; its default is the member's initial value.
template <class Values>
struct ProfileKey {
    const char* name;
    std::variant<int Values::*, std::string Values::*> member;
};

// In reading order. The port dialog writes these back.
const ProfileKey<GatewayPortSettings> kProfileKeys[] = {
    {"port", &GatewayPortSettings::portIndex},
    {"callsign", &GatewayPortSettings::callsign},
    {"ssid", &GatewayPortSettings::ssid},
    {"baudrate", &GatewayPortSettings::speed},
    {"tnc", &GatewayPortSettings::tncText},
    {"text", &GatewayPortSettings::text},
    {"airCharset", &GatewayPortSettings::airCharset},
};

// Read after those; the port dialog never writes them, the window's web control writes `web`.
const ProfileKey<GatewayWebSettings> kWebKeys[] = {
    {"web", &GatewayWebSettings::web},
    {"caFile", &GatewayWebSettings::caFile},
};

// Read last; nothing in the window writes them.
const ProfileKey<GatewayPaceSettings> kPaceKeys[] = {
    {"pace", &GatewayPaceSettings::pace},
    {"airRate", &GatewayPaceSettings::airRate},
    {"airQueue", &GatewayPaceSettings::airQueue},
    {"airLookAhead", &GatewayPaceSettings::airLookAhead},
};

const char* const kWebKey = "web";
// Written by hand only: true or 1 numbers every reply frame.
const char* const kNumberPiecesKey = "numberPieces";

int readValue(const QSettings& profile, const QString& key, int fallback)
{
    const QVariant value = profile.value(key);
    if (!value.isValid())
        return fallback;
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : fallback;
}

std::string readValue(const QSettings& profile, const QString& key, const std::string& fallback)
{
    const QVariant value = profile.value(key);
    if (!value.isValid())
        return fallback;
    // The INI reader splits an unquoted text at its commas (and drops the blanks around them), as
    // in a hand-written "tnc=TAPR-2 (PacComm, MFJ, etc.)"; put the text back together.
    if (value.typeId() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", ")).toStdString();
    return value.toString().toStdString();
}

QVariant storedForm(int value)
{
    return value;
}

QVariant storedForm(const std::string& value)
{
    return QString::fromStdString(value);
}

QString deviceKey(int index)
{
    return QStringLiteral("Devices/") + QString::fromStdString(*comPortName(index));
}

template <class Values, std::size_t N>
Values readCv2(QSettings& profile, const ProfileKey<Values> (&keys)[N])
{
    Values values;
    profile.beginGroup(kGroup);
    for (const ProfileKey<Values>& key : keys) {
        std::visit([&](auto member) { values.*member = readValue(profile, QString::fromLatin1(key.name), values.*member); },
                   key.member);
    }
    profile.endGroup();
    return values;
}

// The port dialog's CV2 values: its keys, then the KISS parameters.
GatewayPortSettings readPortKeys(QSettings& profile)
{
    GatewayPortSettings values = readCv2(profile, kProfileKeys);
    profile.beginGroup(kGroup);
    values.kiss = readKissParameters(profile);
    profile.endGroup();
    // A hand-written lower-case callsign is the same station; the air and the match use capitals.
    if (const auto callsign = checkCallsign(values.callsign); callsign.value)
        values.callsign = *callsign.value;
    return values;
}

}  // namespace

std::unique_ptr<QSettings> openGatewayProfile()
{
    return openProfile(QStringLiteral("corvgate"));
}

void loadGatewaySettings(QSettings& profile, GatewayRadioSettings& settings)
{
    GatewayPortSettings stored = readPortKeys(profile);
    settings.portIndex = stored.portIndex;
    settings.speed = stored.speed;
    settings.tncText = std::move(stored.tncText);
    settings.setStation({std::move(stored.callsign), std::move(stored.ssid)});
    const PageTextSettings defaults;
    settings.setPageText({textModeFromName(stored.text).value_or(defaults.mode),
                          airCharsetFromName(stored.airCharset).value_or(defaults.air)});
    settings.kiss = stored.kiss;
    GatewayWebSettings web = readCv2(profile, kWebKeys);
    settings.setWebMode(webModeNamed(web.web).value_or(WebMode::Http10));
    settings.caFile = std::move(web.caFile);
    GatewayPaceSettings pace = readCv2(profile, kPaceKeys);
    settings.pace = std::move(pace.pace);
    settings.airRate = pace.airRate;
    settings.airQueue = std::move(pace.airQueue);
    settings.airLookAhead = std::move(pace.airLookAhead);
    profile.beginGroup(kGroup);
    settings.setNumberPieces(profile.value(QString::fromLatin1(kNumberPiecesKey), false).toBool());
    profile.endGroup();
}

void storePageTextSettings(QSettings& profile, GatewayRadioSettings& running, PageTextSettings chosen)
{
    running.setPageText(chosen);
    profile.beginGroup(kGroup);
    profile.setValue(QStringLiteral("text"), QString::fromLatin1(textModeName(chosen.mode)));
    profile.setValue(QStringLiteral("airCharset"), QString::fromLatin1(airCharsetName(chosen.air)));
    profile.endGroup();
    profile.sync();
}

void storeGatewayWebMode(QSettings& profile, GatewayRadioSettings& running, WebMode mode)
{
    running.setWebMode(mode);
    profile.beginGroup(kGroup);
    profile.setValue(QString::fromLatin1(kWebKey), QString::fromLatin1(webModeName(mode)));
    profile.endGroup();
    profile.sync();
}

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
