// The device menus of the modular panels and their modules, on nodes made by the registered
// types: which version reader an entry is bound to, which entries each module class adds,
// and that an entry whose service is missing shows disabled in the devices view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/node_services.hpp"
#include "devtypes/node_gsm.hpp"
#include "modular_fixture.hpp"
#include "panel_catalogue/panel_menus.hpp"
#include "programming/program_commands.hpp"
#include "support/restore.hpp"
#include "views/device_menu.hpp"

namespace {

using namespace modular_test;
using captions_t = std::vector<std::wstring>;

// The node menus as the program composes them (the programming commands' base entries, then
// the catalogue's), every service the entries may bind left out, and what a bound service
// was run on.
struct menus_t {
    menus_t()
    {
        plant::node_menus().add<plant::node_named_t>(&net::append_node_menu_entries);
        net::run_services().show_modular_version = nullptr;
        plant::node_firmware_update() = nullptr;
        plant::module_customization_services() = {};
    }

    std::vector<plant::node_menu_item_t> items(vertex_handle_t vertex)
    {
        std::vector<plant::node_menu_item_t> out;
        dynamic_cast<plant::node_t&>(fx.graph().data(vertex)).fill_context_menu(fx.document, out, vertex);
        return out;
    }
    captions_t menu(vertex_handle_t vertex)
    {
        captions_t captions;
        for (const plant::node_menu_item_t& item : items(vertex))
            captions.push_back(item.caption);
        return captions;
    }
    // Runs the entry of that caption; false when the menu has no such entry or it has no action.
    bool run(vertex_handle_t vertex, const std::wstring& caption)
    {
        for (const plant::node_menu_item_t& item : items(vertex))
            if (item.caption == caption && item.action) {
                item.action();
                return true;
            }
        return false;
    }
    // A node of the type on a new pad of the category owned by `owner`.
    vertex_handle_t module(const std::wstring& key, vertex_handle_t owner, plant::category_t category,
                           const std::wstring& name = L"M")
    {
        const vertex_handle_t vertex = fx.create(key, name);
        if (owner)
            fx.attach(fx.pad(owner, category), vertex);
        return vertex;
    }
    // A recorder of a node service: "<caption> <node id>" per run.
    plant::module_customization_services_t::service_t recorder(const std::wstring& caption)
    {
        return [this, caption](doc::document_t&, std::uint32_t id) { runs.push_back(caption + L" " + std::to_wstring(id)); };
    }
    std::wstring run_of(const std::wstring& caption, vertex_handle_t vertex) const
    {
        return caption + L" " + std::to_wstring(fx.document.plant_.get_vertex_id(vertex));
    }

