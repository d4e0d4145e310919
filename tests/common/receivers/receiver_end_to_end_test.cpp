// "Program" of a Tarn plant with one receiver of each class, a porter with its switchboard,
// a distributor and an oqf-wze device, as an installer runs it: the program dialog's session
// reaches the device emulator behind a pseudo-terminal, whose receivers record what they take.
#include "receiver_bus_fixture.hpp"

#include "core/transaction.hpp"
#include "emulator_core.hpp"
#include "link/trace_decode.hpp"
#include "programming/factory_default_dialog.hpp"
#include "shell/encryption.hpp"
#include "common/panel_catalogue/tarn_program_run.hpp"
#include "common/shell/user_folders_fixture.hpp"

#include <gtest/gtest.h>

#include <algorithm>

namespace rcvprog_e2e {

using plant::vertex_handle_t;
using strings_t = std::vector<std::string>;

// The plant: block B0000001 (0x0200) with the units Flat 1 and Flat 2, a receiver of each
// class in them, a porter with a switchboard, a multi-user distributor with a unit and an
// intercom receiver, and an oqf-wze device.
struct e2e_plant_t {
    e2e_plant_t()
    {
        auto& plant = document.plant_;
        const auto root =
            plant.add_vertex(boost::shared_ptr<plant::vertex_data_t>(plant::new_root_node(L"Plant Tarn")));
        plant::add_own_pad(plant, root, boost::make_shared<plant::pad_t>(plant::tarnplant_e, 1));
        const auto root_pad = plant::add_own_pad(plant, root, boost::make_shared<plant::pad_t>(plant::tarnupline_e, 64));
        doc::transaction_t action(document);
        block = make(L"block_tarn", L"Block Tarn", L"B0000001", 0x0200, root_pad);
        auto& b = dynamic_cast<plant::node_block_t&>(plant.data(block));
        b.ring_time_ = 30;
        b.conversation_time_ = 60;
        const auto units = pad(block, plant::tarnsubline_e);
        const auto flat1 = unit(L"Flat 1", 0x0201, units);
        const auto flat2 = unit(L"Flat 2", 0x0202, units);
        const auto in1 = pad(flat1, plant::tarnreceiver_e);
        const auto in2 = pad(flat2, plant::tarnreceiver_e);
        make(L"ro300", L"Phone", L"80000001", 0x0210, in1);
        callprog = make(L"yr301", L"Call", L"60000001", 0x0211, in1);
        document.add_edge(plant.find_pad(callprog, plant::calls_e), flat2, 0, plant::attach_color_e);
        make(L"jqa", L"Transfer", L"90000001", 0x0212, in2);
        intercom = make(L"yr310", L"Intercom", L"40000001", 0x0213, in2);
        dynamic_cast<plant::node_receiver_intercom_t&>(plant.data(intercom)).intercom_ = 1;
        const auto labels = make(L"ulw", L"Labels", L"47000001", 0x0214, in1);
        dynamic_cast<plant::node_receiver_interc_labels_t&>(plant.data(labels)).send_names_ = true;
        const auto halvex = make(L"halvex_7_tarn", L"Kestro", L"4C000001", 0x0215, in2);
        dynamic_cast<plant::node_receiver_halvex_fenn_t&>(plant.data(halvex)).master_ = 1;
        make(L"vosk_wifi", L"Vosk", L"4C800001", 0x0216, in1);
        const auto porter = make(L"porter-tarn", L"Porter", L"", 0x0220, pad(block, plant::porters_tarn_e));
        make(L"drassa-sb", L"Switchboard", L"45000001", 0x0221, pad(porter, plant::porter_tarn_e));
        const auto nuvel = make(L"nuvelmulti", L"Distributor", L"A0000001", 0x0230, units);
        const auto lines = pad(nuvel, plant::tarnsubline_e);
        unit(L"Flat 3", 0x0231, lines);
        const auto hall = make(L"yr310", L"Hall", L"40000002", 0x0232, lines);
        dynamic_cast<plant::node_receiver_intercom_t&>(plant.data(hall)).intercom_ = 5;
        make(L"oqf-wze", L"Gate", L"A1000001", 0x0240, pad(block, plant::tarnreceiver_e));
        document.store_cache_data(std::wstring(L"plant-info"), vfs::encrypt_text(L"1234"), false);
    }

