// The network probe launcher: the three arguments (address, SIP user with the nearest
// gateway, name), the program below the program folder, the trace line, and the start of the
// fake probe as an argument vector.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/text.hpp"
#include "callserver/probe_launcher.hpp"
#include "callserver_fixture.hpp"
#include "common/base/trace_capture.hpp"
#include "devtypes/user_nodes.hpp"
#include "shell/folders.hpp"
#include "shell/process.hpp"

namespace callserver_test {
namespace {

namespace fs = std::filesystem;

struct probe_launcher : callserver_fixture_t {
    std::vector<std::wstring> arguments(vertex_handle_t vertex)
    {
        net::details::scandrel_command_t command;
        EXPECT_TRUE(net::details::make_scandrel_command(plant, vertex, L"/opt/lz", command));
        return command.arguments_;
    }
    vertex_handle_t gateway(vertex_handle_t parent, const std::string& ip)
    {
        const vertex_handle_t vertex = add<plant::node_ossel_t>(parent, ip_test::block_ossel_key, L"G", 0x300001);
        dynamic_cast<plant::node_ossel_t&>(plant.data(vertex)).ip_ = from_utf8(ip);
        return vertex;
    }
};

// Records what the launcher asks to start.
struct recording_starter_t : process_starter_t {
    bool start(const std::wstring& application, const std::vector<std::wstring>& arguments,
               const std::wstring& working_folder) override
    {
        starts.push_back({application, working_folder});
        for (const auto& a : arguments)
            starts.back().push_back(a);
        return true;
    }
    void detach() override { ++detached; }
    std::vector<std::vector<std::wstring>> starts;
    int detached = 0;
};

TEST_F(probe_launcher, the_arguments_name_the_address_the_sip_user_and_the_name)
{
    using args_t = std::vector<std::wstring>;
    const vertex_handle_t monitor = add<plant::node_kestro_7_slave_t>(root, ip_test::kestro_slave_key, L"Monitor 3", 0xD80001);
    EXPECT_EQ(arguments(monitor), (args_t{L"-a00D80001", L"-usip:", L"-nMonitor3"}));

    // Category 0: the gateway plate account for a panel, the trunk account otherwise, then
    // the IP of the nearest Ossel gateway above.
    const vertex_handle_t at_gateway = gateway(root, "127.0.0.2");
    const vertex_handle_t area = add<plant::node_named_t>(at_gateway, L"area", L"Area");
    const vertex_handle_t panel = add<plant::node_plate_t>(area, L"plate_tarn_a", L"P 1", 0x050102);
    EXPECT_EQ(arguments(panel), (args_t{L"-a00050102", L"-usip:00000500000@127.0.0.2", L"-nP1"}));
    const vertex_handle_t user = add<plant::node_user_marlo_t>(area, ip_test::user_marlo_key, L"U", 0x0A1234);
    EXPECT_EQ(arguments(user), (args_t{L"-a000A1234", L"-usip:00101000000@127.0.0.2", L"-nU"}));
    // The gateway itself is the nearest one.
    EXPECT_EQ(arguments(at_gateway)[1], L"-usip:00104800000@127.0.0.2");
    // The nearest of two gateways.
    const vertex_handle_t inner = gateway(area, "127.0.0.3");
    const vertex_handle_t below_inner = add<plant::node_plate_t>(inner, L"plate_tarn_a", L"P2", 0xC00000);
    EXPECT_EQ(arguments(below_inner)[1], L"-usip:00019200000@127.0.0.3");

    // No gateway above: nothing after "@".
    const vertex_handle_t loose = add<plant::node_plate_t>(root, L"plate_tarn_a", L"  ", 0x000000);
    EXPECT_EQ(arguments(loose), (args_t{L"-a00000000", L"-usip:00000000000@", L"-nu"}));
    const vertex_handle_t blank = add<plant::node_user_marlo_t>(nullptr, ip_test::user_marlo_key, L"", 0xD00001);
    EXPECT_EQ(arguments(blank), (args_t{L"-a00D00001", L"-usip:", L"-nu"}));

    // A node that is not addressable starts nothing.
    net::details::scandrel_command_t command;
    EXPECT_FALSE(net::details::make_scandrel_command(plant, area, L"/opt/lz", command));
    recording_starter_t starter;
    net::details::launch_scandrel(plant, area, L"/opt/lz", starter);
    EXPECT_TRUE(starter.starts.empty());
}

TEST_F(probe_launcher, the_program_path_is_quoted_in_the_trace_only)
{
    const vertex_handle_t monitor = add<plant::node_kestro_7_slave_t>(root, ip_test::kestro_slave_key, L"Monitor 3", 0xD80001);
    const struct {
        std::wstring folder;
        std::string trace;
    } cases[] = {
        {L"/opt/lz", "Starting /opt/lz/Scandrel/Scandrel -a00D80001 -usip: -nMonitor3"},
        {L"/opt/my tools", "Starting \"/opt/my tools/Scandrel/Scandrel\" -a00D80001 -usip: -nMonitor3"},
        {L"/opt/tab\there", "Starting \"/opt/tab\there/Scandrel/Scandrel\" -a00D80001 -usip: -nMonitor3"},
    };
    for (const auto& c : cases) {
        recording_starter_t starter;
        test::trace_capture_t trace;
        net::details::launch_scandrel(plant, monitor, c.folder, starter);
        EXPECT_EQ(trace.lines(), std::vector<std::string>{c.trace});
        ASSERT_EQ(starter.starts.size(), 1u);
        EXPECT_EQ(starter.starts[0], (std::vector<std::wstring>{c.folder + L"/Scandrel/Scandrel", c.folder + L"/Scandrel",
                                                                L"-a00D80001", L"-usip:", L"-nMonitor3"}));
        EXPECT_EQ(starter.detached, 1) << "the probe outlives its starter";
    }
}

#ifdef LZ_FAKE_PROBE
// The fake probe copied below a program folder whose path holds a space.
struct probe_launcher_run : probe_launcher {
    std::string folder = temp.path("program folder");
    std::string result = folder + "/Scandrel/fake_probe.txt";

