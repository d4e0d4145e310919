#pragma once
// The program's start-up list: every part that installs services and hooks, in the one order
// the program, its tools and the tests install them. The program installs the whole list
// (install_program); a test that needs less installs a prefix of it
// (install_program_up_to<"blocks">()), never an order of its own.

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <string_view>
#include <utility>

#include "base/family.hpp"
#include "devtypes/install.hpp"
#include "discovery/install.hpp"
#include "programming/install.hpp"
#include "aspects/install.hpp"
#include "panels/install.hpp"
#include "panel_catalogue/install.hpp"
#include "modular/install.hpp"
#include "users/install.hpp"
#include "blocks/install.hpp"
#include "receivers/install.hpp"
#include "io/install.hpp"
#include "ip/install.hpp"
#include "ip_catalogue/install.hpp"
#include "callserver/install.hpp"
#include "firmware/install.hpp"
#include "customisation/install.hpp"

namespace program {

// The services of the shell, the views and the device link the families' hooks build on:
// document files, errors and progress, address allocation and tools, the plant views, SSH
// host keys, serial ports, the main window's dialogs and the programming commands.
void install_common_services();

inline constexpr family_t common_services_family{"services", &install_common_services};

// The parts in the order they install. The programming engine's services come after the IP
// catalogue and the common services last, as the program has always installed them.
inline constexpr family_t families[] = {
    doc::devtypes_family,
    plant::discovery_family,
    plant::aspects_family,
    plant::panels_family,
    plant::panel_catalogue_family,
    plant::modular_family,
    plant::users_family,
    plant::blocks_family,
    plant::receivers_family,
    plant::io_family,
    plant::ip_family,
    plant::ip_catalogue_family,
    net::programming_family,
    plant::callserver_family,
    plant::firmware_family,
    plant::customisation_family,
    common_services_family,
};

inline constexpr std::size_t family_count = std::size(families);

// The length of the prefix that ends with the part named `name`; a name not in the list does
// not compile.
consteval std::size_t prefix_through(std::string_view name)
{
    for (std::size_t i = 0; i < family_count; ++i)
        if (families[i].name == name)
            return i + 1;
    throw "no part of the program has this name";
}

// Installs the first `count` parts. Each call names its install function at compile time, so
// a test of an early layer links only the layers it installs.
template <std::size_t count>
void install_first()
{
    static_assert(count <= family_count);
    [&]<std::size_t... i>(std::index_sequence<i...>) {
        (std::integral_constant<void (*)(), families[i].install>::value(), ...);
    }(std::make_index_sequence<count>{});
}

// A part's name as a template argument.
template <std::size_t size>
struct part_name_t {
    char text[size];
    consteval part_name_t(const char (&name)[size]) { std::copy_n(name, size, text); }
    constexpr std::string_view view() const { return {text, size - 1}; }
};

// Installs the list up to and including the part named `name`.
template <part_name_t name>
void install_program_up_to()
{
    install_first<prefix_through(name.view())>();
}

// Installs every part of the program, in order. Calling it again changes nothing.
void install_program();

} // namespace program
