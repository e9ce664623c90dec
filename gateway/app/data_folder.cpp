// SPDX-License-Identifier: GPL-3.0-or-later
#include "gateway/app/data_folder.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <utility>

namespace {

// Loads three data files into the caller's lists and services and saves them back. load() records
// in loads_ how each file fared, and that record drives the wording of the notices, which files
// save() skips and what heldBackFiles() reports. A later load that succeeds therefore lifts the
// hold on a file. keepEditsUnder() does not consult the record and writes all three to a new
// folder.
const char* const kAllowedFile = "allowed.txt";
const char* const kBannedFile = "banned.txt";
const char* const kServicesFile = "services.txt";
// These values index loads_ and heldContents, so their order must stay the one in which load()
// fills the array.
enum FileIndex { kAllowed, kBanned, kServices };

const std::string kEveryRequestRefused =
    " Until it can be read, every request gets \"That page not allowed.\": the gateway fails closed.";

// Gives nothing for a file that was read and needs no remark. Only an unreadable file or a missing
// allowed list is marked as needing the operator.
std::optional<FileNotice> noticeFor(const FileLoad& load, FileIndex index, bool heldContents, bool bannedUnknown,
                                    bool listEmpty)
{
    switch (load.state) {
    case FileLoad::State::Read:
        // A station's start has nothing allowed on purpose; the operator should know why every
        // request is refused.
        if (index == kAllowed && listEmpty)
            return FileNotice{false, load.path + " lists no host, so every request is refused until it lists some."};
        return std::nullopt;
    case FileLoad::State::Created:
        return FileNotice{false, load.path + " did not exist; it was created empty."};
    case FileLoad::State::Missing:
        if (index == kAllowed)
            return FileNotice{true, load.path + " does not exist, so the allowed list is empty: every host will "
                                                "be refused until it lists some."};
        return FileNotice{false, load.path + " does not exist; it counts as empty."};
    case FileLoad::State::Unreadable:
        break;
    }
    std::string text = load.path + " could not be read whole (" + load.reason + "); ";
    text += heldContents ? "its previous contents stay in force, and the file is left as it is."
                         : "it is left as it is and will not be saved.";
    // Added only while no load has yet got through banned.txt; after that, a failed reload does
    // not refuse everything.
    if (index == kBanned && bannedUnknown)
        text += kEveryRequestRefused;
    return FileNotice{true, text};
}

}  // namespace

DataFolder::DataFolder(std::string folder, LocationLists& lists, ServiceTable& services)
    : folder_(std::move(folder)), lists_(lists), services_(services)
{
}

std::vector<FileNotice> DataFolder::load(MissingFile missing)
{
    // Worked out before loads_ is overwritten, because it describes the previous load. An empty
    // path means no load has filled the slot yet.
    std::array<bool, 3> heldContents{};
    for (int i = 0; i < 3; ++i)
        heldContents[i] = loads_[i].state != FileLoad::State::Unreadable && !loads_[i].path.empty();
    loads_ = {loadLocationFile(pathOf(kAllowedFile), lists_.allowed, missing),
              loadLocationFile(pathOf(kBannedFile), lists_.banned, missing),
              loadServicesFile(pathOf(kServicesFile), services_, missing)};
    // A missing or newly created file counts too, as an empty list. The flag is never cleared, and
    // bannedUnknown must be set from it before the notices below are worded.
    if (loads_[kBanned].state != FileLoad::State::Unreadable)
        bannedEverRead_ = true;
    lists_.bannedUnknown = !bannedEverRead_;
    notices_.clear();
    for (const FileIndex index : {kAllowed, kBanned, kServices})
        if (auto notice = noticeFor(loads_[index], index, heldContents[index], lists_.bannedUnknown,
                                    lists_.allowed.count() == 0))
            notices_.push_back(std::move(*notice));
    return notices_;
}

std::vector<FileNotice> DataFolder::notices() const
{
    return notices_;
}

std::vector<SaveResult> DataFolder::save()
{
    // Writing a file whose load failed would replace contents that never reached memory. Skipped
    // files add no entry, so a result's position does not tell which file it belongs to.
    const auto readable = [&](FileIndex index) { return loads_[index].state != FileLoad::State::Unreadable; };
    std::vector<SaveResult> results;
    if (readable(kAllowed))
        results.push_back(saveLocationFile(pathOf(kAllowedFile), lists_.allowed));
    if (readable(kBanned))
        results.push_back(saveLocationFile(pathOf(kBannedFile), lists_.banned));
    if (readable(kServices))
        results.push_back(saveServicesFile(pathOf(kServicesFile), services_));
    return results;
}

std::string DataFolder::pathOf(const char* name) const
{
    // Folder "data" gives "data/allowed.txt"; "." or an empty folder gives plain "allowed.txt".
    return folder_.empty() || folder_ == "." ? std::string(name) : folder_ + "/" + name;
}

std::vector<std::string> DataFolder::heldBackFiles() const
{
    std::vector<std::string> sentences;
    for (const FileLoad& load : loads_)
        if (load.state == FileLoad::State::Unreadable)
            sentences.push_back(load.path + " was left as it is and not saved: it could not be read whole (" +
                                load.reason + ").");
    return sentences;
}

std::string DataFolder::keepEditsUnder(const std::string& folder, std::string& error) const
{
    std::error_code failed;
    std::filesystem::create_directories(folder, failed);
    // The error code is tested, not the return value, which is also false when the folder already
    // exists.
    if (failed) {
        error = "cannot create " + folder + ": " + failed.message();
        return {};
    }
    // A folder of its own for each end, named by the time, so no earlier rescue is overwritten.
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "unsaved-%Y%m%d-%H%M%S", &local);
    std::string kept = folder + "/" + stamp;
    // create_directory returns false without an error when the name is taken, so the next suffix
    // is tried: the bare stamp, then "-2" up to "-100". A real error ends the loop at once.
    for (int n = 2; !std::filesystem::create_directory(kept, failed); ++n) {
        if (failed || n > 100) {
            error = "cannot create a folder in " + folder + (failed ? ": " + failed.message() : "");
            return {};
        }
        kept = folder + "/" + stamp + "-" + std::to_string(n);
    }
    // All three saves run while the list is built, before any result is looked at, so one failure
    // does not stop the others. The first failure is the one reported, and files already written
    // stay in the folder.
    for (const SaveResult& result : {saveLocationFile(kept + "/" + kAllowedFile, lists_.allowed),
                                     saveLocationFile(kept + "/" + kBannedFile, lists_.banned),
                                     saveServicesFile(kept + "/" + kServicesFile, services_)})
        if (!result.ok) {
            error = result.error;
            return {};
        }
    return kept;
}

std::string gatewayStateFolder()
{
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative XDG_STATE_HOME is ignored, as is an empty one. With HOME unset or empty too, the
    // path starts at the current directory.
    if (state && *state == '/')
        return std::string(state) + "/Corvina";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/state/Corvina";
}
