#pragma once
// The page fixture of the modular panels and modules (common/aspects/modular_page_fixture.hpp)
// with the pages of the display and Gorra modules installed as their classes' page makers
// while it lives.
#include "common/aspects/modular_page_fixture.hpp"
#include "modular/modular_pages.hpp"
#include "support/restore.hpp"

namespace modpage_test {

struct modpage_modular_pages_installed_t {
    modpage_modular_pages_installed_t() { plant::install_module_pages(); }
    test::restore_t<plant::page_maker_t<plant::node_modular_display_t>> display{
        plant::page_maker<plant::node_modular_display_t>()};
    test::restore_t<plant::page_maker_t<plant::node_modular_gorra_t>> gorra{
        plant::page_maker<plant::node_modular_gorra_t>()};
};

struct modpage_modular_page_fixture_t : modpage_page_fixture_t {
    modpage_modular_pages_installed_t modular_pages;
};

} // namespace modpage_test
