// walk_plants FOLDER [family-devices] [block-units...]: writes plant files built as
// an installer builds them (every node made by its registered device type through the drop's
// build), with the addresses handed out by the program's allocation, for trials of the program:
//
//   family-<n>.quor-zefra       the benchmarks' family plant (bench/family_plant.hpp) of n
//                               devices, addresses not handed out (default 10000)
//   plim-block-<n>.quor-zefra   a Plim block "Block Zefra" (identifier 0A1B2C) with a Plim panel
//                               "Gate" (identifier 020101) and n units in containers of 50,
//                               each unit with its call code and a badge of its own manual
//                               code (default 100 and 400)
//   ip-sip-<n>.quor-zefra       a multi-server IP plant: a call server with an area holding the IP
//                               block "Block IP", whose sub-blocks hold a Kestro master each,
//                               built as its drop builds it (its unit with the Ethernet and Wi-Fi
//                               sides); each Wi-Fi side takes four SIP receivers, n in all (default
//                               500), each with a fixed account of its own, 00400810000 + i
//
// Every file prints one line: its path, devices and vertices.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "addressing/allocation.hpp"
#include "base/text.hpp"
#include "core/document_file.hpp"
#include "core/document_plim.hpp"
#include "core/document_upgrade.hpp"
#include "core/nodes.hpp"
#include "core/build_wizard_fwd.hpp"
#include "core/commands.hpp"
#include "core/transaction.hpp"
#include "devtypes/dragndrop.hpp"
#include "core/tree_walker.hpp"
#include "devtypes/user_nodes.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_nodes.hpp"
#include "family_plant.hpp"
#include "gui/headless_factory.hpp"
#include "shell/encryption.hpp"
#include "users/real_plant.hpp"

namespace {

using plant::vertex_handle_t;

vertex_handle_t must_build(doc::document_t& document, const wchar_t* key, vertex_handle_t parent,
                           const std::wstring& name)
{
    return bench::must_build(document, key, parent, name);
}

void set_identifier(doc::document_t& document, vertex_handle_t vertex, const std::wstring& identifier)
{
    dynamic_cast<plant::node_physical_t&>(document.plant_.data(vertex)).set_identifier(identifier);
}

// A new plant (counted as new, as File > New makes it) and its root.
struct new_plant_t {
    explicit new_plant_t(doc::document_t* made) : document(made), root(plant::find_root_node(made->plant_))
    {
        document->set_new_document(true);
    }
    std::unique_ptr<doc::document_t> document;
    vertex_handle_t root;
};

// Hands out the addresses from the root, brings the plant up to date as an open would, and
// saves it.
void allocate_and_save(doc::document_t& document, vertex_handle_t root, const std::string& path, std::size_t devices)
{
    {
        doc::transaction_t transaction(document);
        const plant::tree_walk_categories_t walker(plant::tree_categories());
        plant::addresses::allocate_addresses(document, walker, root);
        doc::upgrade_plant(document);
        transaction.commit();
    }
    document.mark_saved();
    doc::save_document_file(document, from_utf8(path));
    std::printf("%s devices %zu vertices %zu\n", path.c_str(), devices,
                static_cast<std::size_t>(document.plant_.num_vertices()));
}

void write_block(const std::string& folder, std::size_t users)
{
    new_plant_t made(doc::document_plim_mb_t::create(false));
    doc::document_t& document = *made.document;
    const vertex_handle_t root = made.root;
    std::size_t devices = 0;
    {
        doc::transaction_t transaction(document);
        const vertex_handle_t block = must_build(document, L"block_plim", root, L"Block Zefra");
        set_identifier(document, block, L"0A1B2C");
        const vertex_handle_t gate = must_build(document, L"plate_plim_a", block, L"Gate");
        set_identifier(document, gate, L"020101");
        devices += 2;
        vertex_handle_t container = nullptr;
        for (std::size_t u = 0; u < users; ++u) {
            if (u % 50 == 0) {
                container = must_build(document, L"users", block, L"Users " + std::to_wstring(u / 50 + 1));
                ++devices;
            }
            const vertex_handle_t unit = must_build(document, L"user_marlo", container, L"Flat " + std::to_wstring(u + 1));
            dynamic_cast<plant::node_user_marlo_t&>(document.plant_.data(unit)).exchange_call_code(std::to_wstring(1000 + u));
            const vertex_handle_t badge = must_build(document, doc::typeinfo::badge_user, unit, L"Badge " + std::to_wstring(u + 1));
            dynamic_cast<plant::node_badge_user_t&>(document.plant_.data(badge))
                .exchange_manual_code(vfs::encrypt_text(std::to_wstring(100000 + u)));
            devices += 2;
        }
        transaction.commit();
    }
    allocate_and_save(document, root, folder + "/plim-block-" + std::to_string(users) + ".quor-zefra", devices);
}

// The vertices of the type.
std::set<vertex_handle_t> vertices_of(const plant::plant_t& plant, const std::wstring& key)
{
    std::set<vertex_handle_t> out;
    plant::for_each_vertex(plant, [&](vertex_handle_t vertex) {
        if (auto* node = dynamic_cast<const plant::node_named_t*>(&plant.data(vertex)); node && node->get_type_name() == key)
            out.insert(vertex);
    });
    return out;
}

// Builds a Kestro master on the parent as the palette's drop builds it; its Wi-Fi side.
vertex_handle_t drop_master(doc::document_t& document, vertex_handle_t parent)
{
    const std::set<vertex_handle_t> before = vertices_of(document.plant_, L"user-kestro-wifi");
    doc::device_type_info_t& type = doc::registered_device_type(L"kestro_7_ip_master");
    std::unique_ptr<doc::dragndrop_handler_t> handler(type.make_dragndrop_handler(document));
    std::unique_ptr<doc::build_wizard_t> wizard(type.make_build_wizard());
    if (!handler || !wizard)
        throw std::runtime_error("the Kestro master has no drop");
    wizard->build(document, parent, *handler);
    for (vertex_handle_t vertex : vertices_of(document.plant_, L"user-kestro-wifi"))
        if (before.count(vertex) == 0)
            return vertex;
    throw std::runtime_error("the Kestro master's drop made no Wi-Fi side");
}

void write_sip(const std::string& folder, std::size_t receivers)
{
    new_plant_t made(doc::make_document_wan(false));
    doc::document_t& document = *made.document;
    const vertex_handle_t root = made.root;
    std::size_t devices = 0;
    {
        doc::transaction_t transaction(document);
        const vertex_handle_t server = must_build(document, L"server_sip", root, L"Call server");
        const vertex_handle_t area = must_build(document, L"area", server, L"Area");
        const vertex_handle_t block = must_build(document, L"block-ip", area, L"Block IP");
        const vertex_handle_t sub = must_build(document, L"sub-ip", block, L"Sub-block IP");
        devices += 4;
        vertex_handle_t wifi = nullptr;
        for (std::size_t r = 0; r < receivers; ++r) {
            try {
                if (r % 4 == 0) {
                    // A master as a drop builds it (its unit with the Ethernet and Wi-Fi sides).
                    // One master a sub-block.
                    const vertex_handle_t master_parent =
                        r == 0 ? sub : must_build(document, L"sub-ip", block, L"Sub-block IP " + std::to_wstring(r / 4 + 1));
                    wifi = drop_master(document, master_parent);
                    devices += r == 0 ? 4 : 5;
                }
                const vertex_handle_t receiver =
                    must_build(document, L"generic-ios", wifi, L"Phone " + std::to_wstring(r + 1));
                dynamic_cast<plant::node_receiver_sip_t&>(document.plant_.data(receiver))
                    .exchange_account(L"004008" + std::to_wstring(10000 + r));
                ++devices;
            } catch (const doc::document_exception_t& error) {
                throw std::runtime_error("receiver " + std::to_string(r + 1) + ": " + to_utf8(error.message(document)));
            }
        }
        transaction.commit();
    }
    allocate_and_save(document, root, folder + "/ip-sip-" + std::to_string(receivers) + ".quor-zefra", devices);
}

} // namespace

