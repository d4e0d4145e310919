// The program started as a user starts an unattended programming run ("test-prog") on a saved
// GSM plant whose serial port is the device emulator's pseudo-terminal, the emulator playing
// the GSM panel (its own gateway) and recording every value it takes.
#include "common/devtypes/gsm_fixture.hpp"
#include "core/document_file.hpp"
#include "gui/headless_factory.hpp"
#include "programming/emulated_run.hpp"
#include "test_prog_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace fs = std::filesystem;
using e2e::read_text;
using gsm_test::value_t;

constexpr const char* panel_name = "GSM 1";

std::vector<value_t> recorded_items(const fs::path& file, unsigned address)
{
    return test::recorded_items<value_t>(file, address);
}

struct test_prog_run : ::testing::Test, e2e::program_run_t {
    test_prog_run()
    {
        plant = folder / "plant.quor-zefra";
        fs::copy_file(fs::path(LZ_SOURCE_DIR) / "tests/data/plants/gsm_panel.quor-zefra", plant);
    }

    // The values the panel's programming builds, from the plant file.
    std::vector<value_t> panel_values()
    {
        gui::headless::environment_t env;
        std::unique_ptr<doc::document_t> document = doc::open_document_file(plant.wstring());
        if (!document)
            return {};
        plant::plant_t& graph = document->plant_;
        const std::string name = panel_name;
        std::vector<value_t> out;
        plant::for_each_vertex(graph, [&](plant::vertex_handle_t vertex) {
            auto* panel = dynamic_cast<plant::node_gsm_t*>(&graph.data(vertex));
            if (panel == nullptr || panel->get_name() != std::wstring(name.begin(), name.end()))
                return;
            gsm_test::helper_t helper(*document);
            net::prog_pool_t pool;
            panel->build_program(helper, vertex, pool);
            out = gsm_test::values_of(pool.values_);
            const std::wstring identifier = panel->get_identifier();
            panel_identifier = "0x" + std::string(identifier.begin(), identifier.end());
        });
        return out;
    }

    // Starts the emulator with `options`. The panel is its own gateway: it answers with the
    // identifier the plant knows it by, or with `identifier` when one is given.
    void start_emulator(std::vector<std::string> options, const std::string& identifier = std::string())
    {
        options.insert(options.end(), {"--gateway", "--id", identifier.empty() ? panel_identifier : identifier});
        program_run_t::start_emulator(options);
    }

    int run_program() { return program_run_t::run_program(plant, panel_name); }

    fs::path plant;
    std::string panel_identifier = "0";
};

TEST_F(test_prog_run, programs_the_panel_and_ends_with_0)
{
    const std::vector<value_t> expected = panel_values();
    ASSERT_GT(expected.size(), 5u);
    const std::string stored = read_text(plant);
    start_emulator({});

    EXPECT_EQ(run_program(), 0) << read_text(folder / "stderr.txt");
    EXPECT_EQ(recorded_items(values, 0), expected);
    EXPECT_EQ(read_text(plant), stored) << "the run saves nothing";
    // The run's trace, with the access code of the panel's user entry (value 86) masked.
    const std::string trace = read_text(folder / "diagnostic.txt");
    EXPECT_NE(trace.find("Identification"), std::string::npos) << trace;
    EXPECT_NE(trace.find("56 00 08 00 02 02 01 ** ** ** **"), std::string::npos) << trace;
    EXPECT_EQ(trace.find("56 00 08 00 02 02 01 31 32 33 34"), std::string::npos) << trace;
}

TEST_F(test_prog_run, a_panel_that_falls_silent_mid_run_ends_it_with_1)
{
    const std::vector<value_t> expected = panel_values();
    const std::string stored = read_text(plant);
    start_emulator({"--silent-after", "2"});

    EXPECT_EQ(run_program(), 1);
    const auto recorded = recorded_items(values, 0);
    ASSERT_LT(recorded.size(), expected.size());
    EXPECT_EQ(recorded, std::vector<value_t>(expected.begin(), expected.begin() + recorded.size()));
    EXPECT_EQ(read_text(plant), stored);
}

// "diagnostic.txt" holds the panel's part of the trace: the exchange, and the run's failure.
TEST_F(test_prog_run, the_trace_of_a_failed_run_lands_in_diagnostic_txt)
{
    panel_values(); // the emulator answers with the panel's identifier
    start_emulator({"--silent-after", "2"});
    EXPECT_EQ(run_program(), 1);
    const std::string trace = read_text(folder / "diagnostic.txt");
    EXPECT_GT(std::count(trace.begin(), trace.end(), '\n'), 2) << trace;
    EXPECT_NE(trace.find("No reply"), std::string::npos) << trace;
}

