// SPDX-License-Identifier: GPL-3.0-or-later
// The gateway's data folder: its three files (allowed.txt, banned.txt, services.txt) loaded into and
// saved from the lists and services the radio serves with, and what the operator is told of them.
#pragma once

#include "gateway/service/data_files.h"
#include "gateway/service/location_list.h"
#include "gateway/service/service_table.h"

#include <array>
#include <string>
#include <vector>

// One thing about the files the operator is told: in the journal or on standard error, and in a
// message box when it needs the window's operator to act.
struct FileNotice {
    bool needsOperator = false;
    std::string text;  // one sentence, without the program's name

    bool operator==(const FileNotice&) const = default;
};

class DataFolder {
public:
    // `folder` "." (or empty) keeps the files' bare names, so messages read as they always did. The
    // lists and services are the caller's and must outlive this.
    DataFolder(std::string folder, LocationLists& lists, ServiceTable& services);

    // A file that cannot be read whole keeps what was in force (at start: nothing; banned.txt then
    // refuses every host until a load reads it) and is held back from saving until a load reads it.
    // Returns what the operator should be told.
    std::vector<FileNotice> load(MissingFile missing);
    // The notices of the latest load (for the window, which opens after the start-up path).
    std::vector<FileNotice> notices() const;
    // One result per file saved; a file held back is left as it is and not in the results.
    std::vector<SaveResult> save();
    // One sentence per file held back, naming it and why, for the operator at Quit.
    std::vector<std::string> heldBackFiles() const;
    // For an end that cannot wait for a save to succeed: writes the lists and services as they are
    // into a new folder under `folder` (created as needed). The folder written, or empty and
    // `error` set.
    std::string keepEditsUnder(const std::string& folder, std::string& error) const;
    std::string pathOf(const char* name) const;  // "allowed.txt" as it lies in the data folder

private:
    const std::string folder_;
    LocationLists& lists_;
    ServiceTable& services_;
    std::array<FileLoad, 3> loads_;   // the latest load of allowed, banned, services
    std::vector<FileNotice> notices_; // what that load told
    bool bannedEverRead_ = false;
};

// Where edits that could not be saved are kept: $XDG_STATE_HOME/Corvina (else ~/.local/state/Corvina).
std::string gatewayStateFolder();
