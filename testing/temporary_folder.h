// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: a folder of its own under /tmp, removed with all in it at the end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class TemporaryFolder {
public:
    // Made as /tmp/<prefix>-XXXXXX; ok() tells whether it was.
    explicit TemporaryFolder(const std::string& prefix)
    {
        const std::string pattern = "/tmp/" + prefix + "-XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) != nullptr)
            path_ = name.data();
    }
    ~TemporaryFolder()
    {
        if (!path_.empty()) {
            std::error_code error;
            std::filesystem::remove_all(path_, error);
        }
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
