// SPDX-License-Identifier: GPL-3.0-or-later
// Test support: a fixture whose every test has a folder of its own under /tmp, removed with all in
// it after the test. A fixture that sets up more calls FolderTest::SetUp() first.
#pragma once

#include "testing/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class FolderTest : public ::testing::Test {
protected:
    // The folder is /tmp/<prefix>-XXXXXX.
    explicit FolderTest(const std::string& prefix) : folder_(prefix) {}
    void SetUp() override { ASSERT_TRUE(folder_.ok()) << "no folder could be made under /tmp"; }

    std::filesystem::path folder() const { return folder_.path(); }
    // `name` (a file, or a path below the folder) in the folder.
    std::string path(const std::string& name) const { return folder_.path() + "/" + name; }

private:
    TemporaryFolder folder_;
};
