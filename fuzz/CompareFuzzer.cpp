// Checks the comparison against the plain model of tests/support. The first
// byte chooses the block size, the second the read chunk, the third where
// the rest is cut into the old file and the new one.
#include "ConfigDiff.h"

#include "support/MemorySource.h"
#include "support/ReferenceModel.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const std::size_t block = data[0] == 0xff ? TConfigComparison::DefaultBlock : 1u + data[0] % 64u;
    const std::size_t chunk = data[1] == 0 ? SIZE_MAX : data[1];
    const std::string rest(reinterpret_cast<const char*>(data + 3), size - 3);
    const std::size_t cut = rest.size() * data[2] / 255;
    const std::string oldText = rest.substr(0, cut);
    const std::string newText = rest.substr(cut);

    const std::string expected = ReferenceModel::Compared(oldText, newText);
    for (const auto order : {TConfigComparison::TOrder::ByAddress, TConfigComparison::TOrder::ByLastFile}) {
        TMemorySource oldSource(oldText, chunk);
        TMemorySource newSource(newText, chunk);
        const TConfigComparison comparison(oldSource, newSource, {}, block, order);
        // The window's order holds the same rows: placed by --diff's.
        TConfigRows rows = comparison.Rows();
        if (order == TConfigComparison::TOrder::ByLastFile)
            OrderByAddress(rows);
        const std::string found = ReferenceModel::Described(rows);
        if (found != expected) {
            std::fprintf(
                stderr, "the comparison differs from the model:\n%s---\n%s", found.c_str(), expected.c_str());
            std::abort();
        }
    }
    return 0;
}
