// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/compressed_reply.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// This single byte closes a reply and travels outside the compressed stream. The tests therefore
// need it to pass through the reader unchanged in each state they try, and need the splitter not
// to produce a piece that equals it.
constexpr std::string_view kCtrlZ = "\x1a";

// Some kilobytes of text shaped like a readable page: words drawn at random, lines, a link list, so
// the stream runs to a dozen pieces and holds zero bytes.
std::string pageText()
{
    static const std::vector<std::string> words = {"the", "gateway", "relays", "a", "page", "of", "text", "over",
                                                    "radio", "frames", "to", "each", "station", "that", "asks",
                                                    "packet", "callsign", "beacon", "1200", "bit/s", "and", "links"};
    // The fixed seed and the plain modulo below give the same text with any standard library,
    // because the generator's sequence is standardised while the distributions are not. The piece
    // count and the zero bytes checked later depend on that text.
    std::mt19937 random(7);
    std::string text = "Title of the page\r\r";
    for (int line = 0; line < 120; ++line) {
        for (int word = 0; word < 12; ++word)
            text += words[random() % words.size()] + (word == 11 ? "" : " ");
        text += line % 10 == 9 ? "\r\r" : "\r";
    }
    text += "\rLinks:\r";
    for (int link = 1; link <= 30; ++link)
        text += "[" + std::to_string(link) + "] http://example.org/page/" + std::to_string(random() % 100000) + "\r";
    return text;
}

std::vector<std::string> piecesOf(std::string_view text)
{
    const std::string stream = compressReplyText(text);
    // The splitter returns views into stream, which ends with this function, so the pieces are
    // copied into strings of their own.
    std::vector<std::string> pieces;
    for (std::string_view piece : compressedPieces(stream, 255))
        pieces.emplace_back(piece);
    return pieces;
}

TEST(CompressedReply, TheStreamHoldsZeroBytesAndReadsBackWhole)
{
    const std::string text = pageText();
    const std::vector<std::string> pieces = piecesOf(text);
    // The size() - 2 below is unsigned and needs at least two pieces to make sense. The repair
    // cases use the same text and drop pieces up to index 5, so they need six or more.
    ASSERT_GE(pieces.size(), 8u);
    bool zero = false;
    // A zero byte is where C string handling would cut a piece short. The test makes sure there is
    // one, so that the round trip below proves such pieces survive.
    for (const std::string& piece : pieces)
        zero = zero || piece.find('\0') != std::string::npos;
    EXPECT_TRUE(zero);

    CompressedReplyReader reader(kReplyDictionaryName);
    std::string shown;
    std::size_t piecesGivingText = 0;
    for (const std::string& piece : pieces) {
        const std::string added = reader.piece(piece);
        // The bool adds 1 for a piece that produced text and 0 for one that did not; at most two
        // pieces may stay silent.
        piecesGivingText += !added.empty();
        shown += added;
    }
    EXPECT_EQ(shown, text);
    EXPECT_EQ(reader.state(), CompressedReplyReader::State::Ended);
    // Text appears as the pieces come, not all at the end.
    EXPECT_GE(piecesGivingText, pieces.size() - 2);
    // After the stream, the closing frames are plain again.
    EXPECT_EQ(reader.piece("\r"), "\r");
    // Once the stream has ended, the reader hands the closing frames through unchanged.
    EXPECT_EQ(reader.piece(kCtrlZ), kCtrlZ);
}

// Pieces arrive in the order given (a repeat fills a gap later), each held until every piece before
// it is in, as the terminal's repair releases them; -1 is the reply's Ctrl-Z frame.
struct Arrival {
    int piece;
    bool altered = false;
};

// The arrivals come from a function because the piece count is known only after compression, and
// cases such as "the last lost" need it. The lambdas capture nothing, so they convert to a plain
// function pointer.
struct RepairCase {
    const char* name;
    std::vector<Arrival> (*arrivals)(int pieces);
    bool whole;                  // the text read equals the page's
    std::string_view lastLine;   // otherwise, what the reader says last
};

// Feeds the reader in piece order however the pieces arrive: next is the first index not yet read,
// and held keeps what came too early. With arrivals 0, 2, 3, 6, 5, 1, 4, piece 0 goes straight in,
// 1 releases 1 to 3, and 4 releases 4 to 6.
std::string readInOrder(const std::vector<std::string>& pieces, const std::vector<Arrival>& arrivals)
{
    CompressedReplyReader reader(kReplyDictionaryName);
    std::map<int, std::string> held;
    int next = 0;
    std::string shown;
    for (const Arrival& arrival : arrivals) {
        if (arrival.piece < 0) {
            // The Ctrl-Z: whatever is still missing will not come.
            if (next < static_cast<int>(pieces.size()))
                shown += reader.lost();
            shown += reader.piece(kCtrlZ);
            break;
        }
        std::string bytes = pieces[static_cast<std::size_t>(arrival.piece)];
        // One bit of the middle byte is flipped, which leaves the piece's length as it was.
        if (arrival.altered)
            bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x20);
        // emplace keeps the first copy when the same index is already waiting.
        held.emplace(arrival.piece, bytes);
        // The step runs after the body, so next moves on and at is looked up afresh once the entry
        // has been erased; the old iterator is not used again.
        for (auto at = held.find(next); at != held.end(); at = held.find(++next)) {
            shown += reader.piece(at->second);
            held.erase(at);
        }
    }
    return shown;
}

