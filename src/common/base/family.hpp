#pragma once
// One part of the program that installs its services and hooks at start-up: its name, its
// install function and the parts it builds on (the layers its library links that install
// something themselves). Each such part exports one record beside its install function; the
// start-up list (program/program_install.hpp) puts them in order.

#include <array>
#include <string_view>

struct family_t {
    std::string_view name;
    void (*install)();
    std::array<std::string_view, 4> needs{};
};
