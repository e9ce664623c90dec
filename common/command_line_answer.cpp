// SPDX-License-Identifier: GPL-3.0-or-later
#include "common/command_line_answer.h"

// Turns the parsed action into text on one of two streams and an exit status, calling usage only
// when help is asked for.
std::optional<int> answerCommandLine(CommandLineAction action, std::string (*usage)(), const char* versionText,
                                     const std::string& badUseLine, std::FILE* out, std::FILE* err)
{
    switch (action) {
    case CommandLineAction::Help:
        std::fputs(usage().c_str(), out);
        return 0;
    case CommandLineAction::Version:
        std::fputs(versionText, out);
        return 0;
    case CommandLineAction::BadUse:
        // Passed as an argument, not as the format, so a percent sign in the line prints as it
        // stands.
        std::fprintf(err, "%s\n", badUseLine.c_str());
        return 2;
    case CommandLineAction::Run:
        break;
    }
    return std::nullopt;
}
