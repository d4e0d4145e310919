// A small Plim plant and a small Tarn plant programmed through the program dialog, over the
// device emulator behind a pseudo-terminal, with the traffic recorder under each device's
// helper: every device gets its signature; the background checks that follow replay the
// recorded exchanges and flag only a device whose programming would change; a run that skips
// programmed devices then programs only that one.
#include "common/core/doc_fixture.hpp"
#include "common/programming/pty_document.hpp"
#include "core/document_plim.hpp"
#include "core/nodes.hpp"
#include "core/signature.hpp"
#include "devtypes/prog_value.hpp"
#include "emulator_core.hpp"
#include "gui/headless_factory.hpp"
#include "link/device_stacks.hpp"
#include "programming/background_update.hpp"
#include "programming/pool_sender.hpp"
#include "programming/program_commands.hpp"
#include "programming/program_dialog.hpp"
#include "programming/programming_modes.hpp"
#include "programming/reply_queue.hpp"
#include "programming/signatures.hpp"
#include "programming/tarn_bus.hpp"
#include "programming/tarn_transfer.hpp"
#include "common/programming/skipping_clock.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <stdlib.h>

namespace {

using gui::headless::widget_kind_e;
using gui::headless::window_t;
using net::details::gateway_job_t;
using net::details::programming_options_t;
using net::details::signature_t;

// The names of the devices programmed for real (not by a background check), in order.
struct run_journal_t {
    std::mutex mutex;
    std::vector<std::wstring> names;

    void note(const std::wstring& name)
    {
        std::lock_guard lock(mutex);
        names.push_back(name);
    }
    std::vector<std::wstring> take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(names, {});
    }
    std::size_t size()
    {
        std::lock_guard lock(mutex);
        return names.size();
    }
};

// A device with one setting that its programming sends.
class setting_node_t : public plant::node_physical_t {
public:
    setting_node_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier, run_journal_t* journal)
        : node_physical_t(std::move(name), type, std::move(identifier)), journal_(journal)
    {
    }

    bool program(net::programming_helper_t& helper, plant::vertex_handle_t) override
    {
        if (helper.is_physical())
            journal_->note(name_);
        return send_setting(helper);
    }
    virtual bool send_setting(net::programming_helper_t& helper) = 0;

    std::uint16_t setting = 0;

private:
    run_journal_t* journal_;
};

// A Plim bus device: its setting as a pool value (id 40, low byte first) and a fixed one.
class plim_setting_node_t : public setting_node_t {
public:
    using setting_node_t::setting_node_t;
    vertex_data_t* clone() const override { return new plim_setting_node_t(*this); }
    bool send_setting(net::programming_helper_t& helper) override
    {
        const std::uint8_t value[2] = {static_cast<std::uint8_t>(setting), static_cast<std::uint8_t>(setting >> 8)};
        const std::uint8_t fixed[3] = {1, 2, 3};
        net::prog_pool_t pool;
        pool.push_back(net::prog_value_t(40, value, sizeof value));
        pool.push_back(net::prog_value_t(41, fixed, sizeof fixed));
        pool.send(helper, 48);
        return true;
    }
};

// A Tarn-bus device: selected by its identifier, then one job with its setting (code 30)
// and a fixed word (code 31).
class tarn_setting_node_t : public setting_node_t {
public:
    using setting_node_t::setting_node_t;
    vertex_data_t* clone() const override { return new tarn_setting_node_t(*this); }
    bool send_setting(net::programming_helper_t& helper) override
    {
        net::tarn_open_device(helper, static_cast<std::uint32_t>(std::wcstoul(identifier_.c_str(), nullptr, 16)), 3000);
        net::tarn_programming_data_t job;
        job.add_parameter(30, setting);
        job.add_parameter(31, 0x0102);
        return job.send(helper, 4);
    }
};

class plim_pty_document_t : public doc::document_plim_t {
public:
    std::shared_ptr<net::protocol_t> connect() override
    {
        return net::make_device_protocol(std::wstring(port.begin(), port.end()));
    }
    std::string port;
};

enum class family_e { plim_e, tarn_e };

struct plant_case_t {
    const char* name;
    family_e family;
    friend void PrintTo(const plant_case_t& c, std::ostream* out) { *out << c.name; }
};

