// The terminal's settings in its QSettings profile.
#include "terminal_settings.h"

#include "ascii_case.h"
#include "callsign_rule.h"
#include "digipeater_path.h"
#include "kiss_profile.h"
#include "profile_file.h"
#include "tnc_port.h"

#include <QSettings>
#include <QString>

#include <variant>

namespace {

// These names are the profile's format on disk. The usage text and the edit hint below also spell
// the groups out, so a rename has to reach them and would leave existing profiles unread.
constexpr char kGroup[] = "Skerry";
constexpr char kDevicesGroup[] = "Devices";
constexpr char kRepairKey[] = "repair";

// Texts are bytes on the link; Latin-1 keeps every byte as one character and back.
QString fromBytes(const std::string& bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string toBytes(const QString& text)
{
    return text.toLatin1().toStdString();
}

// One Skerry key and the setting it holds; its default is the member's initial value.
struct ProfileKey {
    // Holding a pointer to the member lets loading and storing run over the same table, so a new
    // int or text setting needs only its member and a row. Another type would also need its own
    // readValue and storedForm.
    const char* name;
    std::variant<int TerminalSettings::*, std::string TerminalSettings::*> member;
};

// In reading order.
const ProfileKey kProfileKeys[] = {
    {"port", &TerminalSettings::port},
    {"server", &TerminalSettings::server},
    {"callsign", &TerminalSettings::callsign},
    {"baudrate", &TerminalSettings::baudrate},
    {"tnc", &TerminalSettings::tnc},
    {"pace", &TerminalSettings::pace},
    {"airRate", &TerminalSettings::airRate},
    {"airQueue", &TerminalSettings::airQueue},
    {"airLookAhead", &TerminalSettings::airLookAhead},
    {"via", &TerminalSettings::via},
};

// The fallback serves twice: for a missing key and for a text that is no number, so "port=abc"
// keeps the default. The range is not checked here.
int readValue(const QSettings& profile, const char* key, int fallback)
{
    bool ok = false;
    const int value = profile.value(key, fallback).toInt(&ok);
    return ok ? value : fallback;
}

// Only a missing key gives the fallback; a key that is present but empty is kept as an empty text.
std::string readValue(const QSettings& profile, const char* key, const std::string& fallback)
{
    const QVariant value = profile.value(key);
    return value.isValid() ? toBytes(value.toString()) : fallback;
}

// The two overloads let the one generic lambda in storeTerminalSettings write either type of
// member.
QVariant storedForm(int value)
{
    return value;
}

QVariant storedForm(const std::string& value)
{
    return fromBytes(value);
}

// What a COM port's device field shows: the stored device, else the port's default.
std::string effectiveDevice(int index)
{
    // The index must be a valid COM port index, because the name is dereferenced unchecked;
    // callers loop from 0 to below kComPortCount.
    const std::string name = *comPortName(index);
    return tncDeviceFor(name, configuredDevice(name));
}

}  // namespace

std::unique_ptr<QSettings> openTerminalProfile()
{
    return openProfile(QStringLiteral("corvterm"));
}

std::string terminalProfileFile()
{
    return openTerminalProfile()->fileName().toStdString();
}

// Asks for permission before storing, so a refused profile is not half written. Returns an empty
// text once the values were handed on, else the sentence to show.
std::string storeTerminalPortSettingsFromWindow(const TerminalPortSettings& chosen)
{
    const std::string file = terminalProfileFile();
    if (!windowMayWriteProfile(file))
        return profileEditHint(file, "port, server, callsign, via, baudrate and tnc in group [Skerry] and COM1 to "
                                     "COM8 in group [Devices]");
    storeTerminalPortSettings(chosen);
    return {};
}

namespace {

// The view's keys, each with the member it holds.
const std::pair<const char*, bool TerminalViewSettings::*> kViewKeys[] = {
    {"showMine", &TerminalViewSettings::showMine},
    {"showStations", &TerminalViewSettings::showStations},
    {"timeStamps", &TerminalViewSettings::timeStamps},
};

}  // namespace

// A missing key reads as false, whatever the member's initial value is.
TerminalViewSettings loadTerminalViewSettings()
{
    const auto profile = openTerminalProfile();
    TerminalViewSettings view;
    for (const auto& [key, member] : kViewKeys)
        view.*member = profile->value(QString::fromLatin1(kGroup) + '/' + QLatin1String(key), false).toBool();
    return view;
}

void storeTerminalViewSettings(const TerminalViewSettings& view)
{
    const auto profile = openTerminalProfile();
    // Returns without telling the caller, unlike the port settings, where a sentence comes back
    // for the user.
    if (!windowMayWriteProfile(profile->fileName().toStdString()))
        return;
    for (const auto& [key, member] : kViewKeys)
        profile->setValue(QString::fromLatin1(kGroup) + '/' + QLatin1String(key), view.*member);
    profile->sync();
}

// Each value is read with the fresh object's own member as the fallback, then the station texts
// are put in their normal form.
TerminalSettings loadTerminalSettings()
{
    const auto owned = openTerminalProfile();
    QSettings& profile = *owned;
    profile.beginGroup(kGroup);
    TerminalSettings s;
    for (const ProfileKey& key : kProfileKeys)
        std::visit([&](auto member) { s.*member = readValue(profile, key.name, s.*member); }, key.member);
    // Runs while the Skerry group is still open, so the keys are looked up inside it.
    s.kiss = readKissParameters(profile);
    // A hand-written lower-case callsign is the same station; the air uses capitals.
    for (std::string* text : {&s.server, &s.callsign}) {
        // An accepted "n0call-7" becomes "N0CALL-7". A refused text stays as written, so the
        // dialog can show it and refusedStationText can report it.
        if (checkStationText(*text).value)
            *text = asciiUpperCased(*text);
    }
    if (const auto path = checkViaText(s.via); path.value)
        s.via = viaText(*path.value);
    return s;
}

// Reports the first refusal only, in the order server, callsign, via, together with the key as it
// is spelled in the profile.
std::optional<StationTextRefusal> refusedStationText(const TerminalSettings& settings)
{
    if (auto check = checkStationText(settings.server); !check.value)
        return StationTextRefusal{"server", std::move(check.refusal)};
    if (auto check = checkStationText(settings.callsign); !check.value)
        return StationTextRefusal{"callsign", std::move(check.refusal)};
    if (auto check = checkViaText(settings.via); !check.value)
        return StationTextRefusal{"via", std::move(check.refusal)};
    return std::nullopt;
}

// Does not ask whether the window may write the profile; storeTerminalPortSettingsFromWindow does
// that before it comes here.
void storeTerminalSettings(const TerminalSettings& settings)
{
    const auto owned = openTerminalProfile();
    QSettings& profile = *owned;
    profile.beginGroup(kGroup);
    for (const ProfileKey& key : kProfileKeys)
        std::visit([&](auto member) { profile.setValue(key.name, storedForm(settings.*member)); }, key.member);
    // Has to come before endGroup, so the KISS values land in the group loadTerminalSettings reads
    // them from.
    writeKissParameters(profile, settings.kiss);
    profile.endGroup();
    profile.sync();
}

TerminalPortSettings readTerminalPortSettings()
{
    TerminalPortSettings values;
    values.settings = loadTerminalSettings();
    for (int i = 0; i < kComPortCount; ++i)
        values.devices[static_cast<std::size_t>(i)] = effectiveDevice(i);
    return values;
}

void storeTerminalPortSettings(const TerminalPortSettings& chosen)
{
    storeTerminalSettings(chosen.settings);
    for (int i = 0; i < kComPortCount; ++i) {
        const std::string& device = chosen.devices[static_cast<std::size_t>(i)];
        // Compares with what the field showed on opening, so a port left at its default gets no
        // key in [Devices] and goes on following the default.
        if (device != effectiveDevice(i))
            storeConfiguredDevice(*comPortName(i), device);
    }
}

// Kept apart from the key table, so storing the port settings does not touch this key.
bool loadTerminalRepair()
{
    const auto profile = openTerminalProfile();
    profile->beginGroup(kGroup);
    return profile->value(kRepairKey, false).toBool();
}

void storeTerminalRepair(bool on)
{
    const auto profile = openTerminalProfile();
    // A profile the window may not write keeps its value; the box holds for this run.
    if (!windowMayWriteProfile(profile->fileName().toStdString()))
        return;
    profile->beginGroup(kGroup);
    profile->setValue(kRepairKey, on);
    profile->endGroup();
    profile->sync();
}

// Goes by the server's placeholder value, not by whether a profile exists. Cancelling the
// first-run dialog stores nothing, so the next start asks again.
bool isFirstRun(const TerminalSettings& settings)
{
    return settings.server == TerminalSettings::kUnconfigured;
}

// A missing key gives an empty text, which effectiveDevice passes on to tncDeviceFor together with
// the port's name.
std::string configuredDevice(const std::string& comName)
{
    const auto owned = openTerminalProfile();
    QSettings& profile = *owned;
    profile.beginGroup(kDevicesGroup);
    return profile.value(QString::fromStdString(comName)).toString().toStdString();
}

void storeConfiguredDevice(const std::string& comName, const std::string& device)
{
    const auto owned = openTerminalProfile();
    QSettings& profile = *owned;
    profile.beginGroup(kDevicesGroup);
    // Device paths are file names, so UTF-8 rather than bytes of the link.
    profile.setValue(QString::fromStdString(comName), QString::fromStdString(device));
    profile.endGroup();
    // Writes the change out now instead of leaving it to the object's destruction.
    profile.sync();
}
