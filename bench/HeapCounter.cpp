/*
 * Replaces the global new and delete to keep a running total of heap bytes and its highest value,
 * both shared by all threads through atomics: allocation raises them, release lowers only the
 * total.
 */
#include "HeapCounter.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {
std::atomic<std::size_t> live {0};
std::atomic<std::size_t> peak {0};

void* Allocate(std::size_t size)
{
    void* block = std::malloc(size > 0 ? size : 1);
    if (block == nullptr)
        throw std::bad_alloc();
    // Release gets no size, so both sides count malloc's usable size and cancel out.
    const std::size_t now = live += ::malloc_usable_size(block);
    std::size_t seen = peak.load(std::memory_order_relaxed);
    // A failed exchange reloads seen, so the loop ends once an equal or higher peak stands.
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) { }
    return block;
}

void Release(void* block) noexcept
{
    if (block == nullptr)
        return;
    live -= ::malloc_usable_size(block);
    std::free(block);
}
} // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void operator delete(void* block) noexcept
{
    Release(block);
}
void operator delete[](void* block) noexcept
{
    Release(block);
}
void operator delete(void* block, std::size_t) noexcept
{
    Release(block);
}
void operator delete[](void* block, std::size_t) noexcept
{
    Release(block);
}

namespace HeapCounter {
std::size_t Live()
{
    return live.load();
}
std::size_t Peak()
{
    return peak.load();
}
void ResetPeak()
{
    peak.store(live.load());
}
} // namespace HeapCounter
