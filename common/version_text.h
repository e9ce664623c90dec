// SPDX-License-Identifier: GPL-3.0-or-later
// What --version prints: the program's name and version, then its licence in one line.
#pragma once

#define CORVINA_LICENCE_LINE "License: GPL-3.0-or-later (GNU General Public License, version 3 or later)"
#define CORVINA_VERSION_TEXT(program) program " " CORVINA_VERSION "\n" CORVINA_LICENCE_LINE "\n"