namespace {

const char* const usage_text = "usage: walk_plants FOLDER [family-devices] [block-units...]\n"
                               "       walk_plants --help\n"
                               "Writes trial plant files into FOLDER (made when missing): the family plant of\n"
                               "family-devices devices (default 10000, 0 for none), a Plim block plant per\n"
                               "block-units count (default 100 and 400) and an IP plant of 500 SIP receivers.\n";

// A count argument: decimal digits only.
bool parse_count(const char* text, std::size_t& out)
{
    if (!text || !*text)
        return false;
    std::size_t value = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9' || value > (SIZE_MAX - 9) / 10)
            return false;
        value = value * 10 + static_cast<std::size_t>(*p - '0');
    }
    out = value;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // "--help" (or "-h") anywhere prints the usage; any other word starting with "-" is an
    // option this tool does not have, and no folder of that name is made.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage_text, stdout);
            return 0;
        }
    }
    for (int i = 1; i < argc; ++i)
        if (argv[i][0] == '-') {
            std::fprintf(stderr, "walk_plants: unknown option %s\n%s", argv[i], usage_text);
            return 2;
        }
    if (argc < 2) {
        std::fputs(usage_text, stderr);
        return 2;
    }
    const std::string folder = argv[1];
    std::vector<std::size_t> sizes;
    for (int i = 2; i < argc; ++i) {
        std::size_t size = 0;
        if (!parse_count(argv[i], size)) {
            std::fprintf(stderr, "walk_plants: %s is not a count\n%s", argv[i], usage_text);
            return 2;
        }
        sizes.push_back(size);
    }
    try {
        std::filesystem::create_directories(folder);
        bench::install_family_types();
        gui::headless::environment_t display;
        display.on_every_modal([](gui::headless::window_t& window) { window.end(1); });
        const std::size_t family = sizes.size() > 0 ? sizes[0] : 10000;
        if (family > 0) {
            auto made = bench::make_family_plant(family, 5);
            const std::string path = folder + "/family-" + std::to_string(family) + ".quor-zefra";
            doc::save_document_file(*made.document, from_utf8(path));
            std::printf("%s devices %zu vertices %zu\n", path.c_str(), made.devices,
                        static_cast<std::size_t>(made.document->plant_.num_vertices()));
        }
        if (sizes.size() > 1)
            for (std::size_t i = 1; i < sizes.size(); ++i)
                write_block(folder, sizes[i]);
        else
            for (const std::size_t units : {100, 400})
                write_block(folder, units);
        write_sip(folder, 500);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "walk_plants: %s\n", error.what());
        return 1;
    }
    return 0;
}
