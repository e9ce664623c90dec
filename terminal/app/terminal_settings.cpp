// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal's settings in its QSettings profile.
#include "terminal/app/terminal_settings.h"

#include "common/ascii_case.h"
#include "common/qt/profile_check.h"
#include "common/qt/profile_file.h"
#include "kiss_settings/kiss_profile.h"
#include "radio/callsign_rule.h"
#include "radio/digipeater_path.h"
#include "radio/tnc_port.h"
#include "terminal/app/terminal_key_rules.h"

#include <QSettings>
#include <QString>

#include <variant>

namespace {

// Moves the terminal's settings between the QSettings profile and plain structs. One table ties
// each key to a struct member and an optional rule, and loading, storing and the list of known
// keys all walk it. Loading falls back to defaults and can collect warnings; it does not fail. The
// functions share no open profile: each opens its own and selects the group it needs. Stores made
// from the window first ask whether the file may be written, and if not return a hint naming file
// and keys in place of saving.
constexpr char kGroup[] = "Skerry";
constexpr char kDevicesGroup[] = "Devices";
constexpr char kRepairKey[] = "repair";
constexpr char kCompressKey[] = "compress";

// Texts are bytes on the link; Latin-1 keeps every byte as one character and back.
QString fromBytes(const std::string& bytes)
{
    return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

std::string toBytes(const QString& text)
{
    // Reverses fromBytes exactly for text that came from bytes. A character beyond Latin-1 has no
    // byte of its own and does not survive.
    return text.toLatin1().toStdString();
}

// One Skerry key, the setting it holds and its rule; its default is the member's initial value.
struct ProfileKey {
    const char* name;
    // Holds a pointer to the member, not a value, so one table serves every TerminalSettings
    // object. std::visit recovers whether it is an int or a string.
    std::variant<int TerminalSettings::*, std::string TerminalSettings::*> member;
    TerminalKeyRule rule = nullptr;  // none: every whole number (an int), every text (a string)
};

// In reading order.
const ProfileKey kProfileKeys[] = {
    {"port", &TerminalSettings::port},
    {"server", &TerminalSettings::server},
    {"callsign", &TerminalSettings::callsign},
    {"baudrate", &TerminalSettings::baudrate, baudrateKeyRule},
    {"tnc", &TerminalSettings::tnc, tncKeyRule},
    {"pace", &TerminalSettings::pace, paceKeyRule},
    {"airRate", &TerminalSettings::airRate, airRateKeyRule},
    {"airQueue", &TerminalSettings::airQueue, airSecondsKeyRule},
    {"airLookAhead", &TerminalSettings::airLookAhead, airSecondsKeyRule},
    {"via", &TerminalSettings::via},
};

// The stored text as the member's kind; nullopt (with its refusal) when it is not.
std::optional<int> asMember(const std::string& text, const int*, std::string& refusal)
{
    const std::optional<int> number = storedWholeNumber(text);
    if (!number)
        refusal = "is not a whole number";
    return number;
}

// The unnamed pointer only selects the overload by type. Any text is a valid string, so this one
// has no refusal to give.
std::optional<std::string> asMember(const std::string& text, const std::string*, std::string&)
{
    return text;
}

std::string textOf(int value)
{
    return std::to_string(value);
}

std::string textOf(const std::string& value)
{
    return value;
}

// The key's value when it is there and taken, else `fallback`; a refused one named in `warnings`.
template <class T>
T readValue(const QSettings& profile, const ProfileKey& key, const T& fallback, ProfileWarnings* warnings)
{
    const QVariant value = profile.value(QString::fromLatin1(key.name));
    // A key that is absent is no mistake: the default is used without a warning.
    if (!value.isValid())
        return fallback;
    std::string text = toBytes(profileText(value));
    // Runs before the conversion because a rule may rewrite the text: a TNC type's name becomes
    // its index here, and asMember then reads that as a number. A rule may also let a text that is
    // no number pass, as baudrateKeyRule does, and leave the refusal to asMember.
    std::string refusal = key.rule ? key.rule(text) : std::string{};
    // A rule's refusal says what is used; the plain kinds' say it here.
    const bool ruleRefused = !refusal.empty();
    // &fallback is passed for its type alone, to choose the asMember overload.
    std::optional<T> read = ruleRefused ? std::nullopt : asMember(text, &fallback, refusal);
    if (read)
        return *read;
    if (warnings)
        warnings->push_back({kGroup, key.name,
                             quotedProfileValue(value) + " " + refusal +
                                 (ruleRefused ? "" : "; " + textOf(fallback) + " is used")});
    return fallback;
}

QVariant storedForm(int value)
{
    return value;
}

QVariant storedForm(const std::string& value)
{
    // Stored through Latin-1, the counterpart of the toBytes call in readValue, so each byte comes
    // back unchanged.
    return fromBytes(value);
}

// What a COM port's device field shows: the stored device, else the port's default.
std::string effectiveDevice(int index)
{
    // The index must name a COM port, 0 to kComPortCount - 1, since the optional is dereferenced
    // unchecked. The callers here loop over just that range.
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

std::string storeTerminalPortSettingsFromWindow(const TerminalPortSettings& chosen)
{
    const std::string file = terminalProfileFile();
    // Asked before anything is stored, so a refusal leaves both groups untouched. The caller tells
    // the cases apart by the text: empty means saved.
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

// Expects the profile to stand in the [Skerry] group already, as the keys are read by their bare
// names.
TerminalViewSettings readViewSettings(const QSettings& profile, ProfileWarnings* warnings)
{
    TerminalViewSettings view;
    for (const auto& [key, member] : kViewKeys)
        view.*member = readProfileBool(profile, key, false, warnings);
    return view;
}

// Where a window that may not write the profile names file and keys: "" when it may write.
std::string viewEditHint(const QSettings& profile, const std::string& keys)
{
    const std::string file = profile.fileName().toStdString();
    return windowMayWriteProfile(file) ? std::string{} : profileEditHint(file, keys + " in group [Skerry]");
}

}  // namespace

// Lists every group and key the program knows, for the check in loadTerminalSettings. Entries of
// the key tables are picked up by themselves, but a key kept outside them, like repair and
// compress, has to be added by hand or a profile that uses it is reported as having an unknown
// entry.
std::vector<KnownProfileGroup> terminalProfileGroups()
{
    KnownProfileGroup skerry{kGroup, {}};
    for (const ProfileKey& key : kProfileKeys)
        skerry.keys.push_back(key.name);
    for (const std::string_view name : kissKeyNames())
        skerry.keys.emplace_back(name);
    for (const auto& [key, member] : kViewKeys)
        skerry.keys.push_back(key);
    skerry.keys.push_back(kRepairKey);
    skerry.keys.push_back(kCompressKey);
    KnownProfileGroup devices{kDevicesGroup, {}};
    for (int i = 0; i < kComPortCount; ++i)
        devices.keys.push_back(*comPortName(i));
    return {skerry, devices};
}

TerminalViewSettings loadTerminalViewSettings()
{
    const auto profile = openTerminalProfile();
    profile->beginGroup(kGroup);
    return readViewSettings(*profile, nullptr);
}

std::string storeTerminalViewSettings(const TerminalViewSettings& view)
{
    const auto profile = openTerminalProfile();
    // Spelled out for the hint, for example "showMine=true, showStations=false, timeStamps=false",
    // so that a person can enter the same values in the file.
    std::string keys;
    for (const auto& [key, member] : kViewKeys)
        keys += std::string(keys.empty() ? "" : ", ") + key + "=" + (view.*member ? "true" : "false");
    if (std::string hint = viewEditHint(*profile, keys); !hint.empty())
        return hint;
    // No group is open here, so each key carries its group in its path, as in Skerry/showMine.
    for (const auto& [key, member] : kViewKeys)
        profile->setValue(QString::fromLatin1(kGroup) + '/' + QLatin1String(key), view.*member);
    profile->sync();
    return {};
}

// Reads in a fixed order: unknown entries, the table's keys, the KISS parameters, the checks that
// only warn, and last the spelling of the station texts. With `warnings` null the settings come
// out the same and only the reports are left out.
TerminalSettings loadTerminalSettings(ProfileWarnings* warnings)
{
    const auto owned = openTerminalProfile();
    QSettings& profile = *owned;
    // Assigned, not appended, so whatever the caller's list held is replaced; the later steps add
    // to it. It comes before beginGroup because both groups are checked, and keys are relative to
    // the open group.
    if (warnings)
        *warnings = unknownProfileEntries(profile, terminalProfileGroups());
    profile.beginGroup(kGroup);
    TerminalSettings s;
    // At this point s.*member still has its initial value, which is passed as the fallback. That
    // is how each key's default comes from the struct and not from this table.
    for (const ProfileKey& key : kProfileKeys)
        std::visit([&](auto member) { s.*member = readValue(profile, key, s.*member, warnings); }, key.member);
    s.kiss = readKissParameters(profile, warnings);
    if (warnings) {
        // Kept as written, as before: such a port opens nothing. The dialog itself writes -1 (nothing
        // checked) and the first run's 12.
        if (profile.contains(QStringLiteral("port")) && !comPortName(s.port) && s.port != kNothingSelected &&
            s.port != TerminalSettings::kNoPort)
            warnings->push_back({kGroup, "port", std::to_string(s.port) +
                                                     " names none of COM1 to COM8 (0 to 7); no port is opened"});
        // Each key can be fine by its own rule and the pair still be incomplete, so this needs
        // both values read first.
        if (s.pace == "air" && s.airRate == 0)
            warnings->push_back({kGroup, "pace", "air needs airRate, a bit rate from 50 to 1000000 bits a second; "
                                                 "the fixed pause is used"});
        // The results of these three reads are dropped: they run for their warnings alone, as the
        // values themselves are loaded by other functions.
        readViewSettings(profile, warnings);
        readProfileBool(profile, kRepairKey, false, warnings);
        readProfileBool(profile, kCompressKey, false, warnings);
    }
    // A hand-written lower-case callsign is the same station; the air uses capitals.
    for (std::string* text : {&s.server, &s.callsign}) {
        // Only an accepted text is changed. A refused one stays as written, and refusedStationText
        // can still refuse it.
        if (checkStationText(*text).value)
            *text = asciiUpperCased(*text);
    }
    // An accepted path is written back in viaText's own form, so later users see one spelling.
    if (const auto path = checkViaText(s.via); path.value)
        s.via = viaText(*path.value);
    return s;
}

std::vector<std::string> terminalWarningLines(const ProfileWarnings& warnings)
{
    const std::string file = terminalProfileFile();
    std::vector<std::string> lines;
    for (const ProfileWarning& warning : warnings)
        lines.push_back(profileWarningLine(file, warning));
    return lines;
}

// Returns the first refusal only, in the order server, callsign, via; someone with two wrong texts
// meets the second after mending the first. The key is returned with it so that the message can
// name what to correct.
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

// Writes every key of the table, including those still at their defaults. Settings that came from
// loadTerminalSettings hold list indexes, so a speed or TNC name written by hand is replaced by
// its index. Whether the file may be written is not asked here;
// storeTerminalPortSettingsFromWindow does that.
void storeTerminalSettings(const TerminalSettings& settings)
{
    const auto owned = openTerminalProfile();
    QSettings& profile = *owned;
    profile.beginGroup(kGroup);
    for (const ProfileKey& key : kProfileKeys)
        std::visit([&](auto member) { profile.setValue(key.name, storedForm(settings.*member)); }, key.member);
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
        // Writes only a device that differs from what the field showed. An untouched default
        // therefore stays out of the profile, and does not become a fixed entry that would hide a
        // later change of the default.
        if (device != effectiveDevice(i))
            storeConfiguredDevice(*comPortName(i), device);
    }
}

namespace {

bool loadTerminalFlag(const char* key)
{
    const auto profile = openTerminalProfile();
    profile->beginGroup(kGroup);
    // An absent key reads as false. No warning is collected here, since loadTerminalSettings
    // already checks both flags when it is given a list.
    return readProfileBool(*profile, key, false, nullptr);
}

std::string storeTerminalFlag(const char* key, bool on)
{
    // Opened without a group, because viewEditHint only needs the file's name; the group is
    // selected once writing is allowed.
    const auto profile = openTerminalProfile();
    // A profile the window may not write keeps its value; the box holds for this run.
    if (std::string hint = viewEditHint(*profile, std::string(key) + (on ? "=true" : "=false")); !hint.empty())
        return hint;
    profile->beginGroup(kGroup);
    profile->setValue(key, on);
    profile->endGroup();
    profile->sync();
    return {};
}

}  // namespace

bool loadTerminalRepair() { return loadTerminalFlag(kRepairKey); }
std::string storeTerminalRepair(bool on) { return storeTerminalFlag(kRepairKey, on); }
bool loadTerminalCompress() { return loadTerminalFlag(kCompressKey); }
std::string storeTerminalCompress(bool on) { return storeTerminalFlag(kCompressKey, on); }

bool isFirstRun(const TerminalSettings& settings)
{
    // Looks at the server alone. The callsign, the path and the port are judged separately, as
    // runLineMode does after this test.
    return settings.server == TerminalSettings::kUnconfigured;
}

// Gives an empty string when no device is stored for the port. Each call opens its own profile
// object, so the function can be handed on as a callback, as line mode does with the station,
// without sharing a QSettings.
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
    profile.sync();
}