    test::restore_t<plant::node_services_t> saved_nodes{plant::node_services()};
    test::restore_t<net::run_services_t> saved_runs{net::run_services()};
    test::restore_t<lz::hook_t<void(doc::document_t&, vertex_handle_t)>> saved_update{plant::node_firmware_update()};
    test::restore_t<plant::module_customization_services_t> saved_windows{plant::module_customization_services()};
    plant_builder_t fx;
    std::vector<std::wstring> runs;
};

TEST(module_menus, each_module_class_adds_its_entries_after_the_version_reader)
{
    menus_t m;
    const vertex_handle_t zefra = m.fx.create(L"plate-modzefra-av", L"Zefra");
    struct case_t {
        const wchar_t* key;
        plant::category_t category;
        captions_t entries;
    } cases[] = {
        {L"plate-mod-dy", plant::module_dy_e, {L"Firmware version", L"Firmware update", L"Update Font", L"Update image"}},
        {L"plate-mod-bf", plant::module_bf_e,
         {L"Firmware version", L"Firmware update", L"Install vocal message", L"Update language"}},
        {L"plate-mod-kb", plant::module_kb_e, {L"Firmware version"}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(to_utf8(c.key));
        const vertex_handle_t module = m.module(c.key, zefra, c.category);
        EXPECT_EQ(m.menu(module), c.entries);
        // Nothing installed: below a modular Zefra panel only the modular reader would read
        // the version, so no entry acts.
        for (const std::wstring& caption : c.entries)
            EXPECT_FALSE(m.run(module, caption)) << to_utf8(caption);
    }

    // Installed, each entry runs its own service on the module.
    const vertex_handle_t display = m.module(L"plate-mod-dy", zefra, plant::module_dy_e);
    const vertex_handle_t buttons = m.module(L"plate-mod-bf", zefra, plant::module_bf_e);
    net::run_services().show_modular_version = m.recorder(L"version");
    plant::node_firmware_update() = [&m](doc::document_t& document, vertex_handle_t vertex) {
        m.runs.push_back(L"update " + std::to_wstring(document.plant_.get_vertex_id(vertex)));
    };
    plant::module_customization_services() = {m.recorder(L"vocal"), m.recorder(L"language"), m.recorder(L"font"),
                                              m.recorder(L"image")};
    for (const wchar_t* caption : {L"Firmware version", L"Firmware update", L"Update Font", L"Update image"})
        EXPECT_TRUE(m.run(display, caption)) << to_utf8(caption);
    for (const wchar_t* caption : {L"Install vocal message", L"Update language"})
        EXPECT_TRUE(m.run(buttons, caption)) << to_utf8(caption);
    EXPECT_EQ(m.runs, (captions_t{m.run_of(L"version", display), m.run_of(L"update", display),
                                  m.run_of(L"font", display), m.run_of(L"image", display),
                                  m.run_of(L"vocal", buttons), m.run_of(L"language", buttons)}));
    const auto items = m.items(display);
    EXPECT_EQ(items[0].image, L"fwversion.png");
    EXPECT_EQ(items[1].image, L"firmware.png");
    EXPECT_EQ(items[2].image, L"vrelskin.png");
}

TEST(module_menus, a_module_reads_its_version_over_the_modular_bus_only_below_a_zefra_or_gsm_panel)
{
    menus_t m;
    net::run_services().show_modular_version = m.recorder(L"modular");
    const vertex_handle_t zefra = m.fx.create(L"plate-modzefra-a", L"Zefra");
    // A modular Tarn panel hung below the Zefra panel: the climb passes it.
    const vertex_handle_t tarn_below_zefra = m.module(L"plate-modra-av", zefra, plant::tarnplate_e, L"Inner");
    const vertex_handle_t tarn = m.fx.create(L"plate-pavroa", L"Pavro");
    struct case_t {
        const char* name;
        vertex_handle_t parent;
        bool modular;
    } cases[] = {
        {"below a modular Tarn panel below a Zefra panel", tarn_below_zefra, true},
        {"below a Zefra panel", zefra, true},
        {"below a modular Tarn panel", tarn, false},
        {"hanging nowhere", nullptr, false},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const vertex_handle_t module = m.module(L"plate-mod-bf", c.parent, plant::module_bf_e);
        m.runs.clear();
        // The Tarn reader acts even while the modular one is not installed; it finds no
        // device to ask for a module that hangs nowhere.
        if (!c.modular && c.parent)
            continue;
        ASSERT_TRUE(m.run(module, L"Firmware version"));
        EXPECT_EQ(m.runs, c.modular ? captions_t{m.run_of(L"modular", module)} : captions_t{});
    }
    net::run_services().show_modular_version = nullptr;
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const vertex_handle_t module = m.module(L"plate-mod-bf", c.parent, plant::module_bf_e);
        const auto items = m.items(module);
        ASSERT_FALSE(items.empty());
        EXPECT_EQ(static_cast<bool>(items[0].action), !c.modular) << "the Tarn reader is part of the program";
    }
}

TEST(module_menus, a_modular_tarn_panel_offers_its_version_once_it_has_an_identifier)
{
    menus_t m;
    for (const wchar_t* key : {L"plate-modra-a", L"plate-pavrov-plus", L"plate-modra-lite"}) {
        SCOPED_TRACE(to_utf8(key));
        const vertex_handle_t panel = m.fx.create(key, L"Panel");
        auto count = [&m, panel] {
            const captions_t captions = m.menu(panel);
            return std::count(captions.begin(), captions.end(), L"Firmware version");
        };
        EXPECT_EQ(count(), 0);
        dynamic_cast<plant::node_physical_t&>(m.fx.graph().data(panel)).set_identifier(L"CC000102");
        EXPECT_EQ(count(), 1);
        const auto items = m.items(panel);
        const auto entry = std::find_if(items.begin(), items.end(),
                                        [](const plant::node_menu_item_t& item) { return item.caption == L"Firmware version"; });
        ASSERT_NE(entry, items.end());
        EXPECT_TRUE(static_cast<bool>(entry->action));
        EXPECT_EQ(entry->image, L"fwversion.png");
    }
}

TEST(module_menus, the_devices_view_shows_an_entry_without_its_service_disabled)
{
    menus_t m;
    const vertex_handle_t zefra = m.fx.create(L"plate-modzefra-av", L"Zefra");
    const vertex_handle_t display = m.module(L"plate-mod-dy", zefra, plant::module_dy_e);
    auto enabled = [&m, display](const std::wstring& label) {
        const std::vector<doc::menu_entry_t> entries =
            doc::build_devices_menu(m.fx.document, display, doc::devices_menu_actions_t{}, 0, false);
        const auto entry = std::find_if(entries.begin(), entries.end(),
                                        [&label](const doc::menu_entry_t& e) { return e.label == label; });
        EXPECT_NE(entry, entries.end()) << to_utf8(label);
        return entry != entries.end() && entry->enabled();
    };
    EXPECT_FALSE(enabled(L"Update Font"));
    EXPECT_FALSE(enabled(L"Firmware version"));
    plant::module_customization_services().font = m.recorder(L"font");
    net::run_services().show_modular_version = m.recorder(L"version");
    EXPECT_TRUE(enabled(L"Update Font"));
    EXPECT_TRUE(enabled(L"Firmware version"));
    EXPECT_FALSE(enabled(L"Update image"));
}

} // namespace
