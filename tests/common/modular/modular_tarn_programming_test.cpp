// The modular panels on the Tarn bus (modular Tarn, Pavro, lite) against a scripted panel,
// the CAN module's pool, the access entries and Tarn I/O words below a panel, and the
// dispatch of the modular devices' programming.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "modular/modular_panels.hpp"
#include "modular/modules.hpp"
#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/root_node.hpp"
#include "devtypes/user_nodes.hpp"
#include "devtypes/io_nodes.hpp"
#include "devtypes/prog_value.hpp"
#include "modular/access_codes.hpp"
#include "modular/can_programming.hpp"
#include "modular/program_values.hpp"
#include "modular/modular_tarn_programming.hpp"
#include "modular_fixture.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "programming/fake_helper.hpp"
#include "programming/tarn_transfer.hpp"
#include "shell/encryption.hpp"

namespace {

using namespace modular_test;
using plant::vertex_handle_t;
using test::bytes_t;

// A document that offers the registered types and, when asked, the Tarn block.
class tarn_document_t : public document_t {
public:
    tarn_document_t(std::wstring title, bool offers_block) : document_t(std::move(title)), offers_block_(offers_block) {}
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const std::vector<doc::device_type_ref_t> with_block = [this] {
            std::vector<doc::device_type_ref_t> out;
            for (const doc::device_type_ref_t* t = document_t::get_device_types(); t->key; ++t)
                out.push_back(*t);
            out.push_back({L"block_tarn", 2, false});
            out.push_back({nullptr, 0, false});
            return out;
        }();
        return offers_block_ ? with_block.data() : document_t::get_device_types();
    }

private:
    bool offers_block_;
};

// A panel on the Tarn bus: answers its selection with the low half of `answer_as` (the
// selected identifier by default) and acknowledges every chunk of a job.
class tarn_panel_helper_t : public test::fake_helper_t {
public:
    using fake_helper_t::fake_helper_t;
    void send(const net::packet_t& packet) override
    {
        fake_helper_t::send(packet);
        const bytes_t& b = sent.back();
        if (b.size() == 5 && b[0] == 0xFE && answers) {
            const std::uint32_t id = answer_as ? *answer_as : (b[1] << 24 | b[2] << 16 | b[3] << 8 | b[4]);
            push_reply({0xFF, static_cast<std::uint8_t>(id >> 8), static_cast<std::uint8_t>(id), 0x05, 0x00});
        } else if (b.size() == 5 && b[0] == 0xFF && b[3] == 0x7F && b[4] == 0x18) {
            push_reply({0xFF, 0x00, 0x01, 0x7F, 0x19});
        }
    }

    // Every send in hex; a job is shown as "job" and its words "(code, value)" between the
    // start of data and its closing packet, without the chunk checks.
    std::vector<std::string> wire() const
    {
        std::vector<std::string> out;
        bool in_job = false;
        for (const bytes_t& b : sent) {
            const bool command = b.size() == 5 && b[0] == 0xFF && b[3] == 0x7F;
            if (command && b[4] == 0x1C) {
                in_job = true;
                out.push_back("job");
            } else if (in_job && command && b[4] == 0x18) {
                continue;
            } else if (in_job && command && b[4] == 0x0B && b[1] == 0 && b[2] == 0) {
                continue; // the closing word of the job
            } else if (in_job && !command) {
                in_job = false; // the stop broadcast
                out.push_back(test::hex_of(b));
            } else if (in_job) {
                char text[32];
                std::snprintf(text, sizeof text, "(%u, 0x%04x)", b[4], (b[1] << 8) | b[2]);
                out.push_back(text);
            } else {
                out.push_back(test::hex_of(b));
            }
        }
        return out;
    }

    std::optional<std::uint32_t> answer_as;
    bool answers = true;
};

std::string hex_text(const net::prog_value_t& value)
{
    return std::to_string(value.id()) + ":" + test::hex_of(bytes_t(value.begin(), value.end()));
}

std::vector<std::string> pool_text(const net::prog_pool_t& pool)
{
    std::vector<std::string> out;
    for (const net::prog_value_t& value : pool.values_)
        out.push_back(hex_text(value));
    return out;
}

