/*
 * Loads and saves optional parameters through one table that pairs a settings key with a member,
 * so both directions use the same names. A missing key means unset, and overloads picked by the
 * member's type do the conversion.
 */
#include "kiss_profile.h"

#include <QSettings>
#include <QString>

#include <variant>

namespace {

struct KissKey {
    const char* name;
    std::variant<std::optional<int> KissParameters::*, std::optional<bool> KissParameters::*> member;
};

const KissKey kKissKeys[] = {
    {"txDelay", &KissParameters::txDelay},   {"persistence", &KissParameters::persistence},
    {"slotTime", &KissParameters::slotTime}, {"txTail", &KissParameters::txTail},
    {"fullDuplex", &KissParameters::fullDuplex},
};

void read(const QVariant& value, std::optional<int>& into)
{
    bool ok = false;
    // Going through text accepts a stored number and its written form alike. "abc" or "-1" becomes
    // unset rather than being clamped, while "0" stays a set value.
    const int number = value.toString().toInt(&ok);
    into = ok && number >= 0 && number <= KissParameters::kMaxValue ? std::optional(number) : std::nullopt;
}

void read(const QVariant& value, std::optional<bool>& into)
{
    const QString text = value.toString();
    // The match is exact: "1" or "TRUE" reads as unset.
    into = text == QLatin1String("true") ? std::optional(true)
         : text == QLatin1String("false") ? std::optional(false)
                                           : std::nullopt;
}

QVariant storedForm(int value)
{
    return value;
}

// Keeps the value a bool, whose text is "true" or "false" as read() expects; stored as the integer
// 1 it would come back unset.
QVariant storedForm(bool value)
{
    return value;
}

}  // namespace

KissParameters readKissParameters(const QSettings& profile)
{
    KissParameters parameters;
    for (const KissKey& key : kKissKeys) {
        const QVariant value = profile.value(QString::fromLatin1(key.name));
        if (value.isValid())
            std::visit([&](auto member) { read(value, parameters.*member); }, key.member);
    }
    return parameters;
}

void writeKissParameters(QSettings& profile, const KissParameters& parameters)
{
    for (const KissKey& key : kKissKeys) {
        const QString name = QString::fromLatin1(key.name);
        std::visit(
            [&](auto member) {
                // Tests presence, so 0 and false are written too. An unset member removes its key,
                // otherwise an earlier saved value would return on the next read.
                if (const auto& value = parameters.*member)
                    profile.setValue(name, storedForm(*value));
                else
                    profile.remove(name);
            },
            key.member);
    }
}
