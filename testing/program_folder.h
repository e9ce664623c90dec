// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: a folder of its own for one of our programs, removed with all in it at the end: its
// profile under config/Corvina (the child's XDG config folder) and its data files beside it.
#pragma once

#include "testing/child_process.h"
#include "testing/temporary_folder.h"

#include <filesystem>
#include <fstream>
#include <string>

class ProgramFolder {
public:
    // Made as /tmp/<prefix>-XXXXXX; ok() tells whether it was.
    explicit ProgramFolder(const std::string& prefix) : folder_(prefix)
    {
        std::error_code error;
        if (folder_.ok())
            std::filesystem::create_directories(path() + "/config/Corvina", error);
    }

    bool ok() const { return folder_.ok(); }
    const std::string& path() const { return folder_.path(); }

    // `program` is "corvgate" or "corvterm".
    std::string profilePath(const std::string& program) const
    {
        return path() + "/config/Corvina/" + program + ".conf";
    }
    void writeProfile(const std::string& program, const std::string& text) const
    {
        std::ofstream(profilePath(program)) << text;
    }
    void writeFile(const std::string& name, const std::string& content) const
    {
        std::ofstream(path() + "/" + name, std::ios::binary) << content;
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path() + "/" + name); }

    // A program started with this as its working folder and its XDG config folder under it.
    ChildSetup setup() const { return ChildSetup().withEnv("XDG_CONFIG_HOME", path() + "/config").inFolder(path()); }

private:
    TemporaryFolder folder_;
};