std::string words_text(const net::tarn_programming_data_t& job)
{
    std::string out;
    char text[32];
    for (const net::tarn_parameter_t& w : job.words) {
        std::snprintf(text, sizeof text, "%s(%u, 0x%04x)", out.empty() ? "" : " ", w.code, w.value);
        out += text;
    }
    return out;
}

// ---- access entries and Tarn I/O words --------------------------------------------------

struct io_plant_t : plant_builder_t {
    vertex_handle_t input(vertex_handle_t pad, std::uint32_t number, const std::wstring& code, bool badge = false)
    {
        boost::shared_ptr<plant::node_input_code_t> node;
        if (badge)
            node = boost::make_shared<plant::node_input_rfid_t>(L"B", nullptr);
        else
            node = boost::make_shared<plant::node_input_code_t>(L"K", nullptr);
        node->input_ = number;
        node->code_ = badge ? vfs::encrypt_text(code) : code;
        const vertex_handle_t v = graph().add_vertex(node);
        attach(pad, v);
        return v;
    }
    std::vector<std::string> pool_of(vertex_handle_t panel)
    {
        net::prog_pool_t pool;
        net::add_access_code_packets(graph(), panel, pool);
        return pool_text(pool);
    }
    std::string words_of(vertex_handle_t v, bool code_inputs = true)
    {
        net::tarn_programming_data_t job;
        if (code_inputs)
            net::add_tarn_io_parameters(graph(), v, job);
        else
            net::add_tarn_io_parameters_no_code_inputs(graph(), v, job);
        return words_text(job);
    }
};

TEST(modular_access_codes, values_36_for_keypad_codes_and_badges_in_pad_then_module_order)
{
    io_plant_t fx;
    const vertex_handle_t panel = fx.node(L"Panel");
    // A module with both a code pad and a badge pad gives only its code pad's entries; a
    // module with only a badge pad gives those.
    const vertex_handle_t both = fx.node(L"Both", fx.pad(panel, plant::module_kb_e));
    fx.input(fx.pad(both, plant::code_input_e, 16), 3, L"99");
    fx.input(fx.pad(both, plant::rfid_input_e, 16), 4, L"00000001", true);
    const vertex_handle_t reader = fx.node(L"Reader", fx.pad(panel, plant::numbered_e));
    fx.input(fx.pad(reader, plant::rfid_input_e, 16), 5, L"0123456789ABCDEF0123", true);
    // The panel's own code pad comes first, whatever the pad order.
    const vertex_handle_t own = fx.pad(panel, plant::code_input_e, 16);
    fx.input(own, 7, L"1234");
    fx.input(own, 8, L"12345678901234567890");

    EXPECT_EQ(fx.pool_of(panel), (std::vector<std::string>{
                                     "36:05 07 00 00 00 52 31 32 33 34 00",
                                     // "R" and 15 digits: the code field holds 16 bytes
                                     "36:05 08 00 00 00 52 31 32 33 34 35 36 37 38 39 30 31 32 33 34 35 00",
                                     "36:05 03 00 00 00 52 39 39 00",
                                     // a badge: flags 13, the number in clear, cut to 16 bytes
                                     "36:0d 05 00 00 00 30 31 32 33 34 35 36 37 38 39 41 42 43 44 45 46 00",
                                 }));
}

TEST(modular_access_codes, a_panel_without_access_entries_adds_nothing)
{
    io_plant_t fx;
    const vertex_handle_t panel = fx.node(L"Panel");
    fx.node(L"Other", fx.pad(panel, plant::module_gorra_e));
    EXPECT_TRUE(fx.pool_of(panel).empty());
}

TEST(modular_access_codes, the_catalogue_hooks_are_installed_and_take_the_full_walk)
{
    io_plant_t fx;
    const plant::pool_contributor_t* access_codes = plant::pool_contributors().find(plant::pool_contributor::access_codes);
    const plant::pool_contributor_t* access_codes_tarn =
        plant::pool_contributors().find(plant::pool_contributor::access_codes_tarn);
    ASSERT_TRUE(access_codes);
    ASSERT_TRUE(access_codes_tarn);
    const vertex_handle_t panel = fx.node(L"Panel");
    fx.input(fx.pad(panel, plant::code_input_e, 16), 7, L"1230");
    net::tarn_programming_data_t job;
    (*access_codes_tarn)({nullptr, fx.graph(), panel, nullptr, &job});
    EXPECT_EQ(words_text(job), "(71, 0x123a)");
    net::prog_pool_t pool;
    (*access_codes)({nullptr, fx.graph(), panel, &pool, nullptr});
    EXPECT_EQ(pool.values_.size(), 1u);
}

