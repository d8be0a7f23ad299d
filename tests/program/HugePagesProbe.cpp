// Starts as the program does, then prints what shows whether the restart
// with huge pages did its job: how often it started (a line a start in the
// file its first argument names), whether the C library advises huge pages
// for a large block (the "hg" flag of its mapping, which
// madvise(MADV_HUGEPAGE) sets), and every variable about tunables that it
// leaves for what it would start.
#include "platform/HugePages.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

extern char** environ;

namespace {

bool HugePagesAdvised(const void* block)
{
    const auto address = reinterpret_cast<std::uintptr_t>(block);
    std::ifstream maps("/proc/self/smaps");
    bool inBlock = false;
    for (std::string line; std::getline(maps, line);) {
        std::uintptr_t first = 0;
        std::uintptr_t end = 0;
        char dash = 0;
        if (std::istringstream range(line); range >> std::hex >> first >> dash >> end && dash == '-') {
            inBlock = first <= address && address < end;
        } else if (inBlock && line.starts_with("VmFlags:")) {
            return (line + " ").find(" hg ") != std::string::npos;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    std::ofstream(argv[1], std::ios::app) << "start\n";
    StartWithHugePages(argv);

    // Far above the size from which the C library maps each block apart.
    constexpr std::size_t Size = 64 << 20;
    void* block = std::malloc(Size);
    std::printf("huge pages advised: %s\n", HugePagesAdvised(block) ? "yes" : "no");
    std::free(block);
    for (char** variable = environ; *variable != nullptr; ++variable) {
        if (std::strstr(*variable, "TUNABLES") != nullptr)
            std::printf("left: %s\n", *variable);
    }
    return 0;
}
