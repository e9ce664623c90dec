#include "data_files.h"

#include "unique_fd.h"
#include "write_fully.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>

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
        if (!lastWithoutEnd && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line.substr(0, kMaxFileLineLength));
        start = end + 1;
    }
    return lines;
}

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

std::string readWholeFile(const std::string& path, MissingFile missing)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (missing == MissingFile::Create && errno == ENOENT) {
            UniqueFd(::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        }
        return {};
    }
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

}  // namespace

void loadLocationFile(const std::string& path, LocationList& list, MissingFile missing)
{
    list.replaceAll(splitFileLines(readWholeFile(path, missing)));
}

void loadServicesFile(const std::string& path, ServiceTable& table, MissingFile missing)
{
    table.replaceAll(parseServicesText(readWholeFile(path, missing)));
}

SaveResult saveFileAtomically(const std::string& path, std::string_view content)
{
    const auto failed = [&](const char* what) {
        return SaveResult{false, "Could not save " + path + " (" + what + ": " + std::strerror(errno) +
                                     "); the previous file is unchanged."};
    };
    const std::string temporary = path + ".tmp";
    UniqueFd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd.valid())
        return failed("cannot create a temporary file");
    if (writeFully(fd.get(), content.data(), content.size()) != content.size()) {
        const int saved = errno;
        fd.reset();
        ::unlink(temporary.c_str());
        errno = saved;
        return failed("write failed");
    }
    // Closed whatever the flush gave, so a failed save leaves no descriptor behind.
    const bool flushed = ::fsync(fd.get()) == 0;
    int saved = errno;
    const bool closed = fd.close();
    if (!flushed || !closed) {
        if (flushed)
            saved = errno;
        ::unlink(temporary.c_str());
        errno = saved;
        return failed("write failed");
    }
    if (::rename(temporary.c_str(), path.c_str()) != 0) {
        const int saved = errno;
        ::unlink(temporary.c_str());
        errno = saved;
        return failed("cannot replace the file");
    }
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
