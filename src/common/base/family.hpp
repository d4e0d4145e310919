#pragma once
// One part of the program that installs its services and hooks at start-up: its name and its
// install function. Each such part exports one record beside its install function; the
// start-up list (program/program_install.hpp) puts them in order.

#include <string_view>

struct family_t {
    std::string_view name;
    void (*install)();
};
