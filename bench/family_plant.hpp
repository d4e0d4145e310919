#pragma once
// The family plant of the benchmarks: a multi-block plant built as an installer builds it (every
// node made by its registered device type through the drop's build), blocks with an entrance
// panel, a users container of units with their receivers, I/O modules with their relays and
// inputs, and IP monitors; the addresses not handed out yet.
//
// The size counts devices (every node the generator drops, the modules' relays and inputs
// included). Without a headless display the generator makes one for the build; with one, that
// display's every-modal script is replaced (the drops' notices are closed as read).
#include <algorithm>
#include <cwchar>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>

#include "aspects/install.hpp"
#include "blocks/install.hpp"
#include "core/device_type.hpp"
#include "core/document_plim.hpp"
#include "core/transaction.hpp"
#include "core/tree_walker.hpp"
#include "gui/headless_factory.hpp"
#include "io/install.hpp"
#include "ip/install.hpp"
#include "ip/ip_documents.hpp"
#include "ip_catalogue/install.hpp"
#include "modular/install.hpp"
#include "panel_catalogue/install.hpp"
#include "panels/install.hpp"
#include "receivers/install.hpp"
#include "users/install.hpp"
#include "users/real_plant.hpp"

namespace bench {

inline void install_family_types()
{
    static const bool installed = [] {
        test::install_real_plant_types();
        plant::install_panel_catalogue();
        plant::install_modular();
        plant::install_blocks();
        plant::install_receivers();
        plant::install_io();
        plant::install_ip();
        plant::install_ip_catalogue();
        return true;
    }();
    (void)installed;
}

struct family_plant_t {
    std::unique_ptr<doc::document_t> document;
    plant::vertex_handle_t root = nullptr;
    // The main block, every other device below it.
    plant::vertex_handle_t main = nullptr;
    // The call server of a multi-server plant (null in a bus plant).
    plant::vertex_handle_t server = nullptr;
    std::size_t devices = 0;
};

inline plant::vertex_handle_t must_build(doc::document_t& document, const wchar_t* key, plant::vertex_handle_t parent,
                                  const std::wstring& name)
{
    plant::vertex_handle_t vertex = test::build_real_node(document, key, parent, name);
    if (!vertex)
        throw std::runtime_error("the family plant generator could not add a \"" +
                                 std::string(key, key + std::wcslen(key)) + "\"");
    return vertex;
}

// The nodes below the vertex (the relays and inputs a module makes with itself).
inline std::size_t count_below(const plant::plant_t& plant, plant::vertex_handle_t vertex)
{
    return plant::get_child_nodes(plant, vertex, plant::tree_categories()).size();
}

// The name a drop gives a node of the registered type: the type's display name.
inline std::wstring drop_name(const wchar_t* key)
{
    doc::device_type_factory_t factory = nullptr;
    if (!doc::find_device_type(key, factory) || !factory)
        throw std::runtime_error("the family plant generator has no type \"" +
                                 std::string(key, key + std::wcslen(key)) + "\"");
    return factory()->get_display_name();
}

// The plant's main block takes the entrance panels and the I/O modules (up to its pads'
// capacities); the family blocks hang on its upline, about 200 devices each (at most 250
// blocks): an entrance panel and a monitor, users containers of 20 to 40 units, each unit with
// one or two receivers (bus receivers and IP monitors). The receivers are named after their
// units, each name its own; with `drop_names` they keep the name their drop gives (their
// type's), as an installer's receivers do until renamed.
inline family_plant_t make_family_plant(std::size_t devices, unsigned seed, bool drop_names = false)
{
    install_family_types();
    std::optional<gui::headless::environment_t> display;
    if (!gui::headless::environment_t::current())
        display.emplace();
    // The notices a drop shows (a panel's users without call keys) are closed as read.
    gui::headless::environment_t::current()->on_every_modal([](gui::headless::window_t& window) { window.end(1); });
    std::mt19937 random(seed);
    family_plant_t out;
    out.document.reset(drop_names ? doc::make_document_wan(false) : doc::document_plim_mb_t::create(false));
    doc::document_t& document = *out.document;
    document.set_new_document(true);
    out.root = plant::find_root_node(document.plant_);
    doc::transaction_t transaction(document);
    std::size_t& made = out.devices;
    // A multi-server plant hangs the main block on the Ossel block of its call server.
    plant::vertex_handle_t top = out.root;
    if (drop_names) {
        out.server = must_build(document, L"server_sip", out.root, drop_name(L"server_sip"));
        top = must_build(document, L"block_ossel", out.server, drop_name(L"block_ossel"));
    }
    const plant::vertex_handle_t main = out.main = must_build(document, L"block_plim", top, L"Main");
    const std::size_t blocks = std::min<std::size_t>(250, (devices + 199) / 200);
    const std::size_t per_block = (devices + blocks - 1) / blocks;
    // One unit of each block takes an IP monitor of the kind whose drop looks for the plant's
    // master monitor (a walk of the whole plant per drop); the others bus receivers and Wi-Fi
    // monitors in turn.
    const wchar_t* const receiver_keys[] = {L"drassa", L"vosk_wifi"};
    std::size_t receiver = 0;
    for (std::size_t b = 1; b <= blocks && made < devices; ++b) {
        const std::wstring number = std::to_wstring(b);
        const std::size_t end = std::min(devices, made + per_block);
        if (test::build_real_node(document, L"plate_plim_a", main, L"Main entrance " + number))
            ++made;
        if (const plant::vertex_handle_t module = test::build_real_node(document, L"plimgresk3", main, L"Module " + number))
            made += 1 + count_below(document.plant_, module);
        const plant::vertex_handle_t block = must_build(document, L"block_tarn", main, L"Block " + number);
        must_build(document, L"plate_tarn_a", block, L"Entrance " + number);
        must_build(document, L"hxt-01", block, L"Monitor " + number);
        made += 3;
        for (std::size_t c = 1; made < end; ++c) {
            const plant::vertex_handle_t users =
                must_build(document, L"users", block, L"Users " + number + L"." + std::to_wstring(c));
            ++made;
            const std::size_t units = 20 + random() % 21;
            for (std::size_t u = 0; u < units && made < end; ++u) {
                const std::wstring unit_name = L"Flat " + number + L"." + std::to_wstring(c) + L"." + std::to_wstring(u + 1);
                // With drop names every other unit is an IP unit with IP receivers.
                const bool ip_unit = drop_names && u % 2 == 1;
                const plant::vertex_handle_t unit =
                    must_build(document, ip_unit ? L"user-ip" : L"user_marlo", users, unit_name);
                ++made;
                const std::size_t receivers = 1 + random() % 2;
                for (std::size_t r = 0; r < receivers && made < end; ++r, ++made) {
                    const wchar_t* key = ip_unit                      ? L"tarsk-ip"
                                         : c == 1 && u == 0 && r == 0 ? L"halvex_7_tarn"
                                                                      : receiver_keys[receiver++ % 2];
                    must_build(document, key, unit, drop_names ? drop_name(key) : unit_name + L" " + std::to_wstring(r + 1));
                }
            }
        }
    }
    transaction.commit();
    document.mark_saved();
    return out;
}

} // namespace bench
