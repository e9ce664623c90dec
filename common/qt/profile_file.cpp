// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/qt/profile_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QString>

#include <unistd.h>

namespace {

// One path for the whole process, empty until useProfileFile sets it, decides whether openProfile
// gives an INI file or the per-user settings. No lock guards it, so it must be set before other
// threads read it. The functions that judge or describe a path work on their argument alone, not
// on this choice.
std::string& profileFile()
{
    static std::string file;
    return file;
}

}  // namespace

void useProfileFile(const std::string& path)
{
    profileFile() = path.empty() ? std::string{} : QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString();
}

const std::string& chosenProfileFile()
{
    return profileFile();
}

std::unique_ptr<QSettings> openProfile(const QString& application)
{
    if (!profileFile().empty())
        return std::make_unique<QSettings>(QString::fromStdString(profileFile()), QSettings::IniFormat);
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Corvina"),
                                       application);
}

bool isSystemFile(const std::string& path)
{
    // Folding ".." first makes "/tmp/../etc/x" count as a file under /etc.
    const QString absolute = QDir::cleanPath(QFileInfo(QString::fromStdString(path)).absoluteFilePath());
    // The slash at the end keeps a folder such as "/etcetera" from matching.
    return absolute == QStringLiteral("/etc") || absolute.startsWith(QStringLiteral("/etc/"));
}

bool windowMayWriteProfile(const std::string& path)
{
    if (isSystemFile(path))
        return false;
    const QFileInfo file(QFileInfo(QString::fromStdString(path)).absoluteFilePath());
    // An existing folder or other non-file at `path` is refused, whatever its permissions.
    if (file.exists())
        return file.isFile() && ::access(file.filePath().toLocal8Bit().constData(), W_OK) == 0;
    // QSettings makes the missing folders of a new file; the nearest existing one must take it.
    QFileInfo folder(file.absolutePath());
    // Climbs past missing folders: for "sub/deeper/new.conf" with no "sub", it stops at the folder
    // that would hold "sub". A regular file in the way also stops it, and isDir then refuses.
    while (!folder.exists() && folder.absoluteFilePath() != QStringLiteral("/"))
        folder = QFileInfo(folder.absolutePath());
    // Making an entry in a folder needs both write and search permission on it.
    return folder.isDir() && ::access(folder.absoluteFilePath().toLocal8Bit().constData(), W_OK | X_OK) == 0;
}

std::string profileEditHint(const std::string& path, const std::string& keys)
{
    const std::string how = isSystemFile(path) ? " as root (sudoedit " + path + ")" : "";
    return "This window does not write " + path + "; to keep these settings, set " + keys + " there" + how +
           ", then start the program again.";
}
