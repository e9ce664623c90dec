// SPDX-License-Identifier: GPL-3.0-or-later
// The answer to a command line: which stream gets which text, and the exit status.
#include "common/command_line_answer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Runs answerCommandLine on two temporary files in place of standard output and standard error,
// then reads both back. Each case fixes the status and the exact text of both files, so a text
// sent to the wrong stream fails as well.
std::string usageText()
{
    return "Usage: prog [--help]\n";
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TempFile = std::unique_ptr<std::FILE, FileCloser>;

std::string written(std::FILE* file)
{
    std::string text;
    // The position stands after the last write; going back to the start also flushes what is still
    // buffered.
    std::rewind(file);
    // An int, since a char could not tell EOF from a byte 0xFF.
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    return text;
}

TEST(AnswerCommandLine, EachActionWritesItsTextToItsStreamWithItsStatus)
{
    struct Case {
        CommandLineAction action;
        std::optional<int> status;
        std::string out;
        std::string err;
    };
    // Run writes nothing and has no status. The bad-use sentence goes in without a line end and
    // comes out with one.
    const Case cases[] = {
        {CommandLineAction::Run, std::nullopt, "", ""},
        {CommandLineAction::Help, 0, "Usage: prog [--help]\n", ""},
        {CommandLineAction::Version, 0, "prog 1.0\nLicense line\n", ""},
        {CommandLineAction::BadUse, 2, "", "prog: unknown option --x.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        const TempFile out(std::tmpfile());
        const TempFile err(std::tmpfile());
        ASSERT_TRUE(out && err);
        EXPECT_EQ(answerCommandLine(c.action, usageText, "prog 1.0\nLicense line\n", "prog: unknown option --x.",
                                    out.get(), err.get()),
                  c.status);
        EXPECT_EQ(written(out.get()), c.out);
        EXPECT_EQ(written(err.get()), c.err);
    }
}

}  // namespace
