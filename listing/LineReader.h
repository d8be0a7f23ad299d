#pragma once

#include "ByteSource.h"
#include "ReadProgress.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Bytes looked for a word at a time, in place: lines and their parts are a
// few bytes long, where a call for each costs more than the looking.
namespace WordBytes {
// A word of bytes, the first in the lowest bits.
template<typename TWord> TWord Load(const char* at)
{
    TWord word;
    std::memcpy(&word, at, sizeof word);
    if constexpr (std::endian::native == std::endian::big) {
        word = sizeof word == 8 ? static_cast<TWord>(__builtin_bswap64(word))
                                : static_cast<TWord>(__builtin_bswap32(static_cast<std::uint32_t>(word)));
    }
    return word;
}

// The bytes of a word that are `byte`, each as its highest bit, where the
// lowest bit set is the first such byte: the bytes that are `byte` are 0
// after the exclusive or, and only a 0 byte's bit comes out below the lowest
// 0 (a borrow from it may set the bit of a byte above).
template<typename TWord> constexpr TWord Matches(TWord word, char byte)
{
    constexpr auto Ones = static_cast<TWord>(0x0101010101010101ULL);
    constexpr auto Highs = static_cast<TWord>(0x8080808080808080ULL);
    const auto x = static_cast<TWord>(word ^ static_cast<TWord>(Ones * static_cast<unsigned char>(byte)));
    return static_cast<TWord>(static_cast<TWord>(x - Ones) & static_cast<TWord>(~x) & Highs);
}
} // namespace WordBytes

// A source that failed to give its bytes, where a failure must not pass for
// the end of the data (TLineReader::SetFailuresThrow).
class TConfigReadError : public std::runtime_error {
public:
    explicit TConfigReadError(const TByteSource& source)
        : std::runtime_error(source.Failure()), source_(&source)
    {
    }
    const TByteSource& Source() const { return *source_; }

private:
    const TByteSource* source_;
};

// Reads a configuration file as lines. CR or CR LF ends a line, a lone LF is
// an ordinary byte, and SUB (26) or the physical end ends the data. Failures
// are not reported unless asked: a file that does not open has no lines, and
// a read that fails ends the data at that point. Memory use is one block
// whatever the size of the file, plus the line being returned.
class TLineReader {
public:
    static constexpr std::size_t DefaultBlockSize = 64 * 1024;

    explicit TLineReader(std::size_t blockSize = DefaultBlockSize);
    ~TLineReader();
    TLineReader(const TLineReader&) = delete;
    TLineReader& operator=(const TLineReader&) = delete;

    // Opens an existing regular file read-only; on failure stays closed.
    // Closes whatever was open before.
    void OpenRead(const std::filesystem::path& fileName);
    // Reads from any source instead of a file; null leaves the reader closed.
    void OpenSource(std::unique_ptr<TByteSource> source);
    // Reads from a source the caller keeps until CloseRead.
    void OpenSource(TByteSource& source);

    // True when closed or when no data remains. Consumes nothing.
    bool AtEnd() { return pos_ == end_ && !Refill(); }
    // The next line, without its line end; empty at the end of data.
    std::string NextLine();
    // The same without a copy. The view is valid until the next call on
    // this reader.
    std::string_view NextLineView()
    {
        // Most lines lie, with their line end, inside the block: those are
        // returned in place, here, where the caller's loop can hold them.
        // The rest go the long way.
        if (pos_ < end_) {
            const char* data = buffer_.data();
            const char* begin = data + pos_;
            const char* cr = FindCR(begin, data + end_);
            if (cr != nullptr && cr + 1 < data + end_) {
                pos_ = static_cast<std::size_t>(cr - data) + (cr[1] == '\n' ? 2 : 1);
                return {begin, cr};
            }
        }
        return NextLineAcrossBlocks();
    }
    // The next lines of one block, at most `lines.size()` of them, without
    // a copy, all valid until the next call on this reader, so that a
    // caller can look ahead among them; a line that goes on into the next
    // block comes alone. 0 at the end of data.
    std::size_t NextLineViews(std::span<std::string_view> lines);
    // Safe to call on a reader that is not open.
    void CloseRead();

    // Told before each block is read, and may stop the reading; null for
    // none. Not owned; it stays set across OpenRead and CloseRead.
    void SetProgress(TReadProgress* progress) { progress_ = progress; }
    // With true, a read that fails throws TConfigReadError naming the source
    // instead of ending the data, for a comparison, which must never take
    // part of a file for all of it. A stop asked through the progress still
    // ends the data.
    void SetFailuresThrow(bool throws) { failuresThrow_ = throws; }

private:
    // The first CR in [begin, end), null when there is none. Lines are mostly
    // a few bytes long, where a call to memchr for each costs more than
    // looking at their first words in place; memchr goes on past them.
    static const char* FindCR(const char* begin, const char* end)
    {
        const char* at = begin;
        for (int words = 0; words < 2 && end - at >= 8; ++words, at += 8) {
            if (const std::uint64_t found = WordBytes::Matches(WordBytes::Load<std::uint64_t>(at), '\r'))
                return at + std::countr_zero(found) / 8;
        }
        if (end - at >= 8)
            return static_cast<const char*>(std::memchr(at, '\r', static_cast<std::size_t>(end - at)));
        for (; at < end; ++at) {
            if (*at == '\r')
                return at;
        }
        return nullptr;
    }

    bool Refill();
    std::string_view NextLineAcrossBlocks();

    std::size_t blockSize_;
    std::unique_ptr<TByteSource> owned_;
    TByteSource* source_ = nullptr; // owned_ or the caller's
    TReadProgress* progress_ = nullptr;
    bool failuresThrow_ = false;
    std::uint64_t size_ = 0;
    std::uint64_t done_ = 0; // bytes read from source_
    std::vector<char> buffer_;
    std::string spill_;
    // buffer_[pos_, end_) is unread data. A SUB found in a block moves end_
    // to it and sets ended_, so SUB and the physical end look the same.
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool ended_ = true;
};
