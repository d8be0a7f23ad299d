// Checks the comparison against the plain model of tests/support. The first
// byte chooses the block size, the second the read chunk, the third how
// many files the rest is cut into (two to sixteen, read on threads beyond
// two, or seventeen to forty, read in place) and, for two, where: the old
// file and the new one. The fourth says how many times each file repeats
// its material, its k-th time that of the file k after it, so that a small
// input makes up to thousands of entries, most waiting for their partners
// in other files, enough for a file's reading to wait for room ahead of the
// walk; and in how many parts of the addresses they are walked.
#include "ConfigComparison.h"
#include "Escaping.h"
#include "RowOrder.h"
#include "RowWriters.h"

#include "support/MemorySource.h"
#include "support/ReferenceModel.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <utility>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    const std::size_t block = data[0] == 0xff ? TConfigComparison::DefaultBlock : 1u + data[0] % 64u;
    const std::size_t chunk = data[1] == 0 ? SIZE_MAX : data[1];
    const std::string rest(reinterpret_cast<const char*>(data + 4), size - 4);
    const std::size_t count = data[2] < 224 ? 2 + data[2] % 15 : 17 + data[2] % 24;
    // Most inputs repeat a few times, one in sixteen up to thousands;
    // an eighth of a megabyte in all at most, so that the fuzzer still tries
    // many a second.
    constexpr std::size_t Most = std::size_t {1} << 17;
    const std::size_t times =
        (data[3] & 0x78) == 0x78 ? std::size_t {1} << std::min(data[3] & 0x0f, 12) : 1 + (data[3] & 0x0f);
    const std::size_t repeats = std::min(times, std::max<std::size_t>(1, Most / (size + count)));
    const std::size_t parts = 1 + (data[3] >> 7);
    std::vector<std::string> material;
    if (count == 2) {
        const std::size_t cut = rest.size() * data[2] / 255;
        material = {rest.substr(0, cut), rest.substr(cut)};
    } else {
        for (std::size_t file = 0; file < count; ++file) {
            const std::size_t from = rest.size() * file / count;
            material.push_back(rest.substr(from, rest.size() * (file + 1) / count - from));
        }
    }
    // Each time a line end, so that a repeat never runs into the one before.
    std::vector<std::string> texts(count);
    for (std::size_t file = 0; file < count; ++file) {
        for (std::size_t time = 0; time < repeats; ++time)
            texts[file] += material[(file + time) % count] + "\r\n";
    }

    // Two files as --diff writes them, more as --table does.
    const bool asTable = count > 2;
    const auto model = ReferenceModel::Rows(texts);
    const std::string withLines = ReferenceModel::Described(model, asTable);
    const std::string withoutLines = ReferenceModel::Described(model, asTable, false);
    // As --diff and --table compare, without lines; by address with them;
    // and in the window's order.
    constexpr std::pair<TComparisonOptions::TOrder, bool> ways[] = {
        {TComparisonOptions::TOrder::ByAddress, false},
        {TComparisonOptions::TOrder::ByAddress, true},
        {TComparisonOptions::TOrder::ByLastFile, true},
    };
    for (const auto& [order, lines] : ways) {
        std::deque<TMemorySource> sources;
        std::vector<TByteSource*> files;
        for (const std::string& text : texts)
            files.push_back(&sources.emplace_back(text, chunk));
        // Up to sixteen files are read on threads, and walked in parts when asked.
        const TConfigComparison comparison(files,
            {.Order = order, .Lines = lines, .Parts = count > 2 && count <= 16 ? parts : 0, .Block = block});
        // The window's order holds the same rows: placed by --diff's.
        TConfigRows rows = comparison.Rows();
        if (order == TComparisonOptions::TOrder::ByLastFile)
            OrderByAddress(rows);
        const std::string found = ReferenceModel::Described(rows, asTable, lines);
        const std::string& expected = lines ? withLines : withoutLines;
        if (found != expected) {
            std::fprintf(
                stderr, "the comparison differs from the model:\n%s---\n%s", found.c_str(), expected.c_str());
            std::abort();
        }
    }
    return 0;
}
