#pragma once

#include <cstddef>

// Live and peak heap bytes of this process, counted by replacing the global
// operator new and delete. Only meaningful in a program that links
// HeapCounter.cpp.
namespace HeapCounter {
std::size_t Live();
std::size_t Peak();
// Starts a new peak from what is live now.
void ResetPeak();
} // namespace HeapCounter
