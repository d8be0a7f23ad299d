#pragma once

#include <cstddef>
#include <cstdlib>

// A positive whole number from the environment, or `fallback` when the
// variable is unset, not a number or not positive.
inline std::size_t FromEnvironment(const char* name, std::size_t fallback)
{
    const char* value = std::getenv(name);
    if (value == nullptr)
        return fallback;
    char* end = nullptr;
    const unsigned long long number = std::strtoull(value, &end, 10);
    return end != value && *end == '\0' && number > 0 ? static_cast<std::size_t>(number) : fallback;
}
