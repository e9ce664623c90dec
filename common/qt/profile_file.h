// SPDX-License-Identifier: GPL-3.0-or-later
// Where a program's profile lives: the per-user one (Corvina/<program>.conf in the XDG config home)
// or the INI file named by --config, with the same groups and keys. Chosen once at start, before
// any profile is opened; every profile of the process opens from here.
#pragma once

#include <memory>
#include <string>

class QSettings;
class QString;

// "" goes back to the per-user profile. A relative path is taken from the current folder now.
void useProfileFile(const std::string& path);

// The --config file, or "" for the per-user profile.
const std::string& chosenProfileFile();

// The program's profile, application "corvgate" or "corvterm".
std::unique_ptr<QSettings> openProfile(const QString& application);

// A file under /etc: the system's, edited by its administrator.
bool isSystemFile(const std::string& path);

// Whether a window may write the profile at `path`: never a file under /etc (the system's, edited
// by the administrator), else when the file, or the folder a new one would go in, is writable.
bool windowMayWriteProfile(const std::string& path);

// The sentence a window shows instead of writing: which file and which keys to edit, as whom.
// `keys` names them, for example "callsign and ssid in group [CV2]".
std::string profileEditHint(const std::string& path, const std::string& keys);
