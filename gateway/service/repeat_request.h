// SPDX-License-Identifier: GPL-3.0-or-later
// A caller's `#again LIST`: which pieces of its last reply to send again. Pieces are the reply's
// frames counted from 0; the list holds numbers, ranges `a-b` and open ranges `a-`, comma separated.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

// One item of the list: `first` alone, `first` to `last`, or `first` to the reply's end.
struct PieceRange {
    std::size_t first = 0;
    std::optional<std::size_t> last;  // empty: to the end of the reply

    friend bool operator==(const PieceRange&, const PieceRange&) = default;
};

// Empty when the request text is no repeat request: not `#again`, then a blank or the end. For one,
// its items in the order written. A blank may stand around each item and at the end (the line's
// CR included). An item that names no pieces (not a number, a range whose end is before its
// start) is left out, as unknown numbers are; a number too big for any reply stands for "past
// the end".
std::optional<std::vector<PieceRange>> parseRepeatRequest(std::string_view text);

// The pieces a reply of `count` frames sends again for `list`, in the order asked, each at its first
// mention only; numbers past the end are skipped.
std::vector<std::size_t> piecesToResend(const std::vector<PieceRange>& list, std::size_t count);