TEST(modular_tarn_io, keypad_values_and_numbered_relays)
{
    struct row {
        const wchar_t* code;
        std::uint16_t value;
    };
    for (const row& r : {row{L"0000", 0xAAAA}, row{L"1230", 0x123A}, row{L"12a4", 0x12A4}, row{L"12G4", 0x0012},
                         row{L"", 0}})
        EXPECT_EQ(net::tarn_keypad_value(r.code), r.value) << to_utf8(r.code);
    EXPECT_EQ(net::tarn_relay_value(17, 3), 0x231);
    EXPECT_EQ(net::tarn_relay_value(17, 1), 0x211);
    EXPECT_EQ(net::tarn_relay_value(15, 31), 0x1FF);
}

TEST(modular_tarn_io, the_walk_writes_relays_rules_and_linked_inputs_and_skips_keypad_modules)
{
    io_plant_t fx;
    const vertex_handle_t panel = fx.node(L"Panel");
    // A numbered relay (68), then its events: an aux rule from a source at 0x000123 (69, 70),
    // one from a source outside category 0 (nothing), an intercom rule (69 only), an input
    // event linked to a keypad input (71) and to badges of 8, 10 and 12 digits (82 ..., 83).
    const vertex_handle_t relay_pad = fx.pad(panel, plant::relay_gresk2_e, 32);
    auto relay = boost::make_shared<plant::node_relay2_t>(L"Aux", nullptr, 17);
    relay->time_ = 3;
    const vertex_handle_t relay_v = fx.graph().add_vertex(relay);
    fx.attach(relay_pad, relay_v);
    const vertex_handle_t events = fx.pad(relay_v, plant::plimevent_e, 50);

    const auto source = [&](std::uint32_t address) {
        auto node = boost::make_shared<plant::node_addressable_t>(L"Source", nullptr);
        node->set_address(address);
        return fx.graph().add_vertex(node);
    };
    const auto event = [&](boost::shared_ptr<plant::node_relay_event_t> node) {
        const vertex_handle_t v = fx.graph().add_vertex(node);
        fx.attach(events, v);
        return fx.pad(v, plant::plimevent_target_e);
    };
    fx.attach(event(boost::make_shared<plant::node_relay_event_aux_t>(L"E", nullptr, 48)), source(0x000123));
    fx.attach(event(boost::make_shared<plant::node_relay_event_aux_t>(L"E", nullptr, 5)), source(0xD00001));
    event(boost::make_shared<plant::node_relay_event_intercom_t>(L"E", nullptr, 20));
    const vertex_handle_t inputs_owner = fx.node(L"Inputs");
    const vertex_handle_t inputs_pad = fx.pad(inputs_owner, plant::numbered_e, 8);
    const auto linked = [&](std::uint32_t number, const std::wstring& code, bool badge) {
        const vertex_handle_t target = event(boost::make_shared<plant::node_relay_event_input_t>(L"E", nullptr, 34));
        fx.attach(target, fx.input(inputs_pad, number, code, badge));
    };
    linked(1, L"1020", false);
    linked(2, L"12345678", true);
    linked(3, L"123456789A", true);
    linked(4, L"0102030405060708", true);
    linked(5, L"0102030405", true);

    // A keypad input on the panel (71 in the full walk only), a badge input beside it (never:
    // no word is made from its cipher text), and one below a keypad module (never).
    const vertex_handle_t panel_codes = fx.pad(panel, plant::code_input_e, 16);
    fx.input(panel_codes, 9, L"55");
    fx.input(panel_codes, 11, L"0A0B0C0D", true);
    const vertex_handle_t keypad = fx.create(L"plate-mod-kb", L"K");
    fx.attach(fx.pad(panel, plant::module_kb_e), keypad);
    fx.input(fx.graph().find_pad(keypad, plant::code_input_e) ? fx.graph().find_pad(keypad, plant::code_input_e)
                                                             : fx.pad(keypad, plant::code_input_e, 16),
             10, L"77");

    const std::string io = "(68, 0x0231) (69, 0x0f01) (70, 0x0123) (69, 0x0302) (71, 0x1a2a)"
                           " (82, 0x1234) (83, 0x5678)"
                           " (82, 0x1234) (82, 0x5678) (83, 0x9a00)"
                           " (82, 0x0203) (82, 0x0405) (82, 0x0607) (83, 0x0800)"
                           " (82, 0x0102) (82, 0x0304) (83, 0x0500)";
    EXPECT_EQ(fx.words_of(panel), io + " (71, 0x0055)");
    EXPECT_EQ(fx.words_of(panel, false), io);
}