// Pieces in missing are left out of the first pass, and those in repairedAfter follow it in the
// order given, with the Ctrl-Z last. Six pieces with 3 missing and repaired give 0, 1, 2, 4, 5, 3,
// -1. A piece that is missing but not repaired is lost for good.
std::vector<Arrival> inOrderWithout(int pieces, std::vector<int> missing, std::vector<int> repairedAfter)
{
    std::vector<Arrival> arrivals;
    for (int i = 0; i < pieces; ++i)
        if (std::find(missing.begin(), missing.end(), i) == missing.end())
            arrivals.push_back({i});
    for (int i : repairedAfter)
        arrivals.push_back({i});
    arrivals.push_back({-1});
    return arrivals;
}

// Losing the last piece and losing a middle one end in the same notice, because everything after a
// gap stays unread. The altered case fixes just the end of the last line, since the wording of the
// damage depends on where it is noticed.
const RepairCase kRepairCases[] = {
    {"in order", [](int n) { return inOrderWithout(n, {}, {}); }, true, ""},
    {"one lost, repaired at the end", [](int n) { return inOrderWithout(n, {3}, {3}); }, true, ""},
    {"three lost, repaired out of order", [](int n) { return inOrderWithout(n, {1, 4, 5}, {5, 1, 4}); }, true, ""},
    {"the first lost, repaired", [](int n) { return inOrderWithout(n, {0}, {0}); }, true, ""},
    {"the last lost, repaired", [](int n) { return inOrderWithout(n, {n - 1}, {n - 1}); }, true, ""},
    {"the last lost for good", [](int n) { return inOrderWithout(n, {n - 1}, {}); }, false,
     "\r[lost: the rest of the compressed text]\r\x1a"},
    {"a middle one lost for good", [](int n) { return inOrderWithout(n, {4}, {}); }, false,
     "\r[lost: the rest of the compressed text]\r\x1a"},
    {"an altered piece taken", [](int n) {
         std::vector<Arrival> arrivals = inOrderWithout(n, {}, {});
         // With nothing missing, position 2 in the list is piece 2.
         arrivals[2].altered = true;
         return arrivals;
     }, false, "]\r\x1a"},
};

TEST(CompressedReply, RepairedPiecesContinueTheTextInOrder)
{
    const std::string text = pageText();
    const std::vector<std::string> pieces = piecesOf(text);
    // The pieces are made once and shared, while each case reads them with a new reader, so no
    // state passes from one case to the next.
    for (const RepairCase& c : kRepairCases) {
        SCOPED_TRACE(c.name);
        const std::string shown = readInOrder(pieces, c.arrivals(static_cast<int>(pieces.size())));
        if (c.whole) {
            EXPECT_EQ(shown, text + std::string(kCtrlZ));
            continue;
        }
        // This has to stop the test rather than merely record a failure: if the ending were
        // absent, the subtraction in the next line could wrap around. On failure at most the last
        // 200 characters are printed.
        ASSERT_TRUE(shown.ends_with(c.lastLine)) << shown.substr(shown.size() > 200 ? shown.size() - 200 : 0);
        const std::string before = shown.substr(0, shown.size() - c.lastLine.size());
        // The expected ending decides the check. After a loss, what was shown must be a true
        // beginning of the page; after an alteration it may differ, so the damage notice is looked
        // for instead.
        if (c.lastLine.starts_with("\r[lost:")) {
            // Up to a loss the text is the page's own.
            EXPECT_LT(before.size(), text.size());
            EXPECT_EQ(before, text.substr(0, before.size()));
        } else {
            // Without the pieces' own checks an altered piece can show wrong text until the
            // stream's check at its end (or its codes) give it away: it is never taken for whole.
            EXPECT_NE(shown.find("\r[compressed text damaged: "), std::string::npos);
        }
    }
}

TEST(CompressedReply, AnotherDictionaryIsNamedNotShown)
{
    const std::vector<std::string> pieces = piecesOf(pageText());
    CompressedReplyReader reader("corvina-99");
    // The notice appears once, on the first piece. Later pieces give nothing, but the Ctrl-Z still
    // passes, so the reply ends properly for whoever waits for it.
    EXPECT_EQ(reader.piece(pieces[0]), "[dictionary corvina-99 not on this terminal: compressed text not shown]\r");
    for (std::size_t i = 1; i < pieces.size(); ++i)
        EXPECT_EQ(reader.piece(pieces[i]), "");
    EXPECT_EQ(reader.piece(kCtrlZ), kCtrlZ);
}