    vertex_handle_t make(const wchar_t* key, const wchar_t* name, const wchar_t* identifier, std::uint32_t at,
                         vertex_handle_t parent_pad)
    {
        doc::node_init_t init;
        init.name = name;
        init.identifier = identifier;
        const auto v = doc::registered_device_type(key).create_node(document, init);
        dynamic_cast<plant::node_addressable_t&>(document.plant_.data(v)).set_address(at);
        document.add_edge(parent_pad, v, 0, plant::attach_color_e);
        return v;
    }
    vertex_handle_t unit(const wchar_t* name, std::uint32_t at, vertex_handle_t parent_pad)
    {
        auto node = boost::make_shared<plant::node_user_marlo_t>(name, nullptr);
        node->set_address(at);
        const auto v = document.add_vertex(node);
        document.add_edge(parent_pad, v, 0, plant::attach_color_e);
        return v;
    }
    vertex_handle_t pad(vertex_handle_t device, plant::category_t category)
    {
        if (const auto p = document.plant_.find_pad(device, category))
            return p;
        const auto p = document.add_vertex(boost::make_shared<plant::pad_t>(category, 64));
        document.add_edge(device, p, 0, plant::own_pad_color_e);
        return p;
    }

    test::tarn_pty_document_t document;
    vertex_handle_t block = nullptr, callprog = nullptr, intercom = nullptr;
};

struct receivers_end_to_end : shell_test::user_folders_fixture {
    // "Program" of the whole plant: the installer sets Program and Verify in the options
    // dialog and starts; once `reached` holds the program dialog is let finish. Its status
    // text.
    std::wstring program_plant(doc::document_t& document, bool program, bool verify,
                               const std::function<bool()>& reached)
    {
        using gui::headless::widget_kind_e;
        run.env.on_modal([&](gui::headless::window_t& w) {
            w.checkbox(L"Program").set_by_user(program);
            w.checkbox(L"Skip already programmed objects").set_by_user(false);
            w.checkbox(L"Verify").set_by_user(verify);
            w.button(L"Start").click();
        });
        net::run_services().run_default = [&](doc::document_t& doc, gui::widget_factory_t*,
                                              const net::details::programming_options_t& options,
                                              const std::vector<net::details::gateway_job_t>& jobs) {
            net::details::programming_default_t mode(options);
            net::program_dialog_t dialog(doc, nullptr, &mode, jobs);
            dialog.set_clock(run.clock);
            dialog.show_modal();
        };
        std::wstring status;
        run.env.on_modal([&](gui::headless::window_t& w) {
            const bool got_there = run.env.pump_until(reached, std::chrono::seconds(60));
            ASSERT_TRUE(got_there);
            ASSERT_TRUE(run.env.pump_until([&] { return !w.widgets_of(widget_kind_e::timer_e).empty() || w.is_ended() || w.button_at(0).text() == L"OK"; },
                                           std::chrono::seconds(30)));
            if (!w.widgets_of(widget_kind_e::timer_e).empty()) // a run whose gateways all welcomed ends without it
                dynamic_cast<gui::headless::fake_timer_t*>(w.widgets_of(widget_kind_e::timer_e).back())->tick();
            ASSERT_TRUE(run.env.pump_until([&] { return w.is_ended() || w.button_at(0).text() == L"OK"; },
                                           std::chrono::seconds(60)));
            status = w.label_at(0).text();
            if (!w.is_ended())
                w.button(L"OK").click();
        });
        EXPECT_TRUE(net::program_plant(document));
        return status;
    }
    void start_emulator()
    {
        for (const std::string& line :
             {std::string("gateway"), std::string("id 1"), std::string("tarn-device none"),
              std::string("tarn-block 0xB0000001 0x0200"), std::string("tarn-block-mask 0"),
              std::string("tarn-receiver 0x80000001 0x0299"), std::string("tarn-receiver 0x60000001 0x0211"),
              std::string("tarn-receiver 0x90000001 0x0212"), std::string("tarn-receiver 0x40000001 0x0213"),
              std::string("tarn-receiver 0x47000001 0x0214"), std::string("tarn-receiver 0x4C000001 0x0215"),
              std::string("tarn-receiver 0x4C800001 0x0216"),
              std::string("tarn-receiver 0x45000001 0x0221 switchboard"),
              std::string("tarn-receiver 0xA0000001 0x0230"), std::string("tarn-receiver 0x40000002 0x0232"),
              std::string("tarn-receiver 0xA1000001 0x0240"), "record-values " + run.values.string()})
            ASSERT_EQ(emulator.command(line), "ok") << line;
    }
    // The tarn-command lines of one device, as their five bytes.
    strings_t commands_of(const std::string& identifier) const
    {
        strings_t out;
        for (const auto& line : run.lines("tarn-command " + identifier))
            out.push_back(line.substr(24, 14));
        return out;
    }

