// SPDX-License-Identifier: GPL-3.0-or-later
#include "radio/compressed_reply.h"

#include <zlib.h>

#include <stdexcept>

namespace {

// Marks, compresses and cuts a reply on the sending side, and inflates it again piece by piece on
// the receiving side. Both sides preset the same dictionary, and the reader compares its checksum
// with the one in the stream before using it. The reader starts in Reading and leaves it once, for
// Ended or Unreadable; that state decides whether a later piece is inflated, passed through or
// swallowed. Pieces must arrive in order, because one inflate state runs through them all.
constexpr std::string_view kMarkHead = " [compressed: deflate, dictionary ";
constexpr char kCtrlZ = 26;

const Bytef* bytesOf(std::string_view text) { return reinterpret_cast<const Bytef*>(text.data()); }

}  // namespace

std::string compressedRequest(std::string_view request) { return std::string(kCompressedRequestPrefix) + std::string(request); }

std::optional<std::string_view> compressedRequestText(std::string_view request)
{
    if (!request.starts_with(kCompressedRequestPrefix))
        return std::nullopt;
    return request.substr(kCompressedRequestPrefix.size());
}

std::string compressedMark(std::string_view dictionaryName) { return std::string(kMarkHead) + std::string(dictionaryName) + "]"; }

std::optional<std::string> markedDictionary(std::string_view okLine)
{
    if (okLine.ends_with('\r'))
        okLine.remove_suffix(1);
    if (!okLine.starts_with("OK ") || !okLine.ends_with(']'))
        return std::nullopt;
    const std::size_t head = okLine.rfind(kMarkHead);
    if (head == std::string_view::npos)
        return std::nullopt;
    // The head ends in a space and the line in ']', so the head lies wholly before the bracket and
    // this length cannot go below zero.
    const std::string_view name = okLine.substr(head + kMarkHead.size(), okLine.size() - 1 - head - kMarkHead.size());
    if (name.empty() || name.find_first_of(" []") != std::string_view::npos)
        return std::nullopt;
    return std::string(name);
}

