#include "LineReader.h"

#include "FileSource.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {
constexpr char CR = '\r';
constexpr char LF = '\n';
constexpr char SUB = '\x1a';
} // namespace

TLineReader::TLineReader(std::size_t blockSize) : blockSize_(blockSize > 0 ? blockSize : 1)
{
}

TLineReader::~TLineReader() = default;

void TLineReader::OpenRead(const std::filesystem::path& fileName)
{
    OpenSource(TFileSource::Open(fileName));
}

void TLineReader::OpenSource(std::unique_ptr<TByteSource> source)
{
    CloseRead();
    if (!source)
        return;
    owned_ = std::move(source);
    OpenSource(*owned_);
}

void TLineReader::OpenSource(TByteSource& source)
{
    if (&source != owned_.get())
        CloseRead();
    buffer_.resize(blockSize_);
    source_ = &source;
    size_ = source_->Size();
    done_ = 0;
    ended_ = false;
}

void TLineReader::CloseRead()
{
    owned_.reset();
    source_ = nullptr;
    pos_ = end_ = 0;
    ended_ = true;
    // One long line must not pin its memory past the load.
    std::string().swap(spill_);
}

bool TLineReader::Refill()
{
    if (ended_)
        return false;
    const bool goOn = progress_ == nullptr || progress_->Continue(done_, size_);
    const std::ptrdiff_t got = goOn ? source_->Read(buffer_.data(), blockSize_) : -1;
    pos_ = 0;
    if (got < 0 && goOn && failuresThrow_) {
        end_ = 0;
        ended_ = true;
        throw TConfigReadError(*source_);
    }
    if (got <= 0) {
        // A failed read, or a stop, is treated like the physical end: the
        // data stops here.
        end_ = 0;
        ended_ = true;
        return false;
    }
    done_ += static_cast<std::uint64_t>(got);
    end_ = std::min(static_cast<std::size_t>(got), blockSize_);
    // Looking for SUB once per block lets the line scan look for CR alone.
    if (const void* sub = std::memchr(buffer_.data(), SUB, end_)) {
        end_ = static_cast<std::size_t>(static_cast<const char*>(sub) - buffer_.data());
        ended_ = true;
    }
    return end_ > 0;
}

std::string TLineReader::NextLine()
{
    return std::string(NextLineView());
}

std::size_t TLineReader::NextLineViews(std::span<std::string_view> lines)
{
    if (lines.empty() || AtEnd())
        return 0;
    std::size_t count = 0;
    const char* data = buffer_.data();
    while (count < lines.size() && pos_ < end_) {
        const char* begin = data + pos_;
        const char* cr = FindCR(begin, data + end_);
        if (cr == nullptr || cr + 1 == data + end_)
            break;
        pos_ = static_cast<std::size_t>(cr - data) + (cr[1] == LF ? 2 : 1);
        lines[count++] = {begin, cr};
    }
    if (count == 0)
        lines[count++] = NextLineAcrossBlocks();
    return count;
}

std::string_view TLineReader::NextLineAcrossBlocks()
{
    // The line, or the byte after its CR, is in a later block; reading that
    // block overwrites this one, so the line is gathered in spill_.
    spill_.clear();
    for (;;) {
        if (pos_ == end_ && !Refill())
            return spill_;
        const char* data = buffer_.data();
        const char* begin = data + pos_;
        const auto* cr = static_cast<const char*>(std::memchr(begin, CR, end_ - pos_));
        if (cr == nullptr) {
            spill_.append(begin, end_ - pos_);
            pos_ = end_;
            continue;
        }
        spill_.append(begin, cr);
        pos_ = static_cast<std::size_t>(cr - data) + 1;
        if (pos_ == end_ && !Refill())
            return spill_;
        if (buffer_[pos_] == LF)
            ++pos_;
        return spill_;
    }
}