TEST(CompressedReply, AStreamMadeWithAnotherDictionaryUnderOurNameIsRefused)
{
    // The stream's own dictionary check (its Adler-32) catches a name reused for other bytes.
    std::string stream = compressReplyText("some text");
    // Bytes 0 and 1 are the zlib header with its own check bits and stay untouched. Changing byte
    // 2 alters the first of the four identity bytes while the header itself remains valid.
    stream[2] = static_cast<char>(stream[2] ^ 1);  // the dictionary's identity, right after the header
    CompressedReplyReader reader(kReplyDictionaryName);
    EXPECT_EQ(reader.piece(stream), "[compressed with another dictionary than corvina-1: not shown]\r");
}

TEST(CompressedReply, AStreamThatGrowsPastAnyReplyIsCut)
{
    // A run of one letter compresses very well, so a short stream unfolds to three times the
    // limit.
    const std::string stream = compressReplyText(std::string(3 * CompressedReplyReader::kMostText, 'a'));
    CompressedReplyReader reader(kReplyDictionaryName);
    std::string shown;
    for (std::string_view piece : compressedPieces(stream, 255))
        shown += reader.piece(piece);
    // The extra 100 leaves room for the notice, which comes on top of the text already shown.
    EXPECT_LE(shown.size(), CompressedReplyReader::kMostText + 100);
    EXPECT_TRUE(shown.ends_with("[compressed text longer than any reply: the rest is not shown]\r"));
    EXPECT_EQ(reader.state(), CompressedReplyReader::State::Unreadable);
}

TEST(CompressedReply, NoPieceIsALoneCtrlZ)
{
    // Cutting at every 255 bytes would leave the final Ctrl-Z alone at lengths 256, 511 and 766,
    // and this range takes in all three. It starts at 2 because a one-byte stream would itself be
    // a lone Ctrl-Z, whatever the split.
    for (std::size_t length = 2; length <= 3 * 255 + 2; ++length) {
        std::string stream(length, 'x');
        stream.back() = kCtrlZ[0];
        const std::vector<std::string_view> pieces = compressedPieces(stream, 255);
        std::string joined;
        for (std::string_view piece : pieces) {
            EXPECT_LE(piece.size(), 255u);
            EXPECT_NE(piece, kCtrlZ) << length;
            joined += piece;
        }
        // Moving a cut to avoid the lone byte must not drop, repeat or reorder anything.
        EXPECT_EQ(joined, stream);
    }
}

TEST(CompressedReply, OnlyOurStreamsOpenAsAStream)
{
    // Even an empty text gives a stream that is recognised by its opening bytes.
    EXPECT_TRUE(CompressedReplyReader::opensAStream(compressReplyText("")));
    EXPECT_TRUE(CompressedReplyReader::opensAStream(piecesOf(pageText()).front()));
    // Short and empty input must be refused without reading past its end. 0x78 0x9C is a valid
    // zlib header, but the preset dictionary bit, 0x20 of the second byte, is clear in 0x9C.
    for (const std::string_view other : {std::string_view("plain text\r"), std::string_view("x"), std::string_view(""),
                                         std::string_view("\x78\x9c", 2)})  // zlib, but no dictionary
        EXPECT_FALSE(CompressedReplyReader::opensAStream(other)) << other;
}

TEST(CompressedReply, MarkAndRequestForms)
{
    EXPECT_EQ(markedDictionary("OK N0CALL: example.org/ [compressed: deflate, dictionary corvina-1]\r"), "corvina-1");
    EXPECT_EQ(markedDictionary("OK N0CALL: example.org/" + compressedMark("corvina-7")), "corvina-7");
    EXPECT_LE(compressedMark().size(), 80u);
    // The mark counts as part of an OK line: the 404 line carries it in full and is still
    // unmarked. An empty dictionary name and one with a blank in it do not count either.
    const char* unmarked[] = {"OK N0CALL: example.org/\r", "OK N0CALL: example.org/ [compressed: deflate, dictionary ]\r",
                              "Service not found.\r", "HTTP 404 Not Found [compressed: deflate, dictionary corvina-1]",
                              "OK N0CALL: x [compressed: deflate, dictionary a b]\r", ""};
    for (const char* line : unmarked)
        EXPECT_EQ(markedDictionary(line), std::nullopt) << line;

    EXPECT_EQ(compressedRequest("wx"), "#z wx");
    EXPECT_EQ(compressedRequestText("#z example.org/a"), "example.org/a");
    EXPECT_EQ(compressedRequestText("example.org/a"), std::nullopt);
    // The blank after #z belongs to the prefix, so a request that merely begins with those two
    // characters stays a plain one.
    EXPECT_EQ(compressedRequestText("#zwx"), std::nullopt);
}

}  // namespace
