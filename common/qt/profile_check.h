// SPDX-License-Identifier: GPL-3.0-or-later
// What a program tells about its settings file at start: each group and key it does not know and
// each value it refuses, as one line "warning: FILE: [GROUP] key: why". Reading goes on with the
// key's default (the reader says which); the warning only names what was not taken.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class QSettings;
class QString;
class QVariant;

struct ProfileWarning {
    std::string group;  // "" for a key written before any group
    std::string key;    // "" for a whole group
    std::string why;    // one clause: what is wrong and what is used instead

    bool operator==(const ProfileWarning&) const = default;
};
using ProfileWarnings = std::vector<ProfileWarning>;

// "warning: FILE: [GROUP] key: why" (no line end, no program name).
std::string profileWarningLine(const std::string& file, const ProfileWarning& warning);

// The keys a program reads in one group.
struct KnownProfileGroup {
    std::string group;
    std::vector<std::string> keys;
};

// Every group of `profile` that is not in `known`, every key of a known group that is not among its
// keys, and every key written before the first group; a key commented out with "#" is none. A key or group that differs from a known one
// only in letter case, or by one or two letters, is named beside it ("did you mean baudrate?").
ProfileWarnings unknownProfileEntries(QSettings& profile, std::span<const KnownProfileGroup> known);

// The warnings for a window's notice: the first `most` lines, then how many more standard error
// has, so a file full of mistakes gives a box that still fits on the screen.
std::vector<std::string> noticeOfWarnings(const std::vector<std::string>& lines, std::size_t most = 12);

// A boolean key's value: true/false, 1/0, yes/no, on/off (any letter case); nullopt for anything else.
std::optional<bool> profileBool(const QVariant& value);

// A stored text whole: the INI reader splits an unquoted text at its commas (and drops the blanks
// around them), as in a hand-written "tnc=TAPR-2 (PacComm, MFJ, etc.)"; this puts it back together.
QString profileText(const QVariant& value);

// The stored value as the warning quotes it: "\"todya\"", with a list's commas put back.
std::string quotedProfileValue(const QVariant& value);

// Reads the boolean `key` of the current group: its value, else `fallback` (absent, or refused
// with a warning into `warnings` when that is given).
bool readProfileBool(const QSettings& profile, const char* key, bool fallback, ProfileWarnings* warnings);
