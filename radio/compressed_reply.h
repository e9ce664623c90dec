// SPDX-License-Identifier: GPL-3.0-or-later
// Compressed replies between our gateway and our terminal: the page text as one zlib stream
// (RFC 1950 around deflate, RFC 1951) with a preset dictionary both programs carry, cut into pieces
// for the frames, and read back piece by piece as the pieces come. Both programs speak it, so it
// sits with the rest of the air's formats. Pure; docs/compressed-replies.md is the same for people.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The dictionary this build carries, by the name the OK line's mark gives it. A released dictionary
// never changes; a new one gets a new name.
inline constexpr std::string_view kReplyDictionaryName = "corvina-1";
std::string_view replyDictionary();

// What a terminal puts before a request to ask for its reply compressed: "#z " and the request.
inline constexpr std::string_view kCompressedRequestPrefix = "#z ";
std::string compressedRequest(std::string_view request);
// The request inside a compressed one, or nothing for a request that does not ask for it.
std::optional<std::string_view> compressedRequestText(std::string_view request);

// " [compressed: deflate, dictionary NAME]": the mark an OK line carries before its CR.
std::string compressedMark(std::string_view dictionaryName = kReplyDictionaryName);
// The dictionary a marked OK line (its CR there or not) names; nothing for a line without the mark.
std::optional<std::string> markedDictionary(std::string_view okLine);

// The text's zlib stream, at deflate's best, with this build's dictionary preset.
std::string compressReplyText(std::string_view text);

// The stream cut into pieces of at most `pieceLength` (2 or more) bytes, every byte in one piece, in
// order. No piece is a lone Ctrl-Z, which closes a reply: a last piece that would be one is given a
// byte of the piece before it.
std::vector<std::string_view> compressedPieces(std::string_view stream, std::size_t pieceLength);

// Reads one compressed reply's pieces in order and gives its text as it grows. Once the stream has
// ended, a piece is plain text again (the closing frames, a failure line) and comes back as it is.
// What it cannot read it says once, in one bracketed line, and shows nothing of after: a dictionary
// it lacks, a damaged stream, a piece lost, a text longer than any reply. A lone Ctrl-Z always comes
// back, so the reply still closes. Owns its inflate state; moves, never copies.
class CompressedReplyReader {
public:
    // `dictionaryName`: the one the OK line's mark names.
    explicit CompressedReplyReader(std::string_view dictionaryName);
    ~CompressedReplyReader();
    CompressedReplyReader(CompressedReplyReader&&) noexcept;
    CompressedReplyReader& operator=(CompressedReplyReader&&) noexcept;

    // The next piece's information bytes, every one (zero bytes too): the text it adds.
    std::string piece(std::string_view information);
    // The next piece will not come (nobody repairs it): the text stops here, and says so.
    std::string lost();

    // The stream's first piece opens as every one of ours does: a zlib header (32 KiB window) naming a
    // preset dictionary. A marked reply whose first piece does not is no compressed reply.
    static bool opensAStream(std::string_view firstPiece);

    enum class State { Reading, Ended, Unreadable };
    State state() const { return state_; }

    // The most text one reply gives before the rest is refused: four times the gateway's page.
    static constexpr std::size_t kMostText = 4 * 65536;

private:
    std::string fail(std::string line);

    struct Inflater;
    std::unique_ptr<Inflater> inflater_;
    State state_ = State::Reading;
    std::size_t produced_ = 0;
};
