#include "gateway_profile.h"

#include <QSettings>
#include <QString>
#include <QStringList>

namespace {

const QString kGroup = QStringLiteral("CV2");

int readInteger(QSettings& profile, const QString& key, int fallback)
{
    const QVariant value = profile.value(key);
    if (!value.isValid())
        return fallback;
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? number : fallback;
}

std::string readText(QSettings& profile, const QString& key, const std::string& fallback)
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

}  // namespace

std::unique_ptr<QSettings> openGatewayProfile()
{
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Corvina"),
                                       QStringLiteral("corvgate"));
}

void loadGatewaySettings(QSettings& profile, GatewayRadioSettings& settings)
{
    profile.beginGroup(kGroup);
    settings.portIndex = readInteger(profile, QStringLiteral("port"), GatewayRadioSettings::kDefaultPort);
    std::string callsign = readText(profile, QStringLiteral("callsign"), GatewayRadioSettings::kDefaultCallsign);
    std::string ssid = readText(profile, QStringLiteral("ssid"), GatewayRadioSettings::kDefaultSsid);
    settings.speed = readInteger(profile, QStringLiteral("baudrate"), GatewayRadioSettings::kDefaultSpeed);
    settings.tncText = readText(profile, QStringLiteral("tnc"), GatewayRadioSettings::kDefaultTnc);
    profile.endGroup();
    settings.setStation({std::move(callsign), std::move(ssid)});
}

std::string configuredDevice(QSettings& profile, const std::string& comName)
{
    const QVariant value = profile.value(QStringLiteral("Devices/") + QString::fromStdString(comName));
    return value.isValid() ? value.toString().toStdString() : std::string{};
}
