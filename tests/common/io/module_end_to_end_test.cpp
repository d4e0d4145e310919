// "Program device" on a TSN08 and on a Gresk3 module of a Plim plant, as a user runs it: the
// program dialog's session reaches the device emulator (the gateway and the module at its
// bus address) over a pseudo-terminal; the module records the values it takes and answers
// its version request.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <stdlib.h>

#include "common/panel_catalogue/menu_program_run.hpp"
#include "core/node_services.hpp"
#include "devtypes/io_module_programs.hpp"
#include "io/install.hpp"
#include "io/module_programming.hpp"
#include "io_programming_fixture.hpp"
#include "programming/emulated_run.hpp"
#include "programming/pool_sender.hpp"
#include "programming/program_commands.hpp"
#include "support/restore.hpp"

#include <chrono>
#include <thread>

namespace {

using namespace io_test;
using strings_t = std::vector<std::string>;
using pty_document_t = menu_program_run::pty_plim_document_t;

struct recorded_t {
    std::uint16_t id;
    test::bytes_t bytes;
};

struct module_end_to_end : ::testing::Test {
    module_end_to_end()
    {
        char folder_template[] = "/tmp/io_end_to_end_XXXXXX";
        folder = ::mkdtemp(folder_template);
        values = folder / "values.txt";
        net::install_programming_commands();
        plant::install_io();
    }
    ~module_end_to_end() override
    {
        emulator.stop();
        net::set_prog_pool_sender(previous_sender);
        std::filesystem::remove_all(folder);
    }

    // The values the module at the address took, as "id:bytes".
    strings_t taken(unsigned address) const
    {
        strings_t out;
        for (const auto& item : test::recorded_items<recorded_t>(values, address))
            out.push_back(value_text(item.id, item.bytes.data(), item.bytes.size()));
        return out;
    }
    // The values-file lines that start with the text.
    strings_t lines(const std::string& start) const
    {
        strings_t out;
        std::ifstream in(values);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(start, 0) == 0)
                out.push_back(line);
        return out;
    }
    // The item bytes of each packet the module took.
    std::vector<std::size_t> packet_sizes(unsigned address) const
    {
        std::vector<std::size_t> out;
        for (const std::string& line : lines("packet " + std::to_string(address) + " ")) {
            std::istringstream words(line);
            std::string kind, hex;
            unsigned at = 0, count = 0;
            words >> kind >> at >> count;
            words >> hex;
            out.push_back(hex.size() / 2);
        }
        return out;
    }

    gui::headless::environment_t env;
    test::restore_t<lz::class_registry_t<plant::menu_entries_t>> menu{plant::node_menus()};
    test::restore_t<net::run_services_t> run_services{net::run_services()};
    net::prog_pool_sender_t* previous_sender = net::install_prog_pool_sender();
    emu::emulator_t emulator;
    std::filesystem::path folder, values;
};

TEST_F(module_end_to_end, a_tsn08_module_takes_the_golden_values_in_32_byte_packets_and_the_empty_packet)
{
    tsn08_plant_t<pty_document_t> p;
    p.document.end_transaction(p.document, true, false);
    menu_program_run::start_emulator(emulator, {"gateway", "id 1", "plim-panel 272 pool"}, values, p.document);
    const std::wstring status = menu_program_run::program_device(
        env, emulator, p.document, p.template at<plant::node_named_t>(p.module), p.module);
    EXPECT_NE(status.find(L"done successfully"), std::wstring::npos) << to_utf8(status);
    EXPECT_EQ(taken(272), tsn08_golden);
    // The empty packet goes without waiting for an answer, so the run can end before the
    // emulator has written it down: give the emulator a moment.
    auto sizes = packet_sizes(272);
    for (int wait = 0; wait < 200 && (sizes.empty() || sizes.back() != 0); ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        sizes = packet_sizes(272);
    }
    ASSERT_GE(sizes.size(), 2u);
    EXPECT_EQ(sizes.back(), 0u) << "the empty packet ends the pool";
    for (std::size_t size : sizes)
        EXPECT_LE(size, net::tsn08_packet_bytes);
}

// A module that refuses one of its items (the keyboard binding, 72) holds less than the plant says:
// the run fails naming the module and the item, and the module stays to be programmed.
TEST_F(module_end_to_end, a_refused_item_fails_the_module_and_it_stays_to_be_programmed)
{
    tsn08_plant_t<pty_document_t> p;
    p.document.end_transaction(p.document, true, false);
    menu_program_run::start_emulator(emulator, {"gateway", "id 1", "plim-panel 272 pool", "plim-refuse 72"}, values,
                                     p.document);
    auto& module = p.template at<plant::node_physical_t>(p.module);
    const std::wstring status = menu_program_run::program_device(env, emulator, p.document, module, p.module);
    EXPECT_NE(status.find(L"Programming failed on:"), std::wstring::npos) << to_utf8(status);
    EXPECT_NE(status.find(L"TSN08 0A0B0C - value 72 (keyboard bind) refused by the device"), std::wstring::npos) << to_utf8(status);
    EXPECT_EQ(status.find(L"done successfully"), std::wstring::npos) << to_utf8(status);
    EXPECT_EQ(taken(272), tsn08_golden) << "the module took the rest";
    EXPECT_TRUE(module.edited_) << "still to be programmed";
}

