#pragma once
// One part of the program that installs its services and hooks at start-up: its name, its
// install function and the parts it builds on (the layers its library links that install
// something themselves, and any other part whose services and hooks must be in place before its
// own, such as a family beside it). Each such part exports one record beside its install
// function; the start-up list (program/program_install.hpp) puts them in order.

#include <array>
#include <string_view>

struct family_t {
    std::string_view name;
    void (*install)();
    std::array<std::string_view, 4> needs{};
};
