#pragma once
// The IP plant of the IP-panel programming tests, "Plate IP serverless": a master Kelvane panel
// "Entrance" at 127.0.0.1 and a "plate_ip_av" panel "Side gate" at 127.0.0.2, both built through
// the registered device types (so with their built-in keypads, relays and pads), hung on the
// root's IP-plant pad.
//
// The users live in two blocks on the root's block pad, each block linked to one panel's
// user pad (the panel calls the users below it):
//   Entrance (plate-kelvane, master, 0xE00000) calls "Block A": users "Flat 1" (code "101",
//     0x000101) and "Flat 2" (code "102", 0x000102); "Flat 1" owns an IP-receiver pad holding
//     the IP receiver "Flat 1 phone" (0xE60001) and the multi-user "Flat 1 family". On the
//     panel's badge-reader pad: the badge "Badge A" (RFID 04A1B2C3, entry 1) and the keypad
//     code "Code B" (1234, entry 2). "Flat 4" (code "104", 0xD20001) has an address outside
//     every address category; it owns an IP-receiver pad holding "Flat 4 phone" (0xE60004).
//   Side gate (plate_ip_av, 0xE00001) calls "Block B": user "Flat 3" (code "103", 0x000103).
//
// The device information of both panels is put in the document's cache (no SSH needed):
// `kelvane_info()` has every feature the master needs, `ip_av_info()` a non-master's.
//
// Stand-ins for the layers built after the catalogue, installed for the life of the fixture and
// restored afterwards (tests run shuffled):
//   - the access codes below a panel (value 36 per badge or keypad code of its badge-reader
//     pad: flags 13 and the decrypted RFID for a badge, flags 5 and "R" + the code for a keypad
//     code, the entry number as 32 bits, low byte first);
//   - the call-server database of "ServerPlant.sql": one SQL comment line, so a master's file
//     is not refused.
//   - the Kelvane's built-in "plate-mod-kb" module (the modular panels' layer): a plain named
//     node, as the catalogue's own builder tests make it (the panel's virtual keyboard is its
//     "Layout" keypad of model 11);
// The aux-table, I/O-module and event-rule hooks are left as the test found them.
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include <archive.h>
#include <archive_entry.h>

#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/prog_value.hpp"
#include "devtypes/user_nodes.hpp"
#include "panel_catalogue/catalogue_services.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "programming/plate_features.hpp"
#include "support/keyed_type.hpp"
#include "support/restore.hpp"
#include "program/program_install.hpp"

namespace ip_plant_test {

using plant::vertex_handle_t;

inline constexpr wchar_t ip_plant_title[] = L"Plate IP serverless";
inline constexpr wchar_t kelvane_ip[] = L"127.0.0.1";
inline constexpr wchar_t ip_av_ip[] = L"127.0.0.2";
// What the stand-in call-server database writes into "ServerPlant.sql".
inline constexpr char fake_server_database_text[] = "-- call-server database of the test plant\n";

inline constexpr wchar_t kestro_master_key[] = L"kestro_7_ip_master";

// One entry of a tar archive: its name and its bytes.
struct archive_file_t {
    std::string name;
    std::string content;
    bool operator==(const archive_file_t&) const = default;
};

// The entries of a bzip2-compressed tar archive, in archive order, read with libarchive.
// `error` receives libarchive's message when the archive cannot be read to its end.
inline std::vector<archive_file_t> read_archive(const std::uint8_t* data, std::size_t size, std::string* error = nullptr)
{
    std::vector<archive_file_t> files;
    struct archive* reader = archive_read_new();
    archive_read_support_filter_bzip2(reader);
    archive_read_support_format_tar(reader);
    int rc = archive_read_open_memory(reader, data, size);
    struct archive_entry* entry = nullptr;
    while (rc == ARCHIVE_OK && (rc = archive_read_next_header(reader, &entry)) == ARCHIVE_OK) {
        archive_file_t file{archive_entry_pathname(entry), std::string()};
        char buffer[4096];
        la_ssize_t n = 0;
        while ((n = archive_read_data(reader, buffer, sizeof buffer)) > 0)
            file.content.append(buffer, static_cast<std::size_t>(n));
        if (n < 0)
            rc = ARCHIVE_FATAL;
        files.push_back(std::move(file));
    }
    if (rc != ARCHIVE_EOF && error)
        *error = archive_error_string(reader) ? archive_error_string(reader) : "unreadable archive";
    archive_read_free(reader);
    return files;
}

// The plant's document: an IP plant offering the catalogue's IP panel types.
class ip_plant_document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return ip_plant_title; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t types[] = {
            {L"devroot", 0, false},      {L"plate_ip_a", 2, false},    {L"plate_ip_av", 2, false},
            {L"plate-modip-a", 2, false}, {L"plate-modip-av", 2, false}, {L"plate-kelvane", 2, false},
            {L"keyboard", 3, false},     {nullptr, 0, false}};
        return types;
    }
};

