// A device that refuses an item fails the run, whatever its family and the road its items take:
// the program started with "test-prog" as a user starts it, the device emulator refusing one
// item the device is sent (a GSM, modular Zefra or Plim panel and an I/O module behind the serial
// port, a block on the Plim bus, a Tarn block, a Tarn panel reached through a Plim block's tunnel,
// an Ossel gateway and a call server's standard pool over TCP). The run ends with 1, lists the device
// under "Programming failed on:" named with the refused item, and never says it succeeded.
#include "base/text.hpp"
#include "common/ip/ip_fixture.hpp"
#include "addressing/allocation.hpp"
#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "core/document_file.hpp"
#include "core/document_plim.hpp"
#include "core/root_node.hpp"
#include "core/transaction.hpp"
#include "core/tree_walker.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/io_nodes.hpp"
#include "gui/headless_factory.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_nodes.hpp"
#include "link/http_test_server.hpp"
#include "link/sshd_server.hpp"
#include "program/program_install.hpp"
#include "shell/settings.hpp"
#include "ip_plant_file.hpp"
#include "test_prog_fixture.hpp"
#include "common/panel_catalogue/tarn_program_run.hpp"
#include "core/document_tarn.hpp"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using e2e::read_text;
using plant::vertex_handle_t;

struct refusal_run : ::testing::Test, e2e::program_run_t {
    refusal_run()
    {
        program::install_program_up_to<"ip_catalogue">();
        plant::addresses::install_address_allocation();
        plant_file = folder / "plant.quor-zefra";
    }

    // A device setting of the program's own configuration (the run's folder).
    void set_program_setting(const std::wstring& key, const std::wstring& value)
    {
        const e2e::env_scope_t config("XDG_CONFIG_HOME", (folder / "config").string());
        const e2e::env_scope_t state("XDG_STATE_HOME", (folder / "state").string());
        const e2e::env_scope_t home("HOME", (folder / "home").string());
        cfg::set_device_setting(key, value);
    }

    void copy_reference_plant(const char* name)
    {
        plant_file = folder / name;
        fs::copy_file(fs::path(LZ_SOURCE_DIR) / "tests/data/plants" / name, plant_file);
    }

    // A Zefra plant with one device of the type on its root, its own gateway, named `name` with
    // the identifier; `complete` adds what hangs below it.
    void save_zefra_root_device_plant(const wchar_t* key, const wchar_t* name, const wchar_t* identifier,
                                      const std::function<void(doc::document_t&, vertex_handle_t)>& complete = {})
    {
        gui::headless::environment_t env;
        std::unique_ptr<doc::document_t> document(doc::document_plim_t::create(false));
        auto& graph = document->plant_;
        const vertex_handle_t root = plant::find_root_node(graph);
        const vertex_handle_t root_pad =
            plant::add_own_pad(graph, root, boost::make_shared<plant::pad_t>(plant::plimplate_e, 64));
        {
            doc::transaction_t action(*document);
            doc::node_init_t init;
            init.name = name;
            const vertex_handle_t device = doc::registered_device_type(key).create_node(*document, init);
            ASSERT_TRUE(device) << to_utf8(key);
            document->add_edge(root_pad, device, 0, plant::attach_color_e);
            dynamic_cast<plant::node_physical_t&>(graph.data(device)).set_identifier(identifier);
            if (complete)
                complete(*document, device);
            plant::tree_walk_categories_t walker(plant::tree_categories());
            plant::addresses::allocate_addresses(*document, walker, root);
        }
        doc::save_document_file(*document, plant_file.wstring());
    }

    // A Zefra plant with the modular Zefra panel "Gate" (0A1B2C) on its root.
    void save_modular_zefra_plant() { save_zefra_root_device_plant(L"plate-modzefra-av", L"Gate", L"0A1B2C"); }