struct signature_run : ::testing::TestWithParam<plant_case_t> {
    signature_run()
    {
        char folder_template[] = "/tmp/signature_run_test_XXXXXX";
        folder = ::mkdtemp(folder_template);
        values = folder / "values.txt";
        for (const std::string line : {"gateway", "id 1", "tarn-device any"})
            EXPECT_EQ(emulator.command(line), "ok") << line;
        record_values();
        const bool plim = GetParam().family == family_e::plim_e;
        if (plim) {
            auto plim_document = std::make_unique<plim_pty_document_t>();
            plim_document->port = emulator.open_pty();
            document = std::move(plim_document);
        } else {
            auto tarn_document = std::make_unique<test::pty_document_t>();
            tarn_document->port = emulator.open_pty();
            document = std::move(tarn_document);
        }
        gateway = document->plant_.add_vertex(boost::make_shared<plant::node_named_t>(L"Gateway", nullptr));
        door = add_device(L"Door", plim ? L"00A1B2" : L"00C0FFEE", 0x0105, 7);
        hall = add_device(L"Hall", plim ? L"00A1B3" : L"00C0FFEF", 0x0106, 8);
        document->end_transaction(*document, true, false);
        handler = std::make_shared<net::update_handler_background_t>(
            [this](std::uint32_t id) { on_device_changed(id); },
            [this](std::function<void()> call) {
                std::lock_guard lock(posted_mutex);
                posted.push_back(std::move(call));
            });
        document->set_update_handler(handler);
    }
    ~signature_run() override
    {
        document->set_update_handler(nullptr);
        handler.reset();
        net::set_prog_pool_sender(previous_sender);
        net::run_services().run_default = previous_run;
        emulator.stop();
        std::filesystem::remove_all(folder);
    }

    plant::vertex_handle_t add_device(const std::wstring& name, const std::wstring& identifier, std::uint32_t address,
                                      std::uint16_t setting)
    {
        boost::shared_ptr<setting_node_t> node;
        if (GetParam().family == family_e::plim_e)
            node = boost::make_shared<plim_setting_node_t>(name, &plim_type, identifier, &journal);
        else
            node = boost::make_shared<tarn_setting_node_t>(name, &tarn_type, identifier, &journal);
        node->address_ = address;
        node->setting = setting;
        node->edited_ = true;
        return document->plant_.add_vertex(node);
    }
    setting_node_t& node(plant::vertex_handle_t vertex)
    {
        return dynamic_cast<setting_node_t&>(document->plant_.data(vertex));
    }

    // What the devices view does with a device whose programming would change.
    void on_device_changed(std::uint32_t id)
    {
        ++changes;
        if (auto vertex = document->plant_.find_vertex(id))
            document->set_edited(vertex, document->plant_.get_vertex_data(vertex).get(), true);
    }
    // Runs what the checks posted to the GUI thread.
    void run_posted()
    {
        std::deque<std::function<void()>> calls;
        {
            std::lock_guard lock(posted_mutex);
            calls.swap(posted);
        }
        for (auto& call : calls)
            call();
    }
    // The checks of the last commit have ended and their reports have been taken.
    void settle()
    {
        handler->wait_idle();
        run_posted();
    }

    void record_values() { ASSERT_EQ(emulator.command("record-values " + values.string()), "ok"); }
    std::vector<std::string> value_lines()
    {
        std::vector<std::string> out;
        std::ifstream in(values);
        for (std::string line; std::getline(in, line);)
            if (line.rfind("item ", 0) == 0 || line.rfind("tarn ", 0) == 0)
                out.push_back(line);
        return out;
    }

    // A programming run over the whole plant, the user closing the dialog at its end. The Plim
    // plant goes through the "Program" command's service as the program installs it; the Tarn
    // plant through a dialog of its own whose pauses take no time, with the same signature store.
    void program(bool skip_programmed)
    {
        programming_options_t options;
        options.skip_programmed_ = skip_programmed ? 1 : 0;
        const std::vector<gateway_job_t> jobs{gateway_job_t{gateway, {door, hall}, gateway}};
        const std::size_t expected = skip_programmed ? 1 : 2;
        env.on_modal([this, expected](window_t& w) {
            ASSERT_TRUE(env.pump_until([&] { return journal.size() >= expected; }, std::chrono::seconds(30)));
            // The welcome has come: its time-out ends the wait for further gateways.
            ASSERT_TRUE(env.pump_until([&] { return !w.widgets_of(widget_kind_e::timer_e).empty() || w.is_ended() || w.button_at(0).text() == L"OK"; },
                                       std::chrono::seconds(30)));
            if (!w.widgets_of(widget_kind_e::timer_e).empty()) // a run whose gateways all welcomed ends without it
                dynamic_cast<gui::headless::fake_timer_t*>(w.widgets_of(widget_kind_e::timer_e).back())->tick();
            ASSERT_TRUE(env.pump_until([&] { return w.is_ended() || w.button_at(0).text() == L"OK"; },
                                       std::chrono::seconds(30)));
            status = w.label_at(0).text();
            if (!w.is_ended())
                w.button(L"OK").click();
        });
        if (GetParam().family == family_e::plim_e) {
            net::install_program_dialog();
            net::run_services().run_default(*document, nullptr, options, jobs);
        } else {
            net::details::programming_default_t mode(options);
            net::program_dialog_t dialog(*document, nullptr, &mode, jobs);
            dialog.set_clock(clock);
            dialog.store_signature = net::details::store_signature;
            dialog.show_modal();
        }
    }

