// The program started with "test-prog" on a saved Tarn plant holding a modular Tarn panel with
// a display module, a keyboard module and two users, the device emulator playing the gateway
// and the panel on the Tarn bus behind the plant's serial port.
#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/document_file.hpp"
#include "core/document_tarn.hpp"
#include "core/root_node.hpp"
#include "core/transaction.hpp"
#include "core/device_type.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/user_nodes.hpp"
#include "gui/headless_factory.hpp"
#include "programming/fake_helper.hpp"
#include "test_prog_fixture.hpp"
#include "program/program_install.hpp"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

namespace fs = std::filesystem;
using e2e::read_text;
using plant::vertex_handle_t;
using test::bytes_t;

constexpr const char* identifier_text = "0xCC000102";

// A panel on the Tarn bus that answers its selection and takes every chunk.
class tarn_panel_helper_t : public test::fake_helper_t {
public:
    using fake_helper_t::fake_helper_t;
    void send(const net::packet_t& packet) override
    {
        fake_helper_t::send(packet);
        const bytes_t& b = sent.back();
        if (b.size() == 5 && b[0] == 0xFE)
            push_reply({0xFF, b[3], b[4], 0x05, 0x00});
        else if (b.size() == 5 && b[0] == 0xFF && b[3] == 0x7F && b[4] == 0x18)
            push_reply({0xFF, 0x00, 0x01, 0x7F, 0x19});
    }
};

std::string upper_hex(const std::uint8_t* bytes, std::size_t count)
{
    std::string out;
    char hex[4];
    for (std::size_t i = 0; i < count; ++i) {
        std::snprintf(hex, sizeof hex, i == 0 ? "%02X" : " %02X", bytes[i]);
        out += hex;
    }
    return out;
}

struct modular_tarn_run : ::testing::Test, e2e::program_run_t {
    modular_tarn_run()
    {
        program::install_program_up_to<"modular">();
        plant_file = folder / "modular.quor-tarn";
    }

    // "Door" (CC000102 at 0x000105) on the plant's root with a display module, a keyboard
    // module and the users "Flat 2" and "Flat 10", both called 1234 (codes of 4 digits: a
    // clash), saved to the plant file.
    void save_plant(const wchar_t* identifier = L"CC000102")
    {
        gui::headless::environment_t env;
        std::unique_ptr<doc::document_t> document(doc::document_tarn_t::create(false));
        auto& graph = document->plant_;
        const vertex_handle_t root = plant::find_root_node(graph);
        dynamic_cast<plant::node_root_t&>(graph.data(root)).size_ = 4;
        const vertex_handle_t root_pad = plant::add_own_pad(graph, root, boost::make_shared<plant::pad_t>(plant::tarnplate_e, 64));
        {
            doc::transaction_t action(*document);
            const auto create = [&](const wchar_t* key, const wchar_t* name) {
                doc::node_init_t init;
                init.name = name;
                const vertex_handle_t v = doc::registered_device_type(key).create_node(*document, init);
                EXPECT_TRUE(v) << to_utf8(key);
                return v;
            };
            const vertex_handle_t panel = create(L"plate-modra-a", L"Door");
            ASSERT_TRUE(panel && root_pad);
            ASSERT_TRUE(graph.find_pad(panel, plant::module_dy_e) && graph.find_pad(panel, plant::module_kb_e) &&
                        graph.find_pad(panel, plant::user_group_e));
            document->add_edge(root_pad, panel, 0, plant::attach_color_e);
            auto& node = dynamic_cast<plant::node_physical_t&>(graph.data(panel));
            node.set_identifier(identifier);
            node.set_address(0x000105);
            document->add_edge(graph.find_pad(panel, plant::module_dy_e), create(L"plate-mod-dy", L"Display"), 0,
                               plant::attach_color_e);
            document->add_edge(graph.find_pad(panel, plant::module_kb_e), create(L"plate-mod-kb", L"Keypad"), 0,
                               plant::attach_color_e);
            std::uint32_t address = 0x000106;
            for (const wchar_t* name : {L"Flat 2", L"Flat 10"}) {
                auto user = boost::make_shared<plant::node_user_marlo_t>(name, nullptr);
                user->set_address(address++);
                user->call_code_ = L"1234";
                document->add_edge(graph.find_pad(panel, plant::user_group_e), document->add_vertex(user), 0,
                                   plant::attach_color_e);
            }
        }
        doc::save_document_file(*document, plant_file.wstring());
    }

    // What the panel takes from the saved plant, run against a scripted panel: its parameter
    // commands outside the job and the job's data packets, as the emulator's values file
    // writes them.
    void expected_from_plant()
    {
        gui::headless::environment_t env;
        std::unique_ptr<doc::document_t> document = doc::open_document_file(plant_file.wstring());
        ASSERT_TRUE(document);
        auto& graph = document->plant_;
        plant::for_each_vertex(graph, [&](vertex_handle_t vertex) {
            auto* panel = dynamic_cast<plant::node_physical_t*>(&graph.data(vertex));
            if (!panel || panel->get_name() != L"Door")
                return;
            tarn_panel_helper_t helper(document.get());
            try {
                panel->program(helper, vertex);
            } catch (const net::programming_warning_t& warning) {
                warning_text = warning.message();
            }
            left_out = helper.left_out;
            bool in_job = false;
            for (std::size_t i = 2; i < helper.sent.size(); ++i) { // after the opening's stop and selection
                const bytes_t& b = helper.sent[i];
                const bool command = b.size() == 5 && b[0] == 0xFF && b[3] == 0x7F;
                if (command && b[4] == 0x1C)
                    in_job = true;
                else if (command && b[4] == 0x18)
                    continue;
                else if (b.size() == 5 && b[0] == 0xFF && b[3] == 0x05)
                    in_job = false; // the stop
                else if (in_job)
                    job.push_back(std::string("tarn ") + identifier_text + " " + upper_hex(b.data() + 1, 4));
                else
                    commands.push_back(upper_hex(b.data(), 5));
            }
        });
    }