TEST(modular_tarn_io, a_rule_over_a_block_of_addresses_carries_the_block_exponent)
{
    io_plant_t fx;
    const auto previous = plant::set_gresk_rule_builder(
        [](const plant::plant_t&, vertex_handle_t, std::uint32_t code, plant::aux_entry_list_t& list) {
            list.push_back({static_cast<std::uint8_t>(code), 0x000200, 0xFFFFFF00u}); // 256 addresses
            list.push_back({static_cast<std::uint8_t>(code), 0x000300, 0xFFFF8000u}); // no bit in 0-14
        });
    const vertex_handle_t relay = fx.graph().add_vertex(boost::make_shared<plant::node_relay2_t>(L"R", nullptr, 2));
    fx.attach(fx.pad(fx.node(L"Panel"), plant::relay_gresk2_e, 4), relay);
    const vertex_handle_t event = fx.graph().add_vertex(boost::make_shared<plant::node_relay_event_aux_t>(L"E", nullptr, 5));
    fx.attach(fx.pad(relay, plant::plimevent_e, 10), event);
    EXPECT_EQ(fx.words_of(relay), "(68, 0x0012) (69, 0x0481) (70, 0x0200) (69, 0x04f1) (70, 0x0300)");
    plant::set_gresk_rule_builder(previous);
}

// The rule word's kind and index at the edges of the code ranges (1-15 and 48-96: kind 1,
// 17-31: kind 2 without an address word, every other code: kind 0).
TEST(modular_tarn_io, rule_kinds_change_at_the_edges_of_the_code_ranges)
{
    const auto previous = plant::set_gresk_rule_builder(
        [](const plant::plant_t&, vertex_handle_t, std::uint32_t code, plant::aux_entry_list_t& list) {
            list.push_back({static_cast<std::uint8_t>(code), 0x000200, 0xFFFFFFFFu});
        });
    const struct {
        std::uint32_t code;
        const char* rule;
    } rows[] = {
        {1, "(69, 0x0001) (70, 0x0200)"},  {15, "(69, 0x0e01) (70, 0x0200)"}, {16, "(69, 0x0000) (70, 0x0200)"},
        {17, "(69, 0x0002)"},               {31, "(69, 0x0e02)"},              {32, "(69, 0x0000) (70, 0x0200)"},
        {47, "(69, 0x0000) (70, 0x0200)"}, {48, "(69, 0x0f01) (70, 0x0200)"}, {96, "(69, 0x3f01) (70, 0x0200)"},
        {97, "(69, 0x0000) (70, 0x0200)"},
    };
    for (const auto& row : rows) {
        io_plant_t fx;
        const vertex_handle_t relay = fx.graph().add_vertex(boost::make_shared<plant::node_relay2_t>(L"R", nullptr, 2));
        fx.attach(fx.pad(fx.node(L"Panel"), plant::relay_gresk2_e, 4), relay);
        const vertex_handle_t event =
            fx.graph().add_vertex(boost::make_shared<plant::node_relay_event_aux_t>(L"E", nullptr, row.code));
        fx.attach(fx.pad(relay, plant::plimevent_e, 10), event);
        EXPECT_EQ(fx.words_of(relay), std::string("(68, 0x0012) ") + row.rule) << row.code;
    }
    plant::set_gresk_rule_builder(previous);
}

// ---- modular Tarn panels ------------------------------------------------------------------

