// The terminal's settings in its QSettings profile.
#include "terminal_settings.h"

#include <QSettings>
#include <QString>

namespace {

constexpr char kOrganization[] = "Corvina";
constexpr char kApplication[] = "corvterm";
constexpr char kGroup[] = "Skerry";
constexpr char kDevicesGroup[] = "Devices";

// Texts are bytes on the link; Latin-1 keeps every byte as one character and back.
QString fromBytes(const std::string& bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string toBytes(const QString& text)
{
    return text.toLatin1().toStdString();
}

int readInt(const QSettings& profile, const char* key, int fallback)
{
    bool ok = false;
    const int value = profile.value(key, fallback).toInt(&ok);
    return ok ? value : fallback;
}

std::string readText(const QSettings& profile, const char* key, const std::string& fallback)
{
    const QVariant value = profile.value(key);
    return value.isValid() ? toBytes(value.toString()) : fallback;
}

}  // namespace

TerminalSettings loadTerminalSettings()
{
    QSettings profile(kOrganization, kApplication);
    profile.beginGroup(kGroup);
    TerminalSettings s;
    s.port = readInt(profile, "port", TerminalSettings::kNoPort);
    s.server = readText(profile, "server", TerminalSettings::kUnconfigured);
    s.callsign = readText(profile, "callsign", TerminalSettings::kUnconfigured);
    s.baudrate = readInt(profile, "baudrate", 0);
    s.tnc = readInt(profile, "tnc", 0);
    return s;
}

void storeTerminalSettings(const TerminalSettings& settings)
{
    QSettings profile(kOrganization, kApplication);
    profile.beginGroup(kGroup);
    profile.setValue("server", fromBytes(settings.server));
    profile.setValue("callsign", fromBytes(settings.callsign));
    profile.setValue("port", settings.port);
    profile.setValue("tnc", settings.tnc);
    profile.setValue("baudrate", settings.baudrate);
    profile.endGroup();
    profile.sync();
}

bool isFirstRun(const TerminalSettings& settings)
{
    return settings.server == TerminalSettings::kUnconfigured;
}

std::string configuredDevice(const std::string& comName)
{
    QSettings profile(kOrganization, kApplication);
    profile.beginGroup(kDevicesGroup);
    return profile.value(QString::fromStdString(comName)).toString().toStdString();
}

void storeConfiguredDevice(const std::string& comName, const std::string& device)
{
    QSettings profile(kOrganization, kApplication);
    profile.beginGroup(kDevicesGroup);
    // Device paths are file names, so UTF-8 rather than bytes of the link.
    profile.setValue(QString::fromStdString(comName), QString::fromStdString(device));
    profile.endGroup();
    profile.sync();
}