    bool stored(plant::vertex_handle_t vertex, signature_t& out)
    {
        return net::details::get_stored_signature(document->plant_, vertex, out);
    }

    gui::headless::environment_t env;
    net::prog_pool_sender_t* previous_sender = net::install_prog_pool_sender();
    decltype(net::run_services().run_default) previous_run = net::run_services().run_default;
    std::filesystem::path folder, values;
    emu::emulator_t emulator;
    test::test_type_t plim_type{L"e2e-plim-device", doc::system_kind_plim};
    test::test_type_t tarn_type{L"e2e-tarn-device", doc::system_kind_tarn};
    run_journal_t journal;
    test::skipping_clock_t clock{std::chrono::milliseconds(10000)};
    std::unique_ptr<doc::document_t> document;
    plant::vertex_handle_t gateway = nullptr, door = nullptr, hall = nullptr;
    std::shared_ptr<net::update_handler_background_t> handler;
    std::mutex posted_mutex;
    std::deque<std::function<void()>> posted;
    int changes = 0;
    std::wstring status;
};

TEST_P(signature_run, signs_every_device_and_reprograms_only_the_one_whose_setting_changed)
{
    // The first run programs both devices and signs each with what it was sent.
    program(false);
    EXPECT_EQ(status, L"Programming done successfully.");
    EXPECT_EQ(journal.take(), (std::vector<std::wstring>{L"Door", L"Hall"}));
    const auto first_values = value_lines();
    EXPECT_FALSE(first_values.empty()) << "the devices took their settings";
    signature_t door_signature, hall_signature;
    ASSERT_TRUE(stored(door, door_signature));
    ASSERT_TRUE(stored(hall, hall_signature));
    EXPECT_NE(door_signature.md5, hall_signature.md5) << "each device's own traffic";
    if (GetParam().family == family_e::tarn_e) {
        // The selection and each chunk's acknowledgement are the device's replies.
        EXPECT_EQ(door_signature.packets.size(), 2u);
    }
    EXPECT_FALSE(node(door).edited_);
    EXPECT_FALSE(node(hall).edited_);
    EXPECT_EQ(document->get_open_transaction(), nullptr) << "the signatures are part of the run's step";

    // A check of every signed device right after the run: the replayed programming sends
    // what the devices got, so nothing is flagged.
    document->end_transaction(*document, true, true);
    settle();
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(node(door).edited_);
    EXPECT_FALSE(node(hall).edited_);

    // One setting edited: its device is not flagged at once but by its check; the other
    // device's check finds nothing.
    auto copy = boost::shared_ptr<setting_node_t>(static_cast<setting_node_t*>(node(hall).clone()));
    copy->setting = 9;
    document->update_vertex(hall, copy);
    document->end_transaction(*document, true, true);
    EXPECT_FALSE(node(hall).edited_) << "a signed device waits for its check";
    settle();
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(node(door).edited_);
    EXPECT_TRUE(node(hall).edited_);

    // "Skip already programmed objects": only the flagged device is programmed, and its
    // signature is renewed.
    record_values();
    program(true);
    EXPECT_EQ(status, L"Programming done successfully.");
    EXPECT_EQ(journal.take(), std::vector<std::wstring>{L"Hall"});
    const auto second_values = value_lines();
    ASSERT_FALSE(second_values.empty());
    const std::string hall_mark = GetParam().family == family_e::plim_e ? "item 262 " : "tarn 0x00C0FFEF ";
    for (const auto& line : second_values)
        EXPECT_EQ(line.rfind(hall_mark, 0), 0u) << line;
    signature_t door_after, hall_after;
    ASSERT_TRUE(stored(door, door_after));
    ASSERT_TRUE(stored(hall, hall_after));
    EXPECT_EQ(door_after, door_signature);
    EXPECT_NE(hall_after.md5, hall_signature.md5);
    EXPECT_FALSE(node(hall).edited_);

    // The renewed signature matches the edited plant.
    document->end_transaction(*document, true, true);
    settle();
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(node(door).edited_);
    EXPECT_FALSE(node(hall).edited_);
}

INSTANTIATE_TEST_SUITE_P(table, signature_run,
                         ::testing::Values(plant_case_t{"plim", family_e::plim_e}, plant_case_t{"tarn", family_e::tarn_e}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