    void install_probe()
    {
        fs::create_directories(folder + "/Scandrel");
        fs::copy_file(LZ_FAKE_PROBE, folder + "/Scandrel/Scandrel");
    }
    // The lines the fake probe wrote (its working folder, then its arguments).
    std::vector<std::string> recorded()
    {
        for (int i = 0; i < 500 && !fs::exists(result); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::vector<std::string> lines;
        std::ifstream in(result);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
};

TEST_F(probe_launcher_run, the_fake_probe_gets_each_argument_whole_in_its_folder)
{
    install_probe();
    const vertex_handle_t user =
        add<plant::node_user_marlo_t>(root, ip_test::user_marlo_key, L"Mr \"O'Neil\"\t; -x $(id)", 0xD00001);
    {
        const std::unique_ptr<process_starter_t> starter = make_process_starter();
        net::details::launch_scandrel(plant, user, from_utf8(folder), *starter);
    }
    // Spaces removed, the quote, the tab and the rest kept inside the one argument.
    EXPECT_EQ(recorded(), (std::vector<std::string>{folder + "/Scandrel", "-a00D00001", "-usip:",
                                                     "-nMr\"O'Neil\"\t;-x$(id)"}));
    EXPECT_TRUE(env.messages().empty());
}

TEST_F(probe_launcher_run, a_missing_probe_leaves_only_the_trace_line)
{
    const vertex_handle_t user = add<plant::node_user_marlo_t>(root, ip_test::user_marlo_key, L"U", 0xD00001);
    test::trace_capture_t trace;
    {
        const std::unique_ptr<process_starter_t> starter = make_process_starter();
        net::details::launch_scandrel(plant, user, from_utf8(folder), *starter);
    }
    EXPECT_EQ(trace.lines().size(), 1u);
    EXPECT_TRUE(env.messages().empty());
    EXPECT_FALSE(fs::exists(result));
}
#endif

TEST_F(probe_launcher, sip_call_runs_the_probe_from_the_program_folder)
{
    // The installed hook starts "<program folder>/Scandrel/Scandrel" for the vertex id; here
    // the test program's folder has no probe, so only the trace line tells.
    const vertex_handle_t user = add<plant::node_user_marlo_t>(root, ip_test::user_marlo_key, L"U", 0xD00001);
    ASSERT_TRUE(net::run_services().launch_sip_call);
    test::trace_capture_t trace;
    net::run_services().launch_sip_call(document, plant.get_vertex_id(user));
    net::run_services().launch_sip_call(document, 0xFFFFFF); // no such vertex: nothing
    const std::string program = to_utf8(vfs::get_program_file_path(L"Scandrel/Scandrel"));
    EXPECT_EQ(trace.lines(), std::vector<std::string>{"Starting " + program + " -a00D00001 -usip: -nU"});
    EXPECT_TRUE(env.messages().empty());
}

} // namespace
} // namespace callserver_test