struct tarn_panel_plant_t {
    explicit tarn_panel_plant_t(const wchar_t* key, bool plant_tarn = false)
        : fx(), document(plant_tarn ? L"Plant Tarn" : L"Single plate Tarn plant", plant_tarn)
    {
        panel_vertex = create(key, L"Door");
        // The type's code and 000102.
        const std::wstring k = key;
        const std::wstring code = k == L"plate-modra-a" ? L"CC" : k == L"plate-modra-av" ? L"CB"
                                : k == L"plate-modra-lite" ? L"CD" : k == L"plate-pavroa" ? L"D0" : L"D1";
        node().set_identifier(code + L"000102");
        node().set_address(0x000105);
    }
    vertex_handle_t create(const std::wstring& key, const std::wstring& name)
    {
        doc::node_init_t init;
        init.name = name;
        const vertex_handle_t v = doc::registered_device_type(key).create_node(document, init);
        document.end_transaction(document, true, false);
        return v;
    }
    plant::node_plate_t& node() { return dynamic_cast<plant::node_plate_t&>(document.plant_.data(panel_vertex)); }
    // Runs the panel's program; the warning's text, or "" when it returned true.
    std::string run(tarn_panel_helper_t& helper)
    {
        try {
            EXPECT_TRUE(node().program(helper, panel_vertex));
            return "";
        } catch (const net::programming_warning_t& warning) {
            return to_utf8(warning.message());
        }
    }

    plant_builder_t fx; // installs the types
    tarn_document_t document;
    vertex_handle_t panel_vertex = nullptr;
};

const std::string unplug = "Unplug the USB cable, or wait one minute for plate recovery.";

std::vector<std::string> opening(const char* code = "cc") { return {"ff 00 00 05 00", std::string("fe ") + code + " 00 01 02"}; }

std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(modular_tarn_panel, a_new_modra_panel_sends_its_settings_keys_relay_word_and_ends_with_the_warning)
{
    tarn_panel_plant_t p(L"plate-modra-a");
    tarn_panel_helper_t helper(&p.document);
    EXPECT_EQ(p.run(helper), unplug);
    EXPECT_EQ(helper.wire(), concat(opening(), {"ff 01 05 7f 05", "ff 00 02 7f 08", "ff c0 00 7f 2d", "ff 00 3f 7f 42",
                                                "ff 00 05 7f 4e", "ff 00 00 7f 4f", "ff 0f 3c 7f 09", "ff 00 00 7e 7f",
                                                "ff 00 00 7e 67", "job", "(68, 0x0211)", "(10, 0x0000)",
                                                "ff 00 00 05 00"}));
    // Every command is followed by the pause of 180 ms.
    std::size_t pauses = 0;
    for (const std::string& line : helper.log)
        pauses += line.ends_with(" wait 180");
    EXPECT_GE(pauses, 10u);
}

TEST(modular_tarn_panel, panel_types_and_settings_change_their_commands)
{
    {
        tarn_panel_plant_t p(L"plate-modra-av", true);
        tarn_panel_helper_t helper(&p.document);
        EXPECT_EQ(p.run(helper), "") << "a plant offering the Tarn block: no warning";
        EXPECT_EQ(helper.wire().at(4), "ff 40 00 7f 2d");
    }
    {
        tarn_panel_plant_t p(L"plate-modra-a");
        auto& panel = dynamic_cast<plant::node_modular_tarn_t&>(p.node());
        panel.tunes_ = 0x3F;
        panel.intercom_enabled_ = true;
        panel.door_status_ = 4;
        tarn_panel_helper_t helper(&p.document);
        p.run(helper);
        const auto wire = helper.wire();
        EXPECT_EQ(wire.at(5), "ff 00 00 7f 42");
        EXPECT_EQ(wire.at(7), "ff 01 03 7f 4f");
        EXPECT_NE(std::find(wire.begin(), wire.end(), "(10, 0x0008)"), wire.end());
    }
}

TEST(modular_tarn_panel, code_79_splits_by_panel_type)
{
    EXPECT_EQ(plant::tarn_io_use_value(L"plate-pavroa", 6, 2), 0x0224);
    EXPECT_EQ(plant::tarn_io_use_value(L"plate-modra-a", 4, 0), 0x0103);
    EXPECT_EQ(plant::tarn_io_use_value(L"plate-modra-lite", 4, 0), 0x0103);
    EXPECT_EQ(plant::tarn_io_use_value(L"plate-modra-a", 6, 0), 0x0204) << "above 4 the split is at 4";
    EXPECT_EQ(plant::tarn_io_use_value(L"plate-pavrov", 4, 6), 0x2044);
}

