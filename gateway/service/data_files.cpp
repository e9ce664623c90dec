// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/service/data_files.h"

#include "common/unique_fd.h"
#include "common/write_fully.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <random>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Turns the data files into lists and tables and back. Loading reads the bytes within bounds,
// splits them into lines and hands over the result only when the file was readable. Saving formats
// the entries and goes through saveFileAtomically, which writes a temporary file, flushes it and
// renames it over the old one. Creating a missing file and saving both find the real target of a
// symlink through fileReplacedBy.
std::vector<std::string> splitFileLines(std::string_view content)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < content.size()) {
        auto end = content.find('\n', start);
        const bool lastWithoutEnd = end == std::string_view::npos;
        if (lastWithoutEnd)
            end = content.size();
        std::string_view line = content.substr(start, end - start);
        // A CR belongs to the line end only before an LF: "a\r\nb\r" gives "a" and "b\r".
        if (!lastWithoutEnd && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line.substr(0, kMaxFileLineLength));
        // After "a\n" this equals the size, so no empty line follows; after a last line without a
        // line end it is one past the size, which ends the loop too.
        start = end + 1;
    }
    return lines;
}

// Spreads the lines over the rows in order: with n fields a row, line n, counted from 0, is the
// first field of row 1. A short file leaves the remaining fields at their defaults, and lines past
// kServicesFileLines are ignored.
ServiceTable::Rows parseServicesText(std::string_view content)
{
    const auto lines = splitFileLines(content);
    ServiceTable::Rows rows{};
    for (std::size_t i = 0; i < lines.size() && i < static_cast<std::size_t>(kServicesFileLines); ++i)
        rows[i / kServiceFields.size()].*kServiceFields[i % kServiceFields.size()].member = lines[i];
    return rows;
}

std::string formatLocationFile(const std::vector<std::string>& entries)
{
    std::string content;
    for (const auto& entry : entries) {
        content += entry;
        content += "\r\n";
    }
    return content;
}

std::string formatServicesFile(const ServiceTable::Rows& rows)
{
    std::string content;
    for (const auto& row : rows)
        for (const ServiceField& field : kServiceFields) {
            content += row.*field.member;
            content += "\r\n";
        }
    return content;
}

namespace {

// What a save replaces: the file at the end of a chain of symlinks (so each link stays a link), or
// `path` itself. A link whose target does not exist yet leads to where the new file goes.
std::string fileReplacedBy(const std::string& path)
{
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status{};
        // lstat looks at the link itself. A path that does not exist ends the chain here, which is
        // how a dangling link yields its target.
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode))
            return current;
        std::string target(PATH_MAX, '\0');
        const ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length <= 0)
            return current;
        target.resize(static_cast<std::size_t>(length));
        // A relative target counts from the link's folder: /data/a pointing to b gives /data/b.
        if (target.front() != '/') {
            const auto slash = current.rfind('/');
            if (slash != std::string::npos)
                target = current.substr(0, slash + 1) + target;
        }
        current = target;
    }
    return current;  // a loop of links: the rename below reports it
}

struct FileContent {
    FileLoad load;
    std::string bytes;
};

FileContent unreadable(const std::string& path, std::string reason)
{
    return {FileLoad{path, FileLoad::State::Unreadable, std::move(reason)}, {}};
}

// Reads a regular file up to kMaxDataFileBytes, or up to its `stopAfterLines`-th line end when that
// comes first (0: no such stop). Anything else that stands at `path` is never opened.
FileContent readDataFile(const std::string& path, MissingFile missing, std::size_t stopAfterLines)
{
    struct stat status{};
    // stat follows links, so ENOENT covers a dangling link too. Other errors, such as a folder
    // without search permission, do not show that the file is missing.
    if (::stat(path.c_str(), &status) != 0) {
        if (errno != ENOENT)
            return unreadable(path, std::strerror(errno));
        if (missing == MissingFile::Leave)
            return {FileLoad{path, FileLoad::State::Missing, {}}, {}};
        // A link whose target is missing gets its target created, so the link stays a link.
        const std::string file = fileReplacedBy(path);
        // O_EXCL makes this fail rather than open a file that appeared since the stat; that is
        // reported as unreadable.
        const UniqueFd created(::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!created.valid())
            return unreadable(path, std::string("it does not exist and cannot be created: ") + std::strerror(errno));
        return {FileLoad{path, FileLoad::State::Created, {}}, {}};
    }
    if (S_ISDIR(status.st_mode))
        return unreadable(path, "it is a folder");
    if (!S_ISREG(status.st_mode))
        return unreadable(path, "it is not a regular file (a FIFO or a device)");
    // Non-blocking, so a FIFO put there after the check above is not waited for either.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.valid())
        return unreadable(path, std::strerror(errno));
    FileContent result{FileLoad{path, FileLoad::State::Read, {}}, {}};
    // Asked again of the open descriptor, as the path may have come to name something else since
    // the first stat.
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return unreadable(path, "it is not a regular file (a FIFO or a device)");
    std::string& bytes = result.bytes;
    std::size_t lineEnds = 0;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return unreadable(path, std::strerror(errno));
        if (got == 0)
            break;
        std::string_view piece(buffer, static_cast<std::size_t>(got));
        if (stopAfterLines > 0) {
            for (std::size_t at = piece.find('\n'); at != std::string_view::npos; at = piece.find('\n', at + 1))
                if (++lineEnds == stopAfterLines) {
                    // Cuts just after the line end that completes the count; the break leaves the
                    // search, and the test after the append ends the reading.
                    piece = piece.substr(0, at + 1);
                    break;
                }
        }
        // Tested before the append, so bytes never grows past the limit; exactly 1,048,576 bytes
        // still load.
        if (bytes.size() + piece.size() > kMaxDataFileBytes)
            return unreadable(path, "it is larger than 1 MiB");
        bytes += piece;
        if (stopAfterLines > 0 && lineEnds == stopAfterLines)
            break;
    }
    return result;
}

}  // namespace

