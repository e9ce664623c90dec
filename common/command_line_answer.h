// SPDX-License-Identifier: GPL-3.0-or-later
// What a program's parsed command line asks of it: a run, or an answer given before any run
// (--help, --version, or a bad use told on standard error).
#pragma once

#include <cstdio>
#include <optional>
#include <string>

enum class CommandLineAction { Run, Help, Version, BadUse };

// Gives the answer `action` asks for: the usage or the version text on `out` (status 0), or the bad
// use's line, given without its line end, on `err` (status 2). nullopt for Run: the program goes on.
std::optional<int> answerCommandLine(CommandLineAction action, std::string (*usage)(), const char* versionText,
                                     const std::string& badUseLine, std::FILE* out = stdout,
                                     std::FILE* err = stderr);