TEST(modular_tarn_panel, a_pavro_panel_sends_its_keys_unpadded)
{
    tarn_panel_plant_t p(L"plate-pavroa");
    tarn_panel_helper_t helper(&p.document);
    EXPECT_EQ(p.run(helper), unplug);
    const auto wire = helper.wire();
    // The built-in keyboard's four keys without targets: one run of 4 empty entries.
    EXPECT_EQ(std::count_if(wire.begin(), wire.end(), [](const std::string& s) { return s.find(" 7e ") != std::string::npos; }),
              1);
    EXPECT_NE(std::find(wire.begin(), wire.end(), "ff 00 00 7e 44"), wire.end());
}

TEST(modular_tarn_panel, an_identifier_the_type_refuses_fails_before_anything_is_sent)
{
    for (const wchar_t* identifier : {L"12G4", L"", L"CB123456"}) {
        tarn_panel_plant_t p(L"plate-modra-a");
        p.node().set_identifier(identifier);
        tarn_panel_helper_t helper(&p.document);
        try {
            p.node().program(helper, p.panel_vertex);
            ADD_FAILURE() << "no failure for " << to_utf8(identifier);
        } catch (const net::programming_warning_t&) {
            ADD_FAILURE() << "a warning is no failure";
        } catch (const std::exception& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with("The inserted identifier is not valid for the device\n"))
                << error.what();
        }
        EXPECT_TRUE(helper.sent.empty()) << to_utf8(identifier);
    }
}

TEST(modular_tarn_panel, another_device_answering_the_selection_or_none_fails_it)
{
    {
        tarn_panel_plant_t p(L"plate-modra-a");
        tarn_panel_helper_t helper(&p.document);
        helper.answer_as = 0xCC000103;
        EXPECT_THROW(p.node().program(helper, p.panel_vertex), std::runtime_error);
        EXPECT_EQ(helper.wire(), opening()) << "nothing after the selection";
    }
    {
        tarn_panel_plant_t p(L"plate-modra-lite");
        tarn_panel_helper_t helper(&p.document);
        helper.answers = false;
        EXPECT_THROW(p.node().program(helper, p.panel_vertex), net::timeout_exception_t);
    }
}

TEST(modular_tarn_panel, a_new_lite_panel_sends_no_job_and_no_warning)
{
    tarn_panel_plant_t p(L"plate-modra-lite");
    dynamic_cast<plant::node_modular_audio_lite_tarn_t&>(p.node()).door_status_ = 4;
    tarn_panel_helper_t helper(&p.document);
    EXPECT_EQ(p.run(helper), "");
    EXPECT_EQ(helper.wire(), concat(opening("cd"), {"ff 01 05 7f 05", "ff 00 02 7f 08", "ff 00 3f 7f 42", "ff 01 03 7f 4f",
                                                "ff 0f 3c 7f 09", "ff 00 00 7e 7f", "ff 00 00 7e 67",
                                                "ff 00 00 05 00"}));
}

TEST(modular_tarn_panel, a_lite_panel_sends_its_keypad_inputs_in_a_job)
{
    tarn_panel_plant_t p(L"plate-modra-lite");
    auto& graph = p.document.plant_;
    auto input = boost::make_shared<plant::node_input_code_t>(L"K", nullptr);
    input->code_ = L"1230";
    const vertex_handle_t pad = plant::add_own_pad(graph, p.panel_vertex, boost::make_shared<plant::pad_t>(plant::code_input_e, 16));
    graph.add_edge(pad, graph.add_vertex(input), 0, plant::attach_color_e);
    tarn_panel_helper_t helper(&p.document);
    EXPECT_EQ(p.run(helper), "");
    const auto wire = helper.wire();
    EXPECT_EQ(std::vector<std::string>(wire.end() - 3, wire.end()),
              (std::vector<std::string>{"job", "(71, 0x123a)", "ff 00 00 05 00"}));
}

TEST(modular_tarn_panel, a_refused_job_ends_without_the_stop)
{
    tarn_panel_plant_t p(L"plate-modra-a");
    struct refusing_t : tarn_panel_helper_t {
        using tarn_panel_helper_t::tarn_panel_helper_t;
        void send(const net::packet_t& packet) override
        {
            fake_helper_t::send(packet);
            const bytes_t& b = sent.back();
            if (b.size() == 5 && b[0] == 0xFE)
                push_reply({0xFF, b[3], b[4], 0x05, 0x00});
            else if (b.size() == 5 && b[0] == 0xFF && b[3] == 0x7F && b[4] == 0x18)
                push_reply({0xFF, 0x00, 0x00, 0x7F, 0x19});
        }
    } helper(&p.document);
    EXPECT_THROW(p.node().program(helper, p.panel_vertex), std::exception);
    // The transfer's own stop after "Too many errors" is the last send; the panel adds none.
    ASSERT_FALSE(helper.sent.empty());
    std::size_t stops = 0;
    for (const bytes_t& b : helper.sent)
        stops += test::hex_of(b) == "ff 00 00 05 00";
    EXPECT_EQ(stops, 2u) << "the opening's and the transfer's";
}

