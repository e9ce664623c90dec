// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/qt/profile_check.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace {

// Letters that differ, are missing or are added: enough to catch a slip of the hand.
std::size_t editDistance(std::string_view a, std::string_view b)
{
    // One row of the edit distance table is enough: row[j] is the distance from the letters of `a`
    // taken so far to the first j letters of `b`. With none of `a` taken, that is j added letters.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Holds the previous row's value one column to the left, which the write to row[j - 1] has
        // already replaced.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t above = row[j];
            // Case costs nothing, so "BaudRate" is at distance 0 from "baudrate". The cast to
            // unsigned char keeps a byte above 127 from turning negative and then into a huge code
            // point. Bytes are compared, not whole UTF-8 letters.
            const bool same = QChar::toLower(static_cast<char32_t>(static_cast<unsigned char>(a[i - 1]))) ==
                              QChar::toLower(static_cast<char32_t>(static_cast<unsigned char>(b[j - 1])));
            // The cheapest of dropping a letter of `a`, adding one of `b`, or replacing one (free
            // when they match). For "via2" against "via" the last step drops the "2", which gives
            // 1.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// " (did you mean NAME?)" for the nearest known name within two letters, else "".
std::string nearest(std::string_view written, const std::vector<std::string>& names)
{
    std::string_view best;
    // One more than the largest distance accepted. As the test below is strict, the first of two
    // equally near names wins.
    std::size_t bestDistance = 3;
    for (const std::string& name : names) {
        const std::size_t distance = editDistance(written, name);
        // The second bound keeps short names from matching anything: "ab" is 2 away from "xy", yet
        // is not offered because all of it would have to change.
        if (distance < bestDistance && distance < std::max<std::size_t>(name.size(), 2)) {
            best = name;
            bestDistance = distance;
        }
    }
    return best.empty() ? std::string{} : " (did you mean " + std::string(best) + "?)";
}

std::string joined(const std::vector<std::string>& names, const char* before, const char* after)
{
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Three names give "[A], [B] and [C]", two give "[A] and [B]", and one stands alone.
        if (i > 0)
            text += i + 1 == names.size() ? " and " : ", ";
        text += before + names[i] + after;
    }
    return text;
}

// QSettings takes only ';' for a comment: a "#key=value" line, as a person comments a key out, reads
// as a key named "#key". It is no setting.
bool isComment(const QString& key)
{
    return key.startsWith(QLatin1Char('#'));
}

}  // namespace

std::string profileWarningLine(const std::string& file, const ProfileWarning& warning)
{
    std::string where = warning.group.empty() ? std::string{} : "[" + warning.group + "]";
    if (!warning.key.empty())
        where += (where.empty() ? "" : " ") + warning.key;
    // With no group, `where` is the bare key; with no key, it is the bare "[GROUP]".
    return "warning: " + file + ": " + where + ": " + warning.why;
}

ProfileWarnings unknownProfileEntries(QSettings& profile, std::span<const KnownProfileGroup> known)
{
    std::vector<std::string> groupNames;
    for (const KnownProfileGroup& group : known)
        groupNames.push_back(group.group);
    // `profile` must have no group open on entry, because childKeys and childGroups answer
    // relative to the current group.
    ProfileWarnings warnings;
    // QSettings reads keys before the first group into [General]; the file shows no group there.
    for (const QString& key : profile.childKeys()) {
        if (isComment(key))
            continue;
        warnings.push_back({"", key.toStdString(),
                            "written before any group, so it is not read; put it under " +
                                joined(groupNames, "[", "]") + ", where it belongs"});
    }
    for (const QString& groupName : profile.childGroups()) {
        const std::string name = groupName.toStdString();
        const auto group = std::find_if(known.begin(), known.end(),
                                        [&](const KnownProfileGroup& g) { return g.group == name; });
        // Group names are compared exactly, so "[cv2]" is unknown where "CV2" is known; nearest
        // then offers "CV2" at distance 0.
        if (group == known.end()) {
            warnings.push_back({name, "", "unknown group, not read; the groups are " + joined(groupNames, "[", "]") +
                                              nearest(name, groupNames)});
            continue;
        }
        // From here childKeys and childGroups see only this group. The matching endGroup must run
        // before the next pass, or the next name would be looked up inside this group; the
        // `continue` for an unknown group comes before this call for that reason.
        profile.beginGroup(groupName);
        for (const QString& keyName : profile.childKeys()) {
            if (isComment(keyName))
                continue;
            const std::string key = keyName.toStdString();
            if (std::find(group->keys.begin(), group->keys.end(), key) == group->keys.end())
                warnings.push_back({name, key, "unknown key, not read" + nearest(key, group->keys)});
        }
        // A group inside a group ("[CV2]" with "a/b=1") is no key of ours either.
        for (const QString& inner : profile.childGroups())
            warnings.push_back({name, inner.toStdString() + "/...", "unknown key, not read"});
        profile.endGroup();
    }
    return warnings;
}

std::vector<std::string> noticeOfWarnings(const std::vector<std::string>& lines, std::size_t most)
{
    // A cut notice has `most` + 1 lines: with 12 allowed, 20 warnings give 12 lines and one that
    // counts the other 8.
    if (lines.size() <= most)
        return lines;
    std::vector<std::string> shown(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(most));
    shown.push_back("... and " + std::to_string(lines.size() - most) + " more warnings, on standard error.");
    return shown;
}

std::optional<bool> profileBool(const QVariant& value)
{
    // A list of several items converts to an empty text, so a value like "yes, no" matches neither
    // set and is refused.
    const QString text = value.toString().trimmed().toLower();
    for (const char* yes : {"true", "1", "yes", "on"})
        if (text == QLatin1String(yes))
            return true;
    for (const char* no : {"false", "0", "no", "off"})
        if (text == QLatin1String(no))
            return false;
    return std::nullopt;
}

QString profileText(const QVariant& value)
{
    // The blanks are made uniform, not remembered: "a,b" comes back as "a, b".
    return value.typeId() == QMetaType::QStringList ? value.toStringList().join(QStringLiteral(", ")) : value.toString();
}

std::string quotedProfileValue(const QVariant& value)
{
    return "\"" + profileText(value).toStdString() + "\"";
}

bool readProfileBool(const QSettings& profile, const char* key, bool fallback, ProfileWarnings* warnings)
{
    const QVariant value = profile.value(QString::fromLatin1(key));
    // An absent key is normal and takes the fallback in silence; only a value that is present but
    // unreadable earns a warning.
    if (!value.isValid())
        return fallback;
    // This tests whether a value was recognised, not whether it is true, so a stored "off" returns
    // false here instead of falling through to `fallback`.
    if (const std::optional<bool> on = profileBool(value))
        return *on;
    // The warning takes its group from the profile's current group, so the caller must still be
    // inside the beginGroup it reads from.
    if (warnings)
        warnings->push_back({profile.group().toStdString(), key,
                             quotedProfileValue(value) + " is not true or false (nor 1/0, yes/no, on/off); " +
                                 (fallback ? "true" : "false") + " is used"});
    return fallback;
}
