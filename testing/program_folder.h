// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: a folder of its own for one of our programs, removed with all in it at the end: its
// profile under config/Corvina (the child's XDG config folder) and its data files beside it.
#pragma once

#include "child_process.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

class ProgramFolder {
public:
    // Made as /tmp/<prefix>-XXXXXX; ok() tells whether it was.
    explicit ProgramFolder(const std::string& prefix)
    {
        std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) == nullptr)
            return;
        path_ = name.data();
        std::error_code error;
        std::filesystem::create_directories(path_ + "/config/Corvina", error);
    }
    ~ProgramFolder()
    {
        if (!path_.empty()) {
            std::error_code error;
            std::filesystem::remove_all(path_, error);
        }
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

    // `program` is "corvgate" or "corvterm".
    std::string profilePath(const std::string& program) const { return path_ + "/config/Corvina/" + program + ".conf"; }
    void writeProfile(const std::string& program, const std::string& text) const
    {
        std::ofstream(profilePath(program)) << text;
    }
    void writeFile(const std::string& name, const std::string& content) const
    {
        std::ofstream(path_ + "/" + name, std::ios::binary) << content;
    }
    bool exists(const std::string& name) const { return std::filesystem::exists(path_ + "/" + name); }

    // A program started with this as its working folder and its XDG config folder under it.
    ChildSetup setup() const { return ChildSetup().withEnv("XDG_CONFIG_HOME", path_ + "/config").inFolder(path_); }

private:
    std::string path_;
};