FileLoad loadLocationFile(const std::string& path, LocationList& list, MissingFile missing)
{
    FileContent file = readDataFile(path, missing, 0);
    if (file.load.state == FileLoad::State::Unreadable)
        return file.load;
    auto entries = splitFileLines(file.bytes);
    if (entries.size() > kMaxListEntries)
        return unreadable(path, "it holds more than 10,000 entries").load;
    // A missing or newly created file arrives here with no bytes and so empties the list.
    list.replaceAll(std::move(entries));
    return file.load;
}

FileLoad loadServicesFile(const std::string& path, ServiceTable& table, MissingFile missing)
{
    FileContent file = readDataFile(path, missing, static_cast<std::size_t>(kServicesFileLines));
    if (file.load.state != FileLoad::State::Unreadable)
        table.replaceAll(parseServicesText(file.bytes));
    return file.load;
}

namespace {

// Creates a new file beside `file` under a name no one else holds: O_EXCL never opens what is
// there already, a symlink planted under that name included.
UniqueFd createUniqueTemporary(const std::string& file, std::string& name)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<unsigned> counter{0};
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = file + ".save-";
        std::uint64_t bits = (static_cast<std::uint64_t>(random()) << 32) ^ random() ^ counter++;
        // Eight base-36 digits, lowest first: a bits value of 37 would give bbaaaaaa.
        for (int i = 0; i < 8; ++i, bits /= 36)
            name += kLetters[bits % 36];
        UniqueFd fd(::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        // Only a taken name is worth another try. Other errors return at once, with errno left for
        // the caller's message.
        if (fd.valid() || errno != EEXIST)
            return fd;
    }
    return UniqueFd{};
}

}  // namespace

SaveResult saveFileAtomically(const std::string& path, std::string_view content)
{
    const auto failed = [&](const char* what) {
        return SaveResult{false, "Could not save " + path + " (" + what + ": " + std::strerror(errno) +
                                     "); the previous file is unchanged."};
    };
    const std::string file = fileReplacedBy(path);
    std::string temporary;
    UniqueFd fd = createUniqueTemporary(file, temporary);
    if (!fd.valid())
        return failed("cannot create a temporary file");
    // Sets errno back after the unlink, which may overwrite it, so the message names the first
    // failure. The descriptor is already closed when this is called.
    const auto abandon = [&](const char* what, int error) {
        ::unlink(temporary.c_str());
        errno = error;
        return failed(what);
    };
    struct stat replaced{};
    // fchmod is not subject to the umask, so the old file's permission bits carry over in full;
    // the mask removes the file type. With nothing to replace, the mode from creation stays.
    if (::stat(file.c_str(), &replaced) == 0 && ::fchmod(fd.get(), replaced.st_mode & 07777) != 0) {
        const int error = errno;
        fd.reset();
        return abandon("cannot give the temporary file the file's mode", error);
    }
    if (writeFully(fd.get(), content.data(), content.size()) != content.size()) {
        // A short write that left errno at 0 is reported as a full disk.
        const int error = errno != 0 ? errno : ENOSPC;
        fd.reset();
        return abandon("write failed", error);
    }
    // Closed whatever the flush gave, so a failed save leaves no descriptor behind.
    const bool flushed = ::fsync(fd.get()) == 0;
    // Saved before close can overwrite it; the error of the close is used when the flush
    // succeeded.
    int error = errno;
    const bool closed = fd.close();
    if (!flushed || !closed) {
        if (flushed)
            error = errno;
        return abandon("write failed", error);
    }
    // The name changes over in one step, so a reader opens either the old file or the new one. The
    // flush has to come first, or a crash could leave the name on data not yet on disk.
    if (::rename(temporary.c_str(), file.c_str()) != 0)
        return abandon("cannot replace the file", errno);
    return {};
}

SaveResult saveLocationFile(const std::string& path, const LocationList& list)
{
    return saveFileAtomically(path, formatLocationFile(list.entries()));
}

SaveResult saveServicesFile(const std::string& path, const ServiceTable& table)
{
    return saveFileAtomically(path, formatServicesFile(table.rows()));
}