// A device that answers the identification with another identifier than the plant's panel, or
// with the same one in another family, is another device: nothing is programmed on it and the
// run fails, naming both identifiers.
TEST_F(test_prog_run, a_device_with_another_identifier_is_not_programmed)
{
    panel_values();
    ASSERT_EQ(panel_identifier, "0x00AB12");
    const std::string stored = read_text(plant);
    for (const char* identifier : {"0x0000AB13", "0xB000AB12"}) {
        SCOPED_TRACE(identifier);
        start_emulator({}, identifier);
        EXPECT_EQ(run_program(), 1);
        std::cerr << "run with the device " << identifier << ": " << run_time.count() << " ms\n";
        EXPECT_TRUE(recorded_items(values, 0).empty()) << read_text(values);
        EXPECT_EQ(read_text(plant), stored);
        const std::string expected = "GSM 1 00AB12 - You are connected to the wrong device (ID "
                                     + std::string(identifier + 2) + " instead of 00AB12)";
        const std::string stderr_text = read_text(folder / "stderr.txt");
        EXPECT_NE(stderr_text.find("test-prog: Programming failed on:\ntest-prog: " + expected), std::string::npos)
            << stderr_text;
        EXPECT_NE(read_text(folder / "diagnostic.txt").find(expected), std::string::npos);
        emulator->stop();
        emulator.reset();
    }
}

// A device that never identifies itself ends the run with the reason, on the error output and
// in "diagnostic.txt".
TEST_F(test_prog_run, a_device_that_never_identifies_itself_fails_the_run_with_the_reason)
{
    struct case_t {
        const char* what;
        std::vector<std::string> faults;
        std::string reason;
    };
    const std::string timeout = "Cannot establish a connection. (time-out waiting for the welcome of 00AB12";
    const case_t cases[] = {
        {"silent", {"--silent"}, timeout + ")"},
        {"bad checksums only", {"--bad-checksum"}, timeout + "; frames with bad checksums seen ("},
        {"random bytes", {"--garbage", "--bad-checksum", "--seed", "7"}, "; unreadable bytes received ("},
        {"a wrong identification reply", {"--rule", "0001", "->", "000301"},
         timeout + "; unexpected reply to the identification request: 00 03 01)"},
    };
    panel_values();
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        start_emulator(c.faults);
        EXPECT_EQ(run_program(), 1);
        std::cerr << c.what << ": " << run_time.count() << " ms\n";
        const std::string stderr_text = read_text(folder / "stderr.txt");
        EXPECT_NE(stderr_text.find("test-prog: Programming failed on:\ntest-prog: GSM 1 00AB12 - " + timeout),
                  std::string::npos)
            << stderr_text;
        EXPECT_NE(stderr_text.find(c.reason), std::string::npos) << stderr_text;
        const std::string trace = read_text(folder / "diagnostic.txt");
        EXPECT_NE(trace.find(timeout), std::string::npos) << trace;
        EXPECT_NE(trace.find(c.reason), std::string::npos) << trace;
        EXPECT_TRUE(recorded_items(values, 0).empty());
        emulator->stop();
        emulator.reset();
    }
}

// A run that cannot start ends with 1 and names the cause on the error output, without
// waiting for anyone; the plant file stays as it was.
TEST_F(test_prog_run, a_run_that_cannot_start_ends_with_1_naming_why)
{
    struct case_t {
        const char* what;
        std::vector<std::string> arguments;
        std::vector<std::string> causes; // each on the error output
    };
    const fs::path missing = folder / "missing.quor-zefra";
    const fs::path no_tty = folder / "no-such-tty";
    const case_t cases[] = {
        {"no such plant file",
         {"--test-prog=GSM 1", missing.string()},
         {"Cannot load file " + missing.string() + ".\nFile no longer exists.",
          "test-prog: name the plant file that holds the node to program."}},
        {"no plant file named", {"--test-prog=GSM 1"}, {"test-prog: name the plant file that holds the node to program."}},
        {"no such node", {"--test-prog=Nobody", plant.string()}, {"test-prog: the plant has no node named \"Nobody\"."}},
        {"no link",
         {"--test-prog=GSM 1", plant.string()},
         {"test-prog: Programming failed on:\ntest-prog: GSM 1 - Cannot open COM port. " + no_tty.string() + ": No such file or directory"}},
    };
    {
        // The configured port names no device.
        e2e::env_scope_t config_home("XDG_CONFIG_HOME", (folder / "config").string());
        e2e::env_scope_t home("HOME", (folder / "home").string());
        cfg::config_data_t config;
        config.port = no_tty.wstring();
        cfg::write_config_file(vfs::get_config_file_path(false), config);
    }
    const std::string stored = read_text(plant);
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(run_with(c.arguments), 1);
        std::cerr << c.what << ": " << run_time.count() << " ms\n";
        const std::string errors = read_text(folder / "stderr.txt");
        for (const std::string& cause : c.causes)
            EXPECT_NE(errors.find(cause), std::string::npos) << cause << "\n"
                                                             << errors;
        EXPECT_EQ(errors.find("done successfully"), std::string::npos) << errors;
        EXPECT_EQ(read_text(plant), stored);
    }
}

// "collect-logs" on a plant without an Ossel gateway or call server: no dialog waits for Start;
// the run says there is nothing to collect from and ends with 1.
TEST_F(test_prog_run, collect_logs_on_a_plant_without_gateways_says_so_and_ends_with_1)
{
    EXPECT_EQ(run_with({"--collect-logs=1", plant.string()}), 1);
    const std::string errors = read_text(folder / "stderr.txt");
    EXPECT_NE(errors.find("has no Ossel gateway and no call server: there are no logs to collect."),
              std::string::npos)
        << errors;
}

} // namespace