    // A Tarn plant whose root carries the Plim block "Block Zefra" (020001) relaying its Tarn bus
    // to the Tarn panel "Door" (c1a0b2c3) on the block's Tarn line.
    void save_tarn_tunnel_plant()
    {
        gui::headless::environment_t env;
        std::unique_ptr<doc::document_t> owned(doc::document_tarn_t::create(false));
        doc::document_t& document = *owned;
        auto& graph = document.plant_;
        const vertex_handle_t root = plant::find_root_node(graph);
        vertex_handle_t root_pad = graph.find_pad(root, plant::tarnplate_e);
        if (!root_pad)
            root_pad = plant::add_own_pad(graph, root, boost::make_shared<plant::pad_t>(plant::tarnplate_e, 64));
        {
            doc::transaction_t action(document);
            doc::node_init_t init;
            init.name = L"Block Zefra";
            init.identifier = L"020001";
            const vertex_handle_t block = doc::registered_device_type(L"block_plim").create_node(document, init);
            ASSERT_TRUE(block);
            document.add_edge(root_pad, block, 0, plant::attach_color_e);
            test::add_tarn_door_panel(document, graph.find_pad(block, plant::tarnupline_e));
            plant::tree_walk_categories_t walker(plant::tree_categories());
            plant::addresses::allocate_addresses(document, walker, root);
        }
        doc::save_document_file(document, plant_file.wstring());
    }

    void save_ip_plant(doc::document_t* (*kind)(bool), const wchar_t* key, const wchar_t* name,
                       const wchar_t* identifier, const wchar_t* address)
    {
        e2e::save_one_device_plant(plant_file, kind, key, name, identifier, address);
    }

    // Starts the emulator on TCP 127.0.0.1 and points the gateways' port at it.
    void start_tcp_emulator(std::vector<std::string> options)
    {
        options.insert(options.end(), {"--record-values", values.string()});
        emulator = test::emulator_process_t::start(test::emulator_process_t::mode_e::tcp, options);
        set_program_setting(L"gateway-tcp-port", std::to_wstring(emulator->port()));
    }

    ip_test::layers_t layers;
    fs::path plant_file;
    test::http_test_server_t http;
    std::unique_ptr<test::sshd_server_t> sshd;
};

// A badge reader with its identifier on the TSN08 module: the module is sent its binding (72).
void add_badge_reader(doc::document_t& document, vertex_handle_t module)
{
    auto& graph = document.plant_;
    vertex_handle_t pad = graph.find_pad(module, plant::access_ctrl_jw16e_e);
    if (!pad)
        pad = plant::add_own_pad(graph, module, boost::make_shared<plant::pad_t>(plant::access_ctrl_jw16e_e, 4));
    doc::node_init_t init;
    init.name = L"Reader";
    const vertex_handle_t reader = doc::registered_device_type(L"module-ojw16e").create_node(document, init);
    ASSERT_TRUE(reader);
    document.add_edge(pad, reader, 0, plant::attach_color_e);
    dynamic_cast<plant::node_module_jw16e_t&>(graph.data(reader)).identifier_ = L"1193046";
}

struct refusal_row_t {
    const char* name;
    // Writes the plant and starts the emulator refusing the item; a reason to skip the row, or "".
    std::function<std::string(refusal_run&)> set_up;
    const char* device;  // the node "test-prog" names
    const char* failure; // the device's failure (or a part of it) under "Programming failed on:"
    // A line of the values file that shows the device took the rest ("": it took nothing).
    const char* taken;
    // What else the row checks once the run has ended (the road the items took), or nothing.
    std::function<void(refusal_run&)> after = {};
};

// The plim-panel device that plays a pool device at the address and answers the layer-3 query
// for the identifier.
std::vector<std::string> pool_device(const char* address, const char* identifier)
{
    return {"--plim-panel", address, "pool", "--plim-identifier", address, identifier};
}