    rcv_test::layers_t layers;
    test::tarn_program_run_t run;
    emu::emulator_t emulator;
};

TEST_F(receivers_end_to_end, the_emulated_devices_take_the_plant_and_a_verify_run_finds_an_altered_one)
{
    const auto secrets = net::install_programming_secret_finder();
    start_emulator();
    e2e_plant_t p;
    p.document.port = emulator.open_pty();

    const auto done = [&] { return run.lines("tarn-close 0xA1000001").size() >= 1; };
    EXPECT_EQ(program_plant(p.document, true, false, done), L"Programming done successfully.");

    EXPECT_EQ(run.lines("tarn-address "), strings_t{"tarn-address 0x80000001 0299 0210"});
    strings_t records = run.lines("tarn-record ");
    std::sort(records.begin(), records.end());
    EXPECT_EQ(records, (strings_t{
                           "tarn-record 0x40000001 17 0213 0000 0000 0002 0000 0000 0000",
                           "tarn-record 0x40000002 17 0232 0000 0000 0006 0000 0000 0000",
                           "tarn-record 0x47000001 17 0214 0000 0000 0001 0000 0000 0000",
                           "tarn-record 0x4C000001 17 0215 0000 0000 0001 0000 0003 0000",
                           "tarn-record 0x4C800001 17 0216 0000 0000 0001 0000 0009 0000",
                           "tarn-record 0x60000001 26 0211 0202 0000 0000 0000 0000 0000",
                           "tarn-record 0x90000001 26 0212 0000 0000 0000 0000 0000 0000",
                       }));
    strings_t data = run.lines("tarn-data ");
    std::sort(data.begin(), data.end());
    // The switchboard's users ("Flat 1\t201\nFlat 2\nPorter\t220\nFlat 3\t231\n" after the
    // header) and the labels receiver's names ("1\tFlat 1\n2\tFlat 2\n6\tHall\n").
    EXPECT_EQ(data, (strings_t{
                        "tarn-data 0x45000001 6D 73 62 0A 0F 6E 10 0A 46 6C 61 74 20 31 09 32 30 31 0A 46 6C 61 74 20 "
                        "32 0A 50 6F 72 74 65 72 09 32 32 30 0A 46 6C 61 74 20 33 09 32 33 31 0A",
                        "tarn-data 0x47000001 31 09 46 6C 61 74 20 31 0A 32 09 46 6C 61 74 20 32 0A 36 09 48 61 6C 6C 0A",
                    }));
    EXPECT_EQ(commands_of("0xA0000001"), (strings_t{"FF 02 31 18 00", "FF 02 32 18 00", "FF 00 06 18 01"}));
    EXPECT_EQ(commands_of("0xA1000001"), (strings_t{"FF 02 40 7F 0B", "FF 1E 3C 7F 09", "FF 00 02 7F 08"}));
    const auto switchboard = commands_of("0x45000001");
    ASSERT_EQ(switchboard.size(), 3u);
    EXPECT_EQ(switchboard[0], "FF 02 21 11 00");
    EXPECT_EQ(switchboard[1], "FF 1E 3C 7F 09");

    // The intercom receiver's device now holds another intercom number: a Verify-only run
    // lists it and writes nothing.
    ASSERT_EQ(emulator.command("tarn-receiver-fault 0x40000001 word 3 0x0009"), "ok");
    const auto written =
        run.lines("tarn-record ").size() + run.lines("tarn-address ").size() + run.lines("tarn-data ").size();
    const auto requests = run.lines("tarn-request ").size();
    const auto verified = [&] { return run.lines("tarn-request 0x40000002").size() >= 1; };
    const std::wstring status = program_plant(p.document, false, true, verified);

    EXPECT_NE(status.find(L"Intercom 40000001 - Programming failed"), std::wstring::npos)
        << std::string(status.begin(), status.end());
    EXPECT_EQ(status.find(L"Call 60000001"), std::wstring::npos);
    EXPECT_EQ(run.lines("tarn-record ").size() + run.lines("tarn-address ").size() + run.lines("tarn-data ").size(),
              written);
    EXPECT_GT(run.lines("tarn-request ").size(), requests);
}

// "Factory default" of a receiver from its menu: the device takes the reset record.
TEST_F(receivers_end_to_end, factory_default_of_a_receiver_writes_the_reset_record)
{
    start_emulator();
    e2e_plant_t p;
    p.document.port = emulator.open_pty();
    std::wstring text;
    run.env.on_modal([&](gui::headless::window_t& w) {
        ASSERT_TRUE(run.env.pump_until([&] { return w.button_at(0).text() == L"Close"; }, std::chrono::seconds(30)))
            << std::string(w.label_at(0).text().begin(), w.label_at(0).text().end());
        text = w.label_at(0).text();
        w.button_at(0).click();
    });
    net::restore_factory_default(p.document, p.callprog);
    EXPECT_EQ(text, L"Default done.");
    EXPECT_EQ(run.lines("tarn-record "),
              strings_t{"tarn-record 0x60000001 26 FFFF FFFF FFFF 0001 FFFF 0000 0000"});
    EXPECT_EQ(run.lines("tarn-close "), strings_t{"tarn-close 0x60000001"});
}

} // namespace rcvprog_e2e