std::string compressReplyText(std::string_view text)
{
    z_stream stream{};
    // Level 9, the largest window and memory: a page is at most some tens of KB, so the best costs
    // well under a millisecond and every byte saved is air time.
    if (deflateInit2(&stream, 9, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflate cannot start");
    const std::string_view dictionary = replyDictionary();
    // zlib takes the dictionary only after the init and before the first deflate call; its
    // Adler-32 then goes into the stream header, where the reader finds it.
    deflateSetDictionary(&stream, bytesOf(dictionary), static_cast<uInt>(dictionary.size()));
    // Room for the worst case lets a single Z_FINISH call complete the stream; with less, deflate
    // would stop early and the check below would throw.
    std::string out(deflateBound(&stream, static_cast<uLong>(text.size())), '\0');
    stream.next_in = const_cast<Bytef*>(bytesOf(text));
    stream.avail_in = static_cast<uInt>(text.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    // Freed before the result is judged, so the throw leaks nothing.
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("deflate did not finish");
    return out;
}

std::vector<std::string_view> compressedPieces(std::string_view stream, std::size_t pieceLength)
{
    std::vector<std::string_view> pieces;
    for (std::size_t position = 0; position < stream.size(); position += pieceLength)
        pieces.push_back(stream.substr(position, pieceLength));
    // Nine bytes cut by four give 4, 4 and 1; if that last byte is Ctrl-Z, the pieces become 4, 3
    // and 2. A piece length of at least 2 keeps the shortened piece from becoming empty.
    if (pieces.size() >= 2 && pieces.back() == std::string_view(&kCtrlZ, 1)) {
        const std::size_t last = stream.size() - 2;
        pieces[pieces.size() - 2].remove_suffix(1);
        pieces.back() = stream.substr(last);
    }
    return pieces;
}

struct CompressedReplyReader::Inflater {
    z_stream stream{};
    std::string dictionaryName;
};

CompressedReplyReader::CompressedReplyReader(std::string_view dictionaryName) : inflater_(std::make_unique<Inflater>())
{
    inflater_->dictionaryName = dictionaryName;
    if (inflateInit(&inflater_->stream) != Z_OK)
        throw std::runtime_error("inflate cannot start");
}

CompressedReplyReader::~CompressedReplyReader()
{
    // A moved-from reader holds no inflater, so zlib's state is ended once, by its last owner.
    if (inflater_)
        inflateEnd(&inflater_->stream);
}

CompressedReplyReader::CompressedReplyReader(CompressedReplyReader&&) noexcept = default;
// Written out because a defaulted move would delete the old Inflater without inflateEnd and leak
// zlib's own memory. The z_stream itself stays put on the heap, which matters as zlib's state
// points back to it.
CompressedReplyReader& CompressedReplyReader::operator=(CompressedReplyReader&& other) noexcept
{
    if (this != &other) {
        if (inflater_)
            inflateEnd(&inflater_->stream);
        inflater_ = std::move(other.inflater_);
        state_ = other.state_;
        produced_ = other.produced_;
    }
    return *this;
}

bool CompressedReplyReader::opensAStream(std::string_view firstPiece)
{
    if (firstPiece.size() < 2)
        return false;
    const auto cmf = static_cast<unsigned char>(firstPiece[0]);
    const auto flg = static_cast<unsigned char>(firstPiece[1]);
    constexpr unsigned char kPresetDictionary = 0x20;
    // The header read as a 16-bit number must divide by 31: 0x78 0xF9 is 30969 = 31 * 999, and
    // 0xF9 has the dictionary bit set.
    return cmf == 0x78 && (cmf * 256 + flg) % 31 == 0 && (flg & kPresetDictionary) != 0;
}

std::string CompressedReplyReader::fail(std::string line)
{
    state_ = State::Unreadable;
    return line;
}

std::string CompressedReplyReader::piece(std::string_view information)
{
    const bool closing = information == std::string_view(&kCtrlZ, 1);
    if (state_ == State::Ended)
        return std::string(information);
    if (state_ == State::Unreadable)
        return closing ? std::string(information) : std::string{};
    // The sender's cutting never leaves a lone Ctrl-Z inside a stream, so one seen while still
    // reading is the reply's close. The loss line goes before it.
    if (closing)
        return lost() + std::string(information);  // the stream's end never came
    if (inflater_->dictionaryName != kReplyDictionaryName)
        return fail("[dictionary " + inflater_->dictionaryName + " not on this terminal: compressed text not shown]\r");

    z_stream& stream = inflater_->stream;
    stream.next_in = const_cast<Bytef*>(bytesOf(information));
    stream.avail_in = static_cast<uInt>(information.size());
    std::string text;
    char chunk[16384];
    // One piece can inflate to more than a chunk holds, so the loop runs until the input is used
    // up and inflate leaves room in the chunk.
    while (true) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk);
        stream.avail_out = sizeof chunk;
        int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_NEED_DICT) {
            const std::string_view dictionary = replyDictionary();
            // When inflate asks for a dictionary, adler holds the checksum of the one the sender
            // used. A mismatch means the same name stands for different bytes, which would garble
            // the text.
            if (stream.adler != adler32(adler32(0, nullptr, 0), bytesOf(dictionary), static_cast<uInt>(dictionary.size())))
                return text + fail("[compressed with another dictionary than " + inflater_->dictionaryName +
                                   ": not shown]\r");
            inflateSetDictionary(&stream, bytesOf(dictionary), static_cast<uInt>(dictionary.size()));
            result = inflate(&stream, Z_NO_FLUSH);
        }
        const std::size_t made = sizeof chunk - stream.avail_out;
        produced_ += made;
        // Counted over all pieces and tested before the append: 16 full chunks make exactly 262144
        // bytes and pass, and one byte more drops the chunk it came in.
        if (produced_ > kMostText)
            return text + fail("\r[compressed text longer than any reply: the rest is not shown]\r");
        text.append(chunk, made);
        if (result == Z_STREAM_END) {
            state_ = State::Ended;
            // Bytes after the stream in the same piece are plain text.
            const std::size_t used = information.size() - stream.avail_in;
            return text + std::string(information.substr(used));
        }
        // This error comes from the checksum at the stream's end, when the text is already
        // decoded, so the text is kept with a warning. Other data errors break off the decoding
        // itself.
        if (result == Z_DATA_ERROR && stream.msg && std::string_view(stream.msg) == "incorrect data check")
            return text + fail("\r[compressed text damaged: what is shown may be wrong]\r");
        // Z_BUF_ERROR only says that no progress was possible, as when a piece ends right after
        // the header; the next piece carries on.
        if (result != Z_OK && result != Z_BUF_ERROR)
            return text + fail("\r[compressed text damaged: the rest is lost]\r");
        if (stream.avail_in == 0 && stream.avail_out != 0)
            return text;
    }
}

std::string CompressedReplyReader::lost()
{
    // After the end or an earlier failure there is nothing left to lose, so repeated calls add no
    // second line.
    if (state_ != State::Reading)
        return {};
    return fail("\r[lost: the rest of the compressed text]\r");
}
