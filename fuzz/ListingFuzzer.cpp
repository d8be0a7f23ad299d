// Checks the reader and the listing against the reference model. The first
// two bytes choose the block size, the read chunk and a failing read; the
// rest is the file.
#include "LineReader.h"

#include "support/MemorySource.h"
#include "support/ModelCheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t blockSize = data[0] == 0xff ? TLineReader::DefaultBlockSize : 1u + data[0] % 64u;
    const std::size_t chunk = (data[1] >> 3) == 0 ? SIZE_MAX : data[1] >> 3;
    const int failingRead = data[1] & 7;
    const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);

    const std::string failure = CheckAgainstModel(bytes, blockSize, chunk, failingRead);
    if (!failure.empty()) {
        std::fprintf(stderr, "mismatch with the reference model: %s\n", failure.c_str());
        std::abort();
    }
    return 0;
}