TEST_F(module_end_to_end, a_gresk3_module_is_asked_its_version_and_takes_25_entries_only_from_2_00_000)
{
    for (const std::string& version : {std::string("2.00.000"), std::string("1.04.002")}) {
        SCOPED_TRACE(version);
        gresk3_plant_t<pty_document_t> p;
        for (std::uint32_t code = 17; code < 17 + 10; ++code) // 11 entries on the first relay
            p.intercom_event(p.relays[0], code);
        p.document.end_transaction(p.document, true, false);
        std::filesystem::remove(values);
        emu::emulator_t module; // a fresh device for each run
        menu_program_run::start_emulator(
            module, {"gateway", "id 1", "plim-panel 304 pool", "io-module 304 version " + version}, values, p.document);
        const std::wstring status = menu_program_run::program_device(
            env, module, p.document, p.template at<plant::node_named_t>(p.module), p.module);
        module.stop();
        EXPECT_EQ(lines("io-request 304 "), strings_t{"io-request 304 8003"});
        if (version == "2.00.000") {
            EXPECT_NE(status.find(L"done successfully"), std::wstring::npos) << to_utf8(status);
            const strings_t values_taken = taken(304);
            ASSERT_FALSE(values_taken.empty());
            EXPECT_EQ(std::count_if(values_taken.begin(), values_taken.end(),
                                    [](const std::string& v) { return v.rfind("25:", 0) == 0; }),
                      11 + 2);
            for (std::size_t size : packet_sizes(304))
                EXPECT_LE(size, net::gresk3_packet_bytes);
        } else {
            EXPECT_NE(status.find(L"Too many events connected to relay Relay 1"), std::wstring::npos)
                << to_utf8(status);
            EXPECT_TRUE(taken(304).empty()) << "nothing of the pool was sent";
        }
    }
}

TEST_F(module_end_to_end, a_gresk3_module_takes_the_golden_values)
{
    gresk3_plant_t<pty_document_t> p;
    p.document.end_transaction(p.document, true, false);
    menu_program_run::start_emulator(emulator, {"gateway", "id 1", "plim-panel 304 pool", "io-module 304 version none"},
                                     values, p.document);
    const std::wstring status = menu_program_run::program_device(
        env, emulator, p.document, p.template at<plant::node_named_t>(p.module), p.module);
    EXPECT_NE(status.find(L"done successfully"), std::wstring::npos) << to_utf8(status);
    EXPECT_EQ(taken(304), gresk3_golden);
}

} // namespace

namespace {

// The read-back over the programming session's link: the module's program operation runs the
// read-back in place of its program, so the requests travel the real stack to the emulated
// module and its answers come back through the request helpers.
TEST_F(module_end_to_end, the_gresk3_read_back_reads_every_relay_and_a_refused_selection_ends_it)
{
    test::restore_t<decltype(plant::io_module_programs().program_gresk3)> program{
        plant::io_module_programs().program_gresk3};
    plant::io_module_programs().program_gresk3 = [](plant::node_gresk3plim_t&, net::programming_helper_t& helper,
                                                    plant::vertex_handle_t vertex) {
        return plant::read_gresk3_module(helper, vertex);
    };
    for (const bool refuse : {false, true}) {
        SCOPED_TRACE(refuse ? "relay 1 answers its selection with content" : "every request answered");
        gresk3_plant_t<pty_document_t> p;
        p.document.end_transaction(p.document, true, false);
        std::filesystem::remove(values);
        emu::emulator_t module;
        menu_program_run::start_emulator(
            module,
            {"gateway", "id 1", "plim-panel 304 pool",
             std::string("io-module 304 description Gr3 time 5") + (refuse ? " select-content 1" : ""),
             "io-module-event 304 0 20 20 0xFFFFFFFF"},
            values, p.document);
        const std::wstring status = menu_program_run::program_device(
            env, module, p.document, p.template at<plant::node_named_t>(p.module), p.module);
        module.stop();
        strings_t expected{"io-request 304 8002", "io-request 304 0018 0", "io-request 304 801A",
                           "io-request 304 C019", "io-request 304 8019", "io-request 304 8019",
                           "io-request 304 0018 1"};
        if (refuse) {
            EXPECT_EQ(status.find(L"done successfully"), std::wstring::npos) << to_utf8(status);
        } else {
            for (const char* line : {"io-request 304 801A", "io-request 304 C019", "io-request 304 8019",
                                            "io-request 304 0018 2", "io-request 304 801A", "io-request 304 C019",
                                            "io-request 304 8019"})
                expected.push_back(line);
            EXPECT_NE(status.find(L"done successfully"), std::wstring::npos) << to_utf8(status);
        }
        EXPECT_EQ(lines("io-request 304 "), expected);
    }
}

} // namespace
