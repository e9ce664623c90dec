// SPDX-License-Identifier: GPL-3.0-or-later
// Line mode's output: visible on a terminal by the locale's character set, exact to a pipe.
#include "terminal/app/line_output.h"
#include "testing/pty_pair.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <string>

#include <unistd.h>

namespace {

// A station's line that would clear the screen, set the clipboard (OSC 52) and send a C1 CSI,
// both as U+009B in UTF-8 and as the raw byte, around text in both encodings.
const std::string kHostile = "\x1b[2J\x1b]52;c;aGk=\x07 caf\xc3\xa9 \xc2\x9b" "1m \x9b" "1m \xe9";

class LocaleScope {
public:
    explicit LocaleScope(const char* name) : previous_(std::setlocale(LC_CTYPE, nullptr))
    {
        ok_ = std::setlocale(LC_CTYPE, name) != nullptr;
    }
    ~LocaleScope() { std::setlocale(LC_CTYPE, previous_.c_str()); }
    bool ok() const { return ok_; }

private:
    std::string previous_;
    bool ok_ = false;
};

std::string writtenToPty(const std::string& line, std::size_t expectedSize)
{
    PtyPair pty;
    EXPECT_TRUE(pty.ok());
    std::FILE* out = ::fdopen(::dup(pty.slaveFd()), "w");
    EXPECT_NE(out, nullptr);
    {
        LineOutput output(out);
        output.write(line);
    }
    std::fclose(out);
    return pty.readExactly(expectedSize);
}

TEST(LineOutput, TerminalGetsVisibleTextByItsEncoding)
{
    struct Case {
        const char* locale;
        std::string shown;  // the pty's line discipline turns the LF into CR LF
    } cases[] = {
        {"C.UTF-8", "^[[2J^[]52;c;aGk=^G caf\xc3\xa9 \\u009b1m \\x9b1m \\xe9\r\n"},
        {"C", "^[[2J^[]52;c;aGk=^G caf\xc3\xa9 \xc2\\x9b1m \\x9b1m \xe9\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        LocaleScope locale(c.locale);
        ASSERT_TRUE(locale.ok());
        EXPECT_EQ(writtenToPty(kHostile, c.shown.size()), c.shown);
    }
}

TEST(LineOutput, PipeGetsTheExactBytes)
{
    LocaleScope locale("C.UTF-8");
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::FILE* out = ::fdopen(ends[1], "w");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(terminalEncodingOf(ends[1]), std::nullopt);
    {
        LineOutput output(out);
        output.write(kHostile + "\n");  // an LF inside an item is still dropped
    }
    std::fclose(out);
    std::string got(kHostile.size() + 2, '\0');
    got.resize(static_cast<std::size_t>(std::max<ssize_t>(0, ::read(ends[0], got.data(), got.size()))));
    ::close(ends[0]);
    EXPECT_EQ(got, kHostile + "\n");
}

}  // namespace