// The stand-in of the Kelvane's "plate-mod-kb" module type.
class ip_plant_kb_module_type_t : public doc::device_type_info_t {
public:
    static doc::device_type_info_t* instance()
    {
        static ip_plant_kb_module_type_t type;
        return &type;
    }
    std::wstring get_type_key() const override { return L"plate-mod-kb"; }
    vertex_handle_t create_node(doc::document_t& document, const doc::node_init_t& init) override
    {
        return document.add_vertex(boost::make_shared<plant::node_named_t>(init.name, this));
    }
};

// Puts the stand-in types in front of the registry while it lives; restores the registry.
class ip_plant_registry_t {
public:
    ip_plant_registry_t() : saved_(doc::device_type_registry())
    {
        program::install_program_up_to<"panel_catalogue">();
        auto& registry = doc::device_type_registry();
        registry.insert(registry.begin(), doc::device_type_entry_t{L"plate-mod-kb", &ip_plant_kb_module_type_t::instance});
    }
    ~ip_plant_registry_t() { doc::device_type_registry() = saved_; }
    ip_plant_registry_t(const ip_plant_registry_t&) = delete;
    ip_plant_registry_t& operator=(const ip_plant_registry_t&) = delete;

private:
    std::vector<doc::device_type_entry_t> saved_;
};

// The stand-in of the access codes below a panel (see the file comment).
inline void ip_plant_access_codes(const plant::plant_t& plant, vertex_handle_t panel, net::prog_pool_t& pool)
{
    for (vertex_handle_t child :
         plant::get_child_nodes(plant, panel, plant::category_mask_t(plant::badge_reader_e))) {
        const auto* badge = dynamic_cast<const plant::node_badge_user_t*>(&plant.data(child));
        if (!badge)
            continue;
        const bool is_badge = !badge->rfid_.empty();
        std::string bytes;
        bytes += static_cast<char>(is_badge ? 13 : 5);
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>((badge->id_ >> shift) & 0xFF);
        bytes += is_badge ? to_utf8(plant::decrypt_code(badge->rfid_))
                          : "R" + to_utf8(plant::decrypt_code(badge->manual_));
        bytes += '\0';
        pool.push_back(net::prog_value_t(36, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                         static_cast<std::uint8_t>(bytes.size())));
    }
}

struct ip_plant_fixture_t {
    ip_plant_fixture_t()
    {
        root = document.add_vertex(boost::make_shared<plant::node_root_t>(ip_plant_title, nullptr, L""));
        panels_pad = pad(root, plant::ipplant_e, 64);

        kelvane = build_panel(L"plate-kelvane", L"Entrance", kelvane_ip, 0xE00000);
        ip_av = build_panel(L"plate_ip_av", L"Side gate", ip_av_ip, 0xE00001);
        panel(kelvane).master_ = 1;
        panel(ip_av).master_ = 0;

        blocks_pad = pad(root, plant::block_ip_e, 64);
        block_a = add_block(L"Block A", kelvane);
        block_b = add_block(L"Block B", ip_av);
        flat_1 = add_user(block_a, L"Flat 1", L"101", 0x000101);
        flat_2 = add_user(block_a, L"Flat 2", L"102", 0x000102);
        const vertex_handle_t receivers = pad(flat_1, plant::receiver_ip_e, 16);
        auto phone = boost::make_shared<plant::node_addressable_t>(L"Flat 1 phone", nullptr);
        phone->set_address(0xE60001);
        hang(phone, receivers);
        auto family = boost::make_shared<plant::node_pilka_multi_user_t>(L"Flat 1 family", nullptr, L"");
        family->id_ = 7;
        hang(family, receivers);
        flat_4 = add_user(block_a, L"Flat 4", L"104", 0xD20001);
        auto phone_4 = boost::make_shared<plant::node_addressable_t>(L"Flat 4 phone", nullptr);
        phone_4->set_address(0xE60004);
        hang(phone_4, pad(flat_4, plant::receiver_ip_e, 16));
        flat_3 = add_user(block_b, L"Flat 3", L"103", 0x000103);

        add_access_entry(kelvane, L"Badge A", 1, L"04A1B2C3", L"");
        add_access_entry(kelvane, L"Code B", 2, L"", L"1234");

        document.end_transaction(document, true, false);

        set_features(kelvane, kelvane_info());
        set_features(ip_av, ip_av_info());
    }

    // An IP monitor master ("kestro_7_ip_master") in the plant: the panels' device information
    // then has its master flag set.
    vertex_handle_t add_kestro_master()
    {
        return hang(boost::make_shared<plant::node_named_t>(L"Monitor", test::keyed_type<kestro_master_key>()),
                    panels_pad);
    }