TEST(modular_tarn_panel, numeric_short_codes_as_the_job_takes_them)
{
    struct row {
        const wchar_t* code;
        const char* words;
    };
    for (const row& r : {row{L"1020", "(11, 0x0105) (12, 0x0000) (13, 0x1a2a)"},
                         row{L"10000000", "(11, 0x0105) (12, 0x1aaa) (13, 0xaaaa)"}, row{L"12a4", ""}, row{L"", ""},
                         row{L"123456789", ""}}) {
        net::tarn_programming_data_t job;
        job.add_numeric_short_code(0x0105, r.code);
        EXPECT_EQ(words_text(job), r.words) << to_utf8(r.code);
    }
}

// "Door" with a display module, a keyboard module and users "Flat 10" and "Flat 2" (codes
// 1020 and 1030, or both 1020 for a clash), in a plant with codes of 4 digits.
struct tarn_panel_with_modules_t : tarn_panel_plant_t {
    explicit tarn_panel_with_modules_t(bool clash) : tarn_panel_plant_t(L"plate-modra-a")
    {
        auto& graph = document.plant_;
        auto root = boost::shared_ptr<plant::node_root_t>(plant::new_root_node(L"Plant"));
        root->size_ = 4;
        const vertex_handle_t root_vertex = graph.add_vertex(root);
        plant::add_own_pad(graph, root_vertex, boost::make_shared<plant::pad_t>(plant::tarnplant_e, 1));
        graph.add_edge(plant::add_own_pad(graph, root_vertex, boost::make_shared<plant::pad_t>(plant::tarnplate_e, 8)),
                       panel_vertex, 0, plant::attach_color_e);
        graph.add_edge(graph.find_pad(panel_vertex, plant::module_dy_e), create(L"plate-mod-dy", L"Display"), 0,
                       plant::attach_color_e);
        graph.add_edge(graph.find_pad(panel_vertex, plant::module_kb_e), create(L"plate-mod-kb", L"Keypad"), 0,
                       plant::attach_color_e);
        std::uint32_t address = 0x000110;
        for (const wchar_t* name : {L"Flat 10", L"Flat 2"}) {
            auto user = boost::make_shared<plant::node_user_marlo_t>(name, nullptr);
            user->set_address(address++);
            user->call_code_ = clash || address == 0x000111 ? L"1020" : L"1030";
            graph.add_edge(graph.find_pad(panel_vertex, plant::user_group_e), graph.add_vertex(user), 0,
                           plant::attach_color_e);
        }
    }
};

TEST(modular_tarn_panel, modules_give_word_75_once_each_and_the_short_codes_once_in_name_order)
{
    tarn_panel_with_modules_t p(false);
    tarn_panel_helper_t helper(&p.document);
    EXPECT_EQ(p.run(helper), unplug);
    const auto wire = helper.wire();
    EXPECT_EQ(std::count(wire.begin(), wire.end(), "(75, 0x0009)"), 1);
    // The numeric short codes close the job before the intercom word: "Flat 2" (0x111, 1030)
    // before "Flat 10" (0x110, 1020), as the bus takes them: a high half equal to its register
    // is left out, and a low half followed by the next address goes as code 15 (the address
    // register counts up).
    const auto intercom = std::find(wire.begin(), wire.end(), "(10, 0x0000)");
    ASSERT_GE(intercom - wire.begin(), 4);
    EXPECT_EQ(std::vector<std::string>(intercom - 4, intercom),
              (std::vector<std::string>{"(11, 0x0111)", "(15, 0x1a3a)", "(11, 0x0110)", "(13, 0x1a2a)"}))
        << ::testing::PrintToString(helper.wire());
}