std::vector<std::string> joined(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const refusal_row_t rows[] = {
    {"gsm_panel",
     [](refusal_run& run) {
         run.copy_reference_plant("gsm_panel.quor-zefra");
         run.start_emulator({"--gateway", "--id", "0x00AB12", "--plim-panel", "0", "pool", "--plim-refuse", "6"});
         return std::string();
     },
     "GSM 1", "GSM 1 00AB12 - value 6 (door-open time) refused by the device", "item 0 26 "},
    {"modular_zefra_panel",
     [](refusal_run& run) {
         run.save_modular_zefra_plant();
         run.start_emulator(joined({"--gateway", "--id", "0x0A1B2C", "--plim-refuse", "6"}, pool_device("0", "0x0A1B2C")));
         return std::string();
     },
     "Gate", "Gate 0A1B2C - value 6 (door-open time) refused by the device", "item 0 49 "},
    {"plim_panel",
     [](refusal_run& run) {
         run.save_zefra_root_device_plant(L"plate_plim_a", L"Door", L"0A1B2D");
         run.start_emulator({"--gateway", "--id", "0x0A1B2D", "--plim-panel", "0", "plim", "--plim-identifier", "0",
                             "0x0A1B2D", "--plim-refuse", "6"});
         return std::string();
     },
     "Door", "Door 0A1B2D - value 6 (door-open time) refused by the device", "item 0 2 "},
    // A TSN08 with a badge reader refusing the reader's binding (72).
    {"io_module",
     [](refusal_run& run) {
         run.save_zefra_root_device_plant(L"module-tsn08", L"Relays", L"0A0B0C", &add_badge_reader);
         run.start_emulator(joined({"--gateway", "--id", "0x0A0B0C", "--plim-refuse", "72"}, pool_device("0", "0x0A0B0C")));
         return std::string();
     },
     "Relays", "Relays 0A0B0C - value 72 (keyboard bind) refused by the device", "item 0 2 "},
    // A Plim block refusing another item than lift control (its ring time).
    {"plim_block",
     [](refusal_run& run) {
         run.copy_reference_plant("blocks.quor-zefra");
         run.start_emulator(joined({"--gateway", "--id", "0x0A1B2C", "--plim-block", "0", "--plim-refuse", "7"},
                                   pool_device("0", "0x0A1B2C")));
         return std::string();
     },
     "Block Zefra", "Block Zefra 0A1B2C - value 7 (ring time) refused by the device", "item 0 8 "},
    // The Tarn bus: the block refuses every chunk it is sent (the plant password's first): a
    // serial plant has no server, the block refused the plant password's data.
    {"tarn_block",
     [](refusal_run& run) {
         run.copy_reference_plant("blocks_tarn.quor-tarn");
         run.start_emulator({"--gateway", "--id", "0xB0ABCDEF", "--tarn-device", "none", "--tarn-block", "0xB0ABCDEF",
                             "0x0200", "--tarn-block-mask", "0", "--tarn-refuse", "1000"});
         return std::string();
     },
     "Block Tarn",
     "Plant password check failed - Block Tarn B0ABCDEF: the device refused the plant password data 5 times in a row",
     ""},
    // A Tarn panel behind a Plim block, reached through the block's tunnel: it refuses every
    // chunk of its data.
    {"tarn_panel_through_the_tunnel",
     [](refusal_run& run) {
         run.plant_file = run.folder / "tunnel.quor-tarn";
         run.save_tarn_tunnel_plant();
         run.start_emulator(joined({"--gateway", "--id", "0x020001", "--tarn-device", "0xC1A0B2C3", "--plim-tunnel",
                                    "0x020001", "--tarn-refuse", "1000"},
                                   pool_device("0", "0x020001")));
         return std::string();
     },
     "Door", "Door c1a0b2c3 - Too many errors: the device refused the data 5 times in a row", "",
     [](refusal_run& run) {
         // The block greeted the program's tunnel, and no chunk reached the panel.
         std::istringstream stats(run.emulator->command("plim-tunnel stats"));
         std::string ok, word;
         std::uint64_t greetings = 0;
         stats >> ok >> word >> greetings;
         EXPECT_EQ(word, "greetings") << stats.str();
         EXPECT_GE(greetings, 1u) << stats.str();
         EXPECT_TRUE(run.lines("tarn ").empty()) << read_text(run.values);
     }},
    // The Ossel gateway over TCP: a rejection outside its warning table.
    {"ossel_gateway",
     [](refusal_run& run) {
         run.save_ip_plant(doc::make_document_ossel, L"block_ossel", L"Gateway", L"300001", L"127.0.0.1");
         run.set_program_setting(L"gateway-http-port", std::to_wstring(run.http.port()));
         run.start_tcp_emulator({"--gateway", "--ossel", "on", "--id", "0x300001", "--ossel-reject", "2"});
         return std::string();
     },
     "Gateway", "Gateway 300001 - value 2 (description) refused by the device", "item 0 56 "},
    // The call server's standard pool over TCP, after its database over SFTP.
    {"call_server_pool",
     [](refusal_run& run) {
         std::string why_not;
         run.sshd = test::sshd_server_t::start(why_not);
         if (!run.sshd)
             return "no sshd: " + why_not;
         run.save_ip_plant(doc::make_document_wan, L"server_sip", L"Server", L"127.0.0.1", L"");
         {
             const e2e::env_scope_t config("XDG_CONFIG_HOME", (run.folder / "config").string());
             const e2e::env_scope_t state("XDG_STATE_HOME", (run.folder / "state").string());
             const e2e::env_scope_t home("HOME", (run.folder / "home").string());
             test::use_as_service_account(*run.sshd);
             test::trust_host_key(*run.sshd);
         }
         run.sshd->write_features({"aux", "asteriskmd5secret", "callcode", "l3siplut", "quibip", "sqlite3", "videoconf"});
         run.start_tcp_emulator({"--gateway", "--ossel", "on", "--ossel-reject", "47"});
         return std::string();
     },
     "Server", "Server 127.0.0.1 - value 47 (bus address) refused by the device", "item 0 16420"},
};

class refusal_table : public refusal_run, public ::testing::WithParamInterface<refusal_row_t> {};

TEST_P(refusal_table, a_refused_item_fails_the_device_naming_the_item)
{
    const refusal_row_t& row = GetParam();
    const std::string skip = row.set_up(*this);
    if (!skip.empty())
        GTEST_SKIP() << skip;
    const std::string stored = read_text(plant_file);

    EXPECT_EQ(run_program(plant_file, row.device), 1);
    const std::string errors = read_text(folder / "stderr.txt");
    const std::size_t failed = errors.find("test-prog: Programming failed on:\ntest-prog: ");
    ASSERT_NE(failed, std::string::npos) << errors;
    EXPECT_NE(errors.find(row.failure, failed), std::string::npos) << errors;
    EXPECT_EQ(errors.find("done successfully"), std::string::npos) << errors;
    // The failure is in the device's trace, whichever step it came from.
    EXPECT_NE(read_text(folder / "diagnostic.txt").find(row.failure), std::string::npos)
        << read_text(folder / "diagnostic.txt");
    if (*row.taken != '\0') {
        // The device took the values it did not refuse.
        const std::string values_text = read_text(values);
        EXPECT_NE(values_text.find(row.taken), std::string::npos) << values_text;
    }
    if (row.after)
        row.after(*this);
    EXPECT_EQ(read_text(plant_file), stored) << "the run saves nothing";
}

INSTANTIATE_TEST_SUITE_P(families, refusal_table, ::testing::ValuesIn(rows),
                         [](const auto& info) { return std::string(info.param.name); });

// A device the run must leave out (no identifier, so no gateway reaches it) fails it as well:
// the run ends with 1 naming the device and why, on the Plim and on the Tarn bus.
TEST_F(refusal_run, a_device_left_out_of_the_run_ends_it_with_1_naming_the_device)
{
    struct case_t {
        const char* file;
        const wchar_t* device;
    };
    for (const case_t c : {case_t{"blocks.quor-zefra", L"Block Zefra"}, case_t{"blocks_tarn.quor-tarn", L"Block Tarn"}}) {
        SCOPED_TRACE(c.file);
        copy_reference_plant(c.file);
        {
            gui::headless::environment_t env;
            std::unique_ptr<doc::document_t> document = doc::open_document_file(plant_file.wstring());
            ASSERT_TRUE(document);
            bool cleared = false;
            plant::for_each_vertex(document->plant_, [&](vertex_handle_t vertex) {
                auto* device = dynamic_cast<plant::node_physical_t*>(&document->plant_.data(vertex));
                if (device && device->get_name() == c.device) {
                    device->clear_identifier();
                    cleared = true;
                }
            });
            ASSERT_TRUE(cleared);
            doc::save_document_file(*document, plant_file.wstring());
        }
        const std::string stored = read_text(plant_file);
        EXPECT_EQ(run_program(plant_file, to_utf8(c.device)), 1);
        const std::string errors = read_text(folder / "stderr.txt");
        EXPECT_NE(errors.find("No gateway to plant! " + to_utf8(c.device) + ": no identifier - collect it or type it on its page"),
                  std::string::npos)
            << errors;
        EXPECT_EQ(errors.find("done successfully"), std::string::npos) << errors;
        EXPECT_EQ(read_text(plant_file), stored) << "the run saves nothing";
        fs::remove(plant_file);
    }
}

} // namespace
