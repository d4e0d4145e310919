#include "users/real_plant.hpp"

#include <optional>
#include <random>
#include <string>

#include "addressing/allocation.hpp"
#include "core/build_wizard_fwd.hpp"
#include "core/device_type.hpp"
#include "core/document_gsm.hpp"
#include "core/document_upgrade.hpp"
#include "core/transaction.hpp"
#include "core/tree_walker.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/node_gsm.hpp"
#include "gui/headless_factory.hpp"
#include "program/program_install.hpp"

namespace test {

namespace {

// The modules a GSM panel takes, each on its own pad.
const wchar_t* const panel_modules[] = {L"plate-mod-kb", L"plate-mod-dy", L"plate-mod-bf", L"plate-mod-ch",
                                        L"text_transl"};

plant::vertex_handle_t must_build(doc::document_t& document, const std::wstring& key, plant::vertex_handle_t parent,
                                  const std::wstring& name)
{
    plant::vertex_handle_t vertex = build_real_node(document, key, parent, name);
    if (!vertex)
        throw std::runtime_error("the plant generator could not add a \"" + std::string(key.begin(), key.end()) + "\"");
    return vertex;
}

} // namespace

void install_real_plant_types()
{
    static const bool installed = [] {
        program::install_program_up_to<"users">();
        plant::addresses::install_address_allocation();
        return true;
    }();
    (void)installed;
}

plant::vertex_handle_t build_real_node(doc::document_t& document, const std::wstring& key,
                                       plant::vertex_handle_t parent, const std::wstring& name)
{
    doc::device_type_factory_t factory = nullptr;
    if (!doc::find_device_type(key, factory) || !factory)
        return nullptr;
    doc::device_type_info_t* type = factory();
    std::unique_ptr<doc::dragndrop_handler_t> handler(type->make_dragndrop_handler(document));
    auto* add = dynamic_cast<doc::dragndrop_handler_add_t*>(handler.get());
    if (!add || !doc::is_type_offered(document, type))
        return nullptr;
    // The pad the drop picks: the lowest allowed category the parent has a pad for that is
    // not full. The drop also stops at the units a bus line serves; large plants go past it.
    const plant::plant_t& plant = document.plant_;
    plant::vertex_handle_t pad = nullptr;
    for (auto [it, end] = plant.incident_edges(parent); it != end; ++it) {
        if (plant.edge_color(*it) != plant::own_pad_color_e)
            continue;
        const plant::vertex_handle_t candidate = plant.far_end(*it);
        const plant::vertex_data_t& data = plant.data(candidate);
        if (!add->categories().test(static_cast<unsigned>(data.category())) ||
            plant.get_degree(candidate) >= data.degree() + 1)
            continue;
        if (!pad || data.category() < plant.data(pad).category())
            pad = candidate;
    }
    if (!pad)
        return nullptr;
    // The drop's build without the wizard's questions: its link steps around the attach.
    std::unique_ptr<doc::build_wizard_t> made(type->make_build_wizard());
    doc::build_wizard_t plain;
    doc::build_wizard_t& wizard = made ? *made : plain;
    doc::transaction_t transaction(document, doc::transaction_t::part_e);
    doc::node_init_t init;
    init.name = name;
    plant::vertex_handle_t vertex = type->create_node(document, init);
    if (!vertex)
        return nullptr;
    wizard.before_link(document, parent, vertex);
    document.add_edge(pad, vertex, 0, plant::attach_color_e);
    wizard.after_link(document, parent, vertex);
    return vertex;
}

real_plant_t make_real_plant(std::size_t devices, unsigned seed, bool allocate)
{
    install_real_plant_types();
    // The user types' wizards are made (never shown) on the headless display.
    std::optional<gui::headless::environment_t> display;
    if (!gui::headless::environment_t::current())
        display.emplace();
    std::mt19937 random(seed);
    real_plant_t out;
    out.document.reset(doc::document_gsm_t::create(false));
    doc::document_t& document = *out.document;
    document.set_new_document(true);
    out.root = plant::find_root_node(document.plant_);
    {
        doc::transaction_t transaction(document);
        out.panel = must_build(document, doc::typeinfo::plate_gsm, out.root, L"Entrance");
        for (const wchar_t* key : panel_modules)
            build_real_node(document, key, out.panel, std::wstring());
        std::size_t made = 0;
        while (made < devices) {
            const std::size_t block_number = out.sub_blocks.size() + 1;
            plant::vertex_handle_t block =
                must_build(document, doc::typeinfo::gsm_users, out.root, L"Stair " + std::to_wstring(block_number));
            out.sub_blocks.push_back(block);
            const std::size_t units = 60 + random() % 41;
            for (std::size_t u = 0; u < units && made < devices; ++u) {
                const std::size_t unit_number = out.units.size() + 1;
                plant::vertex_handle_t unit = must_build(document, doc::typeinfo::gsm_user, block,
                                                         L"Flat " + std::to_wstring(unit_number));
                out.units.push_back(unit);
                ++made;
                const std::size_t phones = 1 + random() % 3;
                for (std::size_t p = 0; p < phones && made < devices; ++p, ++made)
                    out.entries.push_back(must_build(document, doc::typeinfo::gsm_user_telephone, unit,
                                                     L"Phone " + std::to_wstring(unit_number) + L"." +
                                                         std::to_wstring(p + 1)));
            }
        }
        if (allocate) {
            const plant::tree_walk_categories_t walker(plant::tree_categories());
            plant::addresses::allocate_addresses(document, walker, out.root);
            // What opening the saved plant would change is changed here already.
            doc::upgrade_plant(document);
        }
    }
    document.mark_saved();
    return out;
}

} // namespace test
