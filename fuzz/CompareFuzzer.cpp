// Checks the comparison against the plain model of tests/support. The first
// byte chooses the block size, the second the read chunk, the third how
// many files the rest is cut into (two to five) and, for two, where: the old
// file and the new one.
#include "ConfigDiff.h"

#include "support/MemorySource.h"
#include "support/ReferenceModel.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::size_t block = data[0] == 0xff ? TConfigComparison::DefaultBlock : 1u + data[0] % 64u;
    const std::size_t chunk = data[1] == 0 ? SIZE_MAX : data[1];
    const std::string rest(reinterpret_cast<const char*>(data + 3), size - 3);
    const std::size_t count = 2 + data[2] % 4;
    std::vector<std::string> texts;
    if (count == 2) {
        const std::size_t cut = rest.size() * data[2] / 255;
        texts = {rest.substr(0, cut), rest.substr(cut)};
    } else {
        for (std::size_t file = 0; file < count; ++file) {
            const std::size_t from = rest.size() * file / count;
            texts.push_back(rest.substr(from, rest.size() * (file + 1) / count - from));
        }
    }

    // Two files as --diff writes them, more as --table does.
    const bool asTable = count > 2;
    const std::string expected = ReferenceModel::Described(ReferenceModel::Rows(texts), asTable);
    for (const auto order : {TConfigComparison::TOrder::ByAddress, TConfigComparison::TOrder::ByLastFile}) {
        std::deque<TMemorySource> sources;
        std::vector<TByteSource*> files;
        for (const std::string& text : texts)
            files.push_back(&sources.emplace_back(text, chunk));
        const TConfigComparison comparison(files, {}, block, order);
        // The window's order holds the same rows: placed by --diff's.
        TConfigRows rows = comparison.Rows();
        if (order == TConfigComparison::TOrder::ByLastFile)
            OrderByAddress(rows);
        const std::string found = ReferenceModel::Described(rows, asTable);
        if (found != expected) {
            std::fprintf(
                stderr, "the comparison differs from the model:\n%s---\n%s", found.c_str(), expected.c_str());
            std::abort();
        }
    }
    return 0;
}
