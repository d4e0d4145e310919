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

inline constexpr family_t common_services_family{"services", &install_common_services, {"callserver", "customisation"}};

// The parts in the order they install. The programming engine's services, discovery and the
// later families come after the IP catalogue and the common services last, as the program has
// always installed them.
inline constexpr family_t families[] = {
    doc::devtypes_family,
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
    plant::discovery_family,
    plant::callserver_family,
    plant::firmware_family,
    plant::customisation_family,
    common_services_family,
};

inline constexpr std::size_t family_count = std::size(families);

// The position of the part named `name`; a name not in the list does not compile.
consteval std::size_t index_of(std::string_view name)
{
    for (std::size_t i = 0; i < family_count; ++i)
        if (families[i].name == name)
            return i;
    throw "no part of the program has this name";
}

// Whether the part at `part` is the one at `last` or one it builds on.
consteval bool is_needed(std::size_t part, std::size_t last)
{
    if (part == last)
        return true;
    for (const std::string_view& need : families[last].needs)
        if (!need.empty() && is_needed(part, index_of(need)))
            return true;
    return false;
}

// Every part comes after the parts it builds on.
consteval bool needs_come_first()
{
    for (std::size_t i = 0; i < family_count; ++i)
        for (const std::string_view& need : families[i].needs)
            if (!need.empty() && index_of(need) >= i)
                return false;
    return true;
}
static_assert(needs_come_first(), "a part of the start-up list comes before a part it builds on");

// Whether the part at `part` is one of `named` or a part one of them builds on.
template <std::size_t... named>
consteval bool is_needed_by_any(std::size_t part)
{
    return (is_needed(part, named) || ...);
}

// Installs the part at `part` when one of `named` builds on it. Only the parts installed are
// named in the code, so a test of an early layer links only the layers it installs.
template <std::size_t part, std::size_t... named>
void install_if_needed()
{
    if constexpr (is_needed_by_any<named...>(part))
        std::integral_constant<void (*)(), families[part].install>::value();
}

// Installs the parts at `named` and every part they build on, in the list's order.
template <std::size_t... named>
void install_through()
{
    static_assert(((named < family_count) && ...));
    [&]<std::size_t... part>(std::index_sequence<part...>) {
        (install_if_needed<part, named...>(), ...);
    }(std::make_index_sequence<family_count>{});
}

// A part's name as a template argument.
template <std::size_t size>
struct part_name_t {
    char text[size];
    consteval part_name_t(const char (&name)[size]) { std::copy_n(name, size, text); }
    constexpr std::string_view view() const { return {text, size - 1}; }
};

// Installs the list up to the parts named: each of them and the parts they build on, in the
// list's order. On the trunk of the list this is its prefix; a family on a side branch leaves
// out the branches beside it, which its library does not link.
template <part_name_t... names>
void install_program_up_to()
{
    install_through<index_of(names.view())...>();
}

// Installs every part of the program, in order. Calling it again changes nothing.
void install_program();

} // namespace program