TEST(modular_tarn_panel, a_display_message_goes_in_a_job_of_its_own_before_the_panels)
{
    tarn_panel_plant_t p(L"plate-modra-a");
    auto& graph = p.document.plant_;
    const vertex_handle_t display = p.create(L"plate-mod-dy", L"Display");
    dynamic_cast<plant::node_modular_display_t&>(graph.data(display)).message_ = L"AB";
    graph.add_edge(graph.find_pad(p.panel_vertex, plant::module_dy_e), display, 0, plant::attach_color_e);
    tarn_panel_helper_t helper(&p.document);
    EXPECT_EQ(p.run(helper), unplug);
    const auto wire = helper.wire();
    const auto runs_end = std::find(wire.begin(), wire.end(), "ff 00 00 7e 67") + 1;
    ASSERT_LE(runs_end + 9, wire.end());
    EXPECT_EQ(std::vector<std::string>(runs_end, runs_end + 9),
              (std::vector<std::string>{"job", "(76, 0x0100)", "(77, 0x4142)", "(77, 0x2000)", "job", "(68, 0x0211)",
                                        "(75, 0x0009)", "(85, 0x0005)", "(86, 0x0401)"}))
        << ::testing::PrintToString(wire);
}

TEST(modular_tarn_panel, a_short_code_clash_is_logged_sent_anyway_and_ends_the_run_as_a_warning)
{
    tarn_panel_with_modules_t p(true);
    tarn_panel_helper_t helper(&p.document);
    const std::string clash =
        "Cannot use short codes on Keypad - (), because there are duplicates (Flat 10 and Flat 2 have both 1020 as "
        "short code)";
    EXPECT_EQ(p.run(helper), clash + "\n" + unplug);
    // The display module's own check names the panel; the panel's names its keyboard module.
    ASSERT_EQ(helper.lines.size(), 2u);
    EXPECT_EQ(to_utf8(helper.lines.back()), clash);
    EXPECT_EQ(helper.wire().back(), "ff 00 00 05 00") << "the warning comes after the stop";
}

// ---- CAN module ---------------------------------------------------------------------------

TEST(modular_can, the_pool_starts_with_the_list_header_and_carries_access_codes_and_card_settings)
{
    plant_builder_t fx;
    const vertex_handle_t module = fx.create(L"plate-na-can", L"C");
    auto& node = dynamic_cast<plant::node_modular_can_t&>(fx.graph().data(module));
    vertex_handle_t codes = nullptr;
    for (vertex_handle_t child : plant::get_child_nodes(fx.graph(), module, plant::tree_categories()))
        if (vertex_handle_t pad = fx.graph().find_pad(child, plant::code_input_e))
            codes = pad;
    ASSERT_TRUE(codes) << to_utf8(dump_owned(fx.graph(), module));
    auto input = boost::make_shared<plant::node_input_code_t>(L"K", nullptr);
    input->input_ = 7;
    input->code_ = L"1234";
    const vertex_handle_t iv = fx.graph().add_vertex(input);
    fx.attach(codes, iv);

    node.set_address(0x000123);
    const auto pool_of = [&] {
        test::fake_helper_t helper(&fx.document);
        net::prog_pool_t pool;
        plant::make_modular_can_pool(node, helper, module, pool);
        return pool_text(pool);
    };
    auto values = pool_of();
    ASSERT_GE(values.size(), 4u);
    EXPECT_EQ(values[0], "16420:");
    EXPECT_EQ(values[1], "72:00 23 01 00 00 00 00 00") << "hanging nowhere: its own address";
    EXPECT_EQ(values[2], "80:05");
    EXPECT_NE(std::find(values.begin(), values.end(), "36:05 07 00 00 00 52 31 32 33 34 00"), values.end());
    EXPECT_TRUE(values.back().starts_with("90:")) << "unpacked card settings last: " << values.back();

    // On a panel's pad 59: the panel's address.
    const vertex_handle_t panel = fx.create(L"plate-modzefra-a", L"Z");
    dynamic_cast<plant::node_physical_t&>(fx.graph().data(panel)).set_address(0x000456);
    const vertex_handle_t pad59 = fx.graph().find_pad(panel, plant::plate_jw16e_e);
    ASSERT_TRUE(pad59);
    fx.attach(pad59, module);
    values = pool_of();
    EXPECT_EQ(values.at(1), "72:00 56 04 00 00 00 00 00");
}

} // namespace