    // The lines of the values file starting with `prefix` that came after the plant-password
    // check's session (the first "tarn-close").
    std::vector<std::string> programming_lines(const std::string& prefix) const
    {
        std::vector<std::string> out;
        bool checked = false;
        for (const std::string& line : lines("")) {
            if (checked && line.rfind(prefix, 0) == 0)
                out.push_back(line);
            checked = checked || line.rfind("tarn-close ", 0) == 0;
        }
        return out;
    }
    // The commands the emulated panel took outside its jobs (the five bytes of each).
    std::vector<std::string> recorded_commands() const
    {
        std::vector<std::string> out;
        for (const std::string& line : programming_lines(std::string("tarn-command ") + identifier_text + " "))
            out.push_back(line.substr(std::string("tarn-command 0xCC000102 ").size(), 14));
        return out;
    }

    fs::path plant_file;
    std::vector<std::string> commands, job;
    std::wstring warning_text;
    std::vector<std::wstring> left_out;
};

TEST_F(modular_tarn_run, the_emulated_panel_takes_what_the_program_sends_and_the_run_ends_with_0)
{
    save_plant();
    expected_from_plant();
    ASSERT_GT(commands.size(), 8u);
    ASSERT_FALSE(job.empty());
    EXPECT_TRUE(left_out.empty()) << "the program programs every part: " << to_utf8(left_out.front());
    EXPECT_NE(warning_text.find(L"Cannot use short codes on Keypad"), std::wstring::npos);
    start_emulator({"--gateway", "--id", identifier_text});
    ASSERT_EQ(emulator->command(std::string("tarn-device ") + identifier_text), "ok");

    EXPECT_EQ(run_program(plant_file, "Door"), 0) << read_text(folder / "stderr.txt");
    EXPECT_EQ(recorded_commands(), commands);
    EXPECT_EQ(programming_lines("tarn "), job);
    EXPECT_EQ(programming_lines("tarn-close "), std::vector<std::string>{std::string("tarn-close ") + identifier_text});
    // The short-code clash reaches the run's summary.
    EXPECT_NE(read_text(folder / "stderr.txt").find("Cannot use short codes on Keypad"), std::string::npos)
        << read_text(folder / "stderr.txt");
}

// A panel on the plant's root without identifier is no gateway: nothing is sent, and the run
// ends with 1, naming the panel and why.
TEST_F(modular_tarn_run, a_panel_without_identifier_sends_nothing_and_the_run_ends_with_1)
{
    save_plant(L"");
    start_emulator({"--gateway", "--id", identifier_text});
    ASSERT_EQ(emulator->command(std::string("tarn-device ") + identifier_text), "ok");

    EXPECT_EQ(run_program(plant_file, "Door"), 1);
    const std::string errors = read_text(folder / "stderr.txt");
    EXPECT_NE(errors.find("No gateway to plant! Door: no identifier - collect it or type it on its page"),
              std::string::npos)
        << errors;
    EXPECT_TRUE(lines("tarn").empty()) << read_text(values);
}

// The panel answers the plant-password check's selection, then falls silent.
TEST_F(modular_tarn_run, a_panel_silent_after_the_password_check_gives_no_reply_and_the_run_ends_with_1)
{
    save_plant();
    start_emulator({"--gateway", "--id", identifier_text, "--tarn-silent-after", "1"});

    EXPECT_EQ(run_program(plant_file, "Door"), 1);
    const std::string errors = read_text(folder / "stderr.txt");
    EXPECT_NE(errors.find("Door CC000102 - No reply"), std::string::npos) << errors;
    EXPECT_TRUE(programming_lines("tarn").empty()) << "nothing taken";
}

// The device on the link is another Tarn panel than the one on the plant's page: nothing
// answers for the page's identifier, and the run ends with 1 naming both identifiers.
TEST_F(modular_tarn_run, a_wrong_identifier_on_the_page_names_both_devices_and_the_run_ends_with_1)
{
    save_plant();
    start_emulator({"--gateway", "--id", "0xCC000103"});
    ASSERT_EQ(emulator->command("tarn-device 0xCC000103"), "ok");

    EXPECT_EQ(run_program(plant_file, "Door"), 1);
    const std::string errors = read_text(folder / "stderr.txt");
    EXPECT_NE(errors.find("Door CC000102: You are connected to the wrong device (ID CC000103 instead of CC000102)"),
              std::string::npos)
        << errors;
    EXPECT_TRUE(programming_lines("tarn ").empty()) << "nothing taken";
}

// The panel holds the plant password and refuses the one the plant keeps: an unattended run
// puts no password question to anyone; it fails at once naming the device.
TEST_F(modular_tarn_run, a_refused_plant_password_fails_the_unattended_run_naming_the_device)
{
    save_plant();
    start_emulator({"--gateway", "--id", identifier_text, "--tarn-password-fail", "on"});
    ASSERT_EQ(emulator->command(std::string("tarn-device ") + identifier_text), "ok");

    EXPECT_EQ(run_program(plant_file, "Door"), 1);
    const std::string errors = read_text(folder / "stderr.txt");
    EXPECT_NE(errors.find("Password mismatch - Door CC000102: the device refused the plant password"),
              std::string::npos)
        << errors;
    EXPECT_TRUE(programming_lines("tarn ").empty()) << "nothing taken";
}

} // namespace
