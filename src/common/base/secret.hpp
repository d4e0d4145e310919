#pragma once
// Clear secrets (passwords) held only as long as they are needed and overwritten before their
// memory is released.
#include <cstddef>
#include <string>

namespace stdext {

// Overwrites every character of the text and empties it.
template <class S>
void wipe(S& text)
{
    volatile auto* p = text.data();
    for (std::size_t i = 0; i < text.size(); ++i)
        p[i] = 0;
    text.clear();
}

// A clear secret wiped when it goes out of scope.
struct wiped_string_t {
    std::string text;
    ~wiped_string_t() { wipe(text); }
};

} // namespace stdext