    // The device information of the master Kelvane: read, with every feature it needs.
    static plant::plate_info_t::device_info_t kelvane_info()
    {
        plant::plate_info_t::device_info_t info;
        info.read_failed = false;
        info.serverless = true;
        info.videoconf = true;
        info.tones_io_rele = true;
        info.multishortnumber = true;
        info.sn = true;
        info.alphanumericcodes = true;
        info.callmode = true;
        info.appremotecmds = true;
        return info;
    }
    // The device information of the "plate_ip_av": read, an ordinary panel's features.
    static plant::plate_info_t::device_info_t ip_av_info()
    {
        plant::plate_info_t::device_info_t info;
        info.read_failed = false;
        info.tones_io_rele = true;
        info.multishortnumber = true;
        info.sn = true;
        info.alphanumericcodes = true;
        info.callmode = true;
        return info;
    }

    // Puts the panel's device information in the document's cache, as a first read leaves it.
    void set_features(vertex_handle_t panel_vertex, const plant::plate_info_t::device_info_t& info)
    {
        document.store_cache_data(plant::plate_info_t::cache_key(graph().get_vertex_id(panel_vertex)), info, false);
    }
    void forget_features(vertex_handle_t panel_vertex)
    {
        document.remove_cache_data(plant::plate_info_t::cache_key(graph().get_vertex_id(panel_vertex)));
    }

    plant::plant_t& graph() { return document.plant_; }
    plant::node_plate_ip_t& panel(vertex_handle_t v) { return dynamic_cast<plant::node_plate_ip_t&>(graph().data(v)); }
    plant::node_root_t& root_node() { return dynamic_cast<plant::node_root_t&>(graph().data(root)); }

    vertex_handle_t pad(vertex_handle_t owner, plant::category_t category, std::uint32_t degree)
    {
        const vertex_handle_t p = document.add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        document.add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    vertex_handle_t hang(boost::shared_ptr<plant::vertex_data_t> node, vertex_handle_t on_pad)
    {
        const vertex_handle_t v = document.add_vertex(std::move(node));
        document.add_edge(on_pad, v, 0, plant::attach_color_e);
        return v;
    }

    // A panel made by the registered type of the key, hung on the root's IP pad.
    vertex_handle_t build_panel(const std::wstring& key, const std::wstring& name, const std::wstring& ip,
                                std::uint32_t address)
    {
        doc::node_init_t init;
        init.name = name;
        const vertex_handle_t v = doc::registered_device_type(key).create_node(document, init);
        document.add_edge(panels_pad, v, 0, plant::attach_color_e);
        panel(v).ip_ = ip;
        panel(v).set_address(address);
        return v;
    }
    // A block of users on the root's block pad, called by the panel (linked to its user pad).
    vertex_handle_t add_block(const std::wstring& name, vertex_handle_t panel_vertex)
    {
        const vertex_handle_t block = hang(boost::make_shared<plant::node_named_t>(name, nullptr), blocks_pad);
        pad(block, plant::user_ip_e, 1024);
        document.add_edge(graph().find_pad(panel_vertex, plant::user_group_e), block, 0, plant::attach_color_e);
        return block;
    }
    // A Marlo user in the block.
    vertex_handle_t add_user(vertex_handle_t block, const std::wstring& name, const std::wstring& code,
                             std::uint32_t address)
    {
        auto user = boost::make_shared<plant::node_user_marlo_t>(name, nullptr);
        user->set_address(address);
        user->call_code_ = code;
        return hang(user, graph().find_pad(block, plant::user_ip_e));
    }
    // A badge (RFID code) or a keypad code (manual code) on the panel's badge-reader pad.
    vertex_handle_t add_access_entry(vertex_handle_t panel_vertex, const std::wstring& name, std::uint32_t id,
                                     const std::wstring& rfid, const std::wstring& code)
    {
        auto badge = boost::make_shared<plant::node_badge_user_t>(name, nullptr, L"");
        badge->rfid_ = plant::encrypt_code(rfid);
        badge->manual_ = plant::encrypt_code(code);
        badge->id_ = id;
        return hang(badge, graph().find_pad(panel_vertex, plant::badge_reader_e));
    }

    ip_plant_registry_t registry;
    lz::scoped_entry<plant::pool_contributor_t> access_codes{
        plant::pool_contributors(), plant::pool_contributor::access_codes,
        [](const plant::pool_request_t& request) { ip_plant_access_codes(request.plant, request.panel, *request.pool); }};
    test::restore_t<decltype(plant::catalogue_services().write_server_database)> server_database{
        plant::catalogue_services().write_server_database,
        [](const plant::plant_t&, std::ostream& out, const plant::plate_info_t::features_t&, vertex_handle_t,
           bool) { out << fake_server_database_text; }};

    ip_plant_document_t document;
    vertex_handle_t root = nullptr;
    vertex_handle_t panels_pad = nullptr;
    vertex_handle_t blocks_pad = nullptr;
    vertex_handle_t block_a = nullptr;
    vertex_handle_t block_b = nullptr;
    vertex_handle_t kelvane = nullptr;
    vertex_handle_t ip_av = nullptr;
    vertex_handle_t flat_1 = nullptr;
    vertex_handle_t flat_2 = nullptr;
    vertex_handle_t flat_3 = nullptr;
    vertex_handle_t flat_4 = nullptr;
};

} // namespace ip_plant_test
