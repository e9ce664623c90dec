// SPDX-License-Identifier: GPL-3.0-or-later
#include "kiss_settings/kiss_profile.h"

#include <QSettings>
#include <QString>

#include <string>
#include <variant>

namespace {

// Moves the KISS parameters between a profile group and the optional members of KissParameters.
// One table pairs each key with a pointer to its member, and listing, reading and writing all walk
// it, so a row added there reaches all three. The pointer's type, held in a variant, selects the
// integer or the boolean overload for parsing and storing.
struct KissKey {
    const char* name;
    std::variant<std::optional<int> KissParameters::*, std::optional<bool> KissParameters::*> member;
};

const KissKey kKissKeys[] = {
    {"txDelay", &KissParameters::txDelay},   {"persistence", &KissParameters::persistence},
    {"slotTime", &KissParameters::slotTime}, {"txTail", &KissParameters::txTail},
    {"fullDuplex", &KissParameters::fullDuplex},
};

// Each returns what a refused value lacks, "" when it is taken.
std::string read(const QVariant& value, std::optional<int>& into)
{
    bool ok = false;
    // Parsing goes through the text form, so "ten" and an empty value fail here, while 256 parses
    // and is refused by the range test after it.
    const int number = value.toString().toInt(&ok);
    into = ok && number >= 0 && number <= KissParameters::kMaxValue ? std::optional(number) : std::nullopt;
    return into ? "" : "is not a whole number from 0 to 255";
}

std::string read(const QVariant& value, std::optional<bool>& into)
{
    into = profileBool(value);
    return into ? "" : "is not true or false (nor 1/0, yes/no, on/off)";
}

QVariant storedForm(int value)
{
    return value;
}

QVariant storedForm(bool value)
{
    return value;
}

}  // namespace

std::vector<std::string_view> kissKeyNames()
{
    // The views point at the table's string literals, so they stay valid after the call.
    std::vector<std::string_view> names;
    for (const KissKey& key : kKissKeys)
        names.push_back(key.name);
    return names;
}

KissParameters readKissParameters(const QSettings& profile, ProfileWarnings* warnings)
{
    KissParameters parameters;
    for (const KissKey& key : kKissKeys) {
        // An invalid QVariant means the key is missing, which leaves the member unset without a
        // warning.
        const QVariant value = profile.value(QString::fromLatin1(key.name));
        if (!value.isValid())
            continue;
        // The generic lambda is compiled once for each member type, which lets overload resolution
        // pick the matching read().
        const std::string lacks = std::visit([&](auto member) { return read(value, parameters.*member); }, key.member);
        // An empty value is how the conffile leaves a parameter unset.
        if (!lacks.empty() && warnings && !value.toString().isEmpty())
            warnings->push_back({profile.group().toStdString(), key.name,
                                 quotedProfileValue(value) + " " + lacks + "; the TNC keeps its own (nothing is sent)"});
    }
    return parameters;
}

void writeKissParameters(QSettings& profile, const KissParameters& parameters)
{
    for (const KissKey& key : kKissKeys) {
        const QString name = QString::fromLatin1(key.name);
        std::visit(
            [&](auto member) {
                // The test is on presence, so 0 and false are written. Removing the key of an
                // unset member keeps an earlier value from coming back at the next read.
                if (const auto& value = parameters.*member)
                    profile.setValue(name, storedForm(*value));
                else
                    profile.remove(name);
            },
            key.member);
    }
}
