// The programming of the Tarn panels against a scripted device: the parameter commands and
// their pauses, the call-key table, the words of the job (user entries, Fastel and
// translation words, access codes) and the closing command.
#include "panel_catalogue/tarn_programming.hpp"

#include "common/core/plant_fixture.hpp"
#include "common/panel_catalogue/keypad_fixture.hpp"
#include "core/categories.hpp"
#include "core/document.hpp"
#include "core/root_node.hpp"
#include "devtypes/user_nodes.hpp"
#include "panel_catalogue/pool_contributors.hpp"
#include "support/restore.hpp"
#include "panels/panel_modules.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "panels/translation_node.hpp"
#include "programming/fake_helper.hpp"
#include "programming/tarn_transfer.hpp"
#include "support/keyed_type.hpp"

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <any>
#include <functional>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using test::bytes_t;

constexpr wchar_t tarn_prog_key[] = L"plate_tarn_a";
constexpr wchar_t tarn_prog_corvane_key[] = L"corvane-2";

class tarn_prog_document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    const doc::device_type_ref_t* get_device_types() const override { return nullptr; }
};

// A panel that answers its selection and takes every chunk of a job.
class tarn_prog_helper_t : public test::fake_helper_t {
public:
    using fake_helper_t::fake_helper_t;
    void send(const net::packet_t& packet) override
    {
        fake_helper_t::send(packet);
        const bytes_t& bytes = sent.back();
        if (bytes.size() == 5 && bytes[0] == 0xFE && answers)
            push_reply({0xFF, bytes[3], bytes[4], 0x05, 0x00});
        else if (bytes.size() == 5 && bytes[0] == 0xFF && bytes[3] == 0x7F && bytes[4] == 24)
            push_reply({0xFF, 0x00, 0x01, 0x7F, 0x19});
    }
    bool answers = true;

    // The sends in hex, without the selection's stop and the job's packets.
    std::vector<std::string> commands() const
    {
        std::vector<std::string> out;
        for (const auto& line : log)
            if (line.find(" send ") != std::string::npos)
                out.push_back(line.substr(line.find(" send ") + 6));
        return out;
    }
};

// A block that offers ring and call times (settings 7 and 8).
class tarn_prog_block_t : public plant::node_named_t {
public:
    tarn_prog_block_t(std::int32_t ring, std::int32_t call) : node_named_t(L"Block", nullptr), ring_(ring), call_(call) {}
    plant::vertex_data_t* clone() const override { return new tarn_prog_block_t(*this); }
    void get_attribute(std::any& value, int attribute, const doc::document_t*) const override
    {
        if (attribute == 7)
            value = ring_;
        else if (attribute == 8)
            value = call_;
    }
    std::int32_t ring_, call_;
};

std::string tarn_prog_words(const std::vector<net::tarn_parameter_t>& words)
{
    std::string out;
    char buffer[32];
    for (const auto& w : words) {
        std::snprintf(buffer, sizeof buffer, "%s(%04x,%u)", out.empty() ? "" : " ", w.value, w.code);
        out += buffer;
        if (w.subaddr != 127)
            out += "@" + std::to_string(w.subaddr);
    }
    return out;
}

// "plate_tarn_a" "Door" c1a0b2c3 at 0x000105 under the plant's root (short codes of 8
// digits: none), or under a block when asked.
struct tarn_prog_plant_t {
    tarn_prog_plant_t()
    {
        auto& plant = document.plant_;
        auto root_node = boost::shared_ptr<plant::node_root_t>(plant::new_root_node(L"Plant"));
        root = root_node.get();
        root_vertex = plant.add_vertex(root_node);
        root_pad = pad(root_vertex, plant::tarnplant_e);
        panel_vertex = make_panel(tarn_prog_key, root_pad);
    }
    test::restore_t<plant::pool_contributors_t> saved_contributors{plant::pool_contributors()};

    plant::vertex_handle_t pad(plant::vertex_handle_t owner, plant::category_t category)
    {
        auto p = document.plant_.add_vertex(boost::make_shared<plant::pad_t>(category, 64));
        document.plant_.add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    void attach(plant::vertex_handle_t child, plant::vertex_handle_t to)
    {
        document.plant_.add_edge(to, child, 0, plant::attach_color_e);
    }
    plant::vertex_handle_t make_panel(const wchar_t* key, plant::vertex_handle_t parent_pad)
    {
        return make_panel_of(key == tarn_prog_key ? test::keyed_type<tarn_prog_key>()
                                                  : test::keyed_type<tarn_prog_corvane_key>(),
                             parent_pad);
    }
    plant::vertex_handle_t make_panel_of(doc::device_type_info_t* type, plant::vertex_handle_t parent_pad)
    {
        auto node = boost::make_shared<plant::node_plate_tarn_t>(L"Door", type, L"c1a0b2c3");
        node->set_address(0x000105);
        panel = node.get();
        const auto v = document.plant_.add_vertex(node);
        attach(v, parent_pad);
        users_pad = pad(v, plant::user_group_e);
        visible_pad = pad(v, plant::user_visible_e);
        return v;
    }
    plant::vertex_handle_t user(const std::wstring& name, std::uint32_t address, const std::wstring& code)
    {
        auto node = boost::make_shared<plant::node_user_marlo_t>(name, nullptr);
        node->set_address(address);
        node->call_code_ = code;
        const auto v = document.plant_.add_vertex(node);
        attach(v, users_pad);
        attach(v, visible_pad);
        return v;
    }
    plant::vertex_handle_t module(boost::shared_ptr<plant::vertex_data_t> data, plant::category_t category)
    {
        const auto v = document.plant_.add_vertex(data);
        attach(v, pad(panel_vertex, category));
        return v;
    }
    plant::vertex_handle_t gorra() { return module(boost::make_shared<plant::node_gorra_module_t>(L"Gorra", nullptr), plant::module_gorra_e); }
    plant::vertex_handle_t fastel(const std::wstring& message)
    {
        auto node = boost::make_shared<plant::node_fastel_module_t>(L"Fastel", nullptr);
        node->message_ = message;
        return module(node, plant::module_combo_e);
    }

    std::string words()
    {
        tarn_prog_helper_t helper(&document);
        net::tarn_programming_data_t job;
        plant::add_tarn_panel_words(helper, panel_vertex, *panel, job);
        lines = helper.lines;
        return tarn_prog_words(job.words);
    }

    tarn_prog_document_t document;
    plant::node_root_t* root = nullptr;
    plant::node_plate_tarn_t* panel = nullptr;
    plant::vertex_handle_t root_vertex = nullptr, root_pad = nullptr, panel_vertex = nullptr, users_pad = nullptr,
                           visible_pad = nullptr;
    std::vector<std::wstring> lines;
};

struct tarn_panel_programming : ::testing::Test, tarn_prog_plant_t {};

const std::vector<std::string> default_commands{
    "ff 01 05 7f 05", "ff 0f 3c 7f 09", "ff 00 02 7f 08", "ff 40 00 7f 2d", "ff ff ff 7f 42",
    "ff 00 00 7e 7f", "ff 00 00 7e 65", "ff 00 00 05 00"};

TEST_F(tarn_panel_programming, a_default_panel_is_selected_then_takes_its_commands_180_ms_apart)
{
    for (int pass = 0; pass < 2; ++pass) {
        tarn_prog_helper_t helper(&document);
        ASSERT_TRUE(panel->program(helper, panel_vertex));
        std::vector<std::string> expected{"0 send ff 00 00 05 00", "0 send fe c1 a0 b2 c3", "0 reply 5000 got",
                                          "0 wait 1000"};
        std::uint64_t now = 1000;
        for (const auto& command : default_commands) {
            expected.push_back(std::to_string(now) + " send " + command);
            expected.push_back(std::to_string(now) + " wait 180");
            now += 180;
        }
        EXPECT_EQ(helper.log, expected) << "no job: nothing to send";
    }
}

TEST_F(tarn_panel_programming, commands_follow_the_settings)
{
    struct case_t {
        const char* name;
        std::function<void(tarn_prog_plant_t&)> change;
        std::vector<std::string> commands; // 5, 9, 8, 45 (when sent), 66
    };
    const case_t cases[] = {
        {"tones", [](auto& t) { t.panel->tunes_enabled_ = 1; },
         {"ff 01 05 7f 05", "ff 0f 3c 7f 09", "ff 00 02 7f 08", "ff 40 00 7f 2d", "ff ff fe 7f 42"}},
        {"alarm, closed contact, on-screen display",
         [](auto& t) {
             t.panel->alarm_time_ = 30;
             t.panel->alarm_type_ = 0;
             t.panel->osd_enabled_ = 1;
             t.panel->door_open_time_ = 300;
         },
         {"ff 01 05 7f 05", "ff 0f 3c 7f 09", "ff 01 2c 7f 08", "ff 80 1e 7f 2d", "ff ff ff 7f 42"}},
        // Times above 255 s go as 255, not cut to their low byte (300 would read 44).
        {"own times", [](auto& t) {
             t.panel->ring_time_ = 20;
             t.panel->call_time_ = 300;
         },
         {"ff 01 05 7f 05", "ff 14 ff 7f 09", "ff 00 02 7f 08", "ff 40 00 7f 2d", "ff ff ff 7f 42"}},
        {"times of the block around",
         [](auto& t) {
             auto& plant = t.document.plant_;
             const auto block = plant.add_vertex(boost::make_shared<tarn_prog_block_t>(15, 300));
             t.attach(block, t.root_pad);
             t.panel_vertex = t.make_panel(tarn_prog_key, t.pad(block, plant::tarnplant_e));
         },
         {"ff 01 05 7f 05", "ff 0f ff 7f 09", "ff 00 02 7f 08", "ff 40 00 7f 2d", "ff ff ff 7f 42"}},
        {"corvane: no alarm command", [](auto& t) { t.panel_vertex = t.make_panel(tarn_prog_corvane_key, t.root_pad); },
         {"ff 01 05 7f 05", "ff 0f 3c 7f 09", "ff 00 02 7f 08", "ff ff ff 7f 42"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        tarn_prog_plant_t t;
        c.change(t);
        const auto commands = plant::tarn_panel_commands(t.document.plant_, &t.document, t.panel_vertex, *t.panel);
        std::vector<std::string> got;
        for (const auto& command : commands) {
            char text[32];
            std::snprintf(text, sizeof text, "ff %02x %02x %02x %02x", command.value >> 8, command.value & 0xFF,
                          command.subaddr, command.code);
            got.push_back(text);
        }
        EXPECT_EQ(got, c.commands);
    }
}

TEST(tarn_panel_call_keys, the_keypad_cells_go_as_runs_before_the_closing_command)
{
    // "10 buttons" (wide keys) on the panel's keypad pad: users 5, 6 and 7 on its first three
    // keys give the cells 5, 5, 6, 6, 7, 7 and fourteen empty ones, then 80 more as padding.
    keypad_test::keypad_plant_t fx;
    auto node = boost::make_shared<plant::node_plate_tarn_t>(L"Door", test::keyed_type<tarn_prog_key>(), L"c1a0b2c3");
    plant::node_plate_tarn_t& panel = *node;
    const auto panel_vertex = fx.add(node);
    const auto keypad = fx.keypad(2, fx.pad(panel_vertex, plant::module_buttons_e, 1));
    for (std::uint32_t i = 0; i < 3; ++i)
        fx.user(L"Flat " + std::to_wstring(i), 5 + i, fx.key(keypad, 2 * i));

    tarn_prog_helper_t helper(&fx.document);
    ASSERT_TRUE(plant::program_tarn_panel(panel, helper, panel_vertex));
    const auto sent = helper.commands();
    const auto first = std::find(sent.begin(), sent.end(), "ff 00 05 7e 83");
    ASSERT_NE(first, sent.end());
    EXPECT_EQ(std::vector<std::string>(first, sent.end()),
              (std::vector<std::string>{"ff 00 05 7e 83", "ff 00 00 7e 7f", "ff 00 00 7e 5f", "ff 00 00 05 00"}));
}

TEST_F(tarn_panel_programming, user_entries_go_as_numbers_with_names_only_beside_a_fastel_module)
{
    user(L"Flat 1", 0x000105, L"102");
    EXPECT_EQ(words(), "") << "without a Gorra or keypad module no entries";

    gorra();
    EXPECT_EQ(words(), "(0105,11) (0000,12) (01a2,13)") << "flag bit 1 cleared: no name words";

    fastel(L"");
    EXPECT_EQ(words(), "(0009,75) (0105,11) (0000,12) (01a2,13) (0105,11) (466c,72) (6174,72) (2031,72)");
}

TEST_F(tarn_panel_programming, entries_are_ordered_and_repeats_dropped)
{
    gorra();
    user(L"Zed", 0x000203, L"22");
    user(L"Amy", 0x000202, L"21");
    user(L"Bob", 0x000201, L"3");
    const auto again = user(L"Bob again", 0x000201, L"3");
    (void)again;
    // By code length, then address; the second Bob (same address and code) dropped.
    EXPECT_EQ(words(), "(0201,11) (0000,12) (0003,13) (0202,11) (0000,12) (0021,13) (0203,11) (0000,12) (0022,13)");

    // Beside a Fastel module: by name, natural order, case ignored, and the names sent.
    fastel(L"");
    EXPECT_EQ(words(), "(0009,75) "
                       "(0202,11) (0000,12) (0021,13) (0202,11) (416d,72) (7900,72) "
                       "(0201,11) (0000,12) (0003,13) (0201,11) (426f,72) (6200,72) "
                       "(0203,11) (0000,12) (0022,13) (0203,11) (5a65,72) (6400,72)");
}

TEST_F(tarn_panel_programming, fastel_and_translation_words_come_before_the_entries)
{
    gorra();
    const auto module_vertex = fastel(L"ab\nabc");
    auto translation = boost::make_shared<plant::node_translation_t>(L"Text", nullptr);
    translation->translation_ = {L"xy"};
    const auto t = document.plant_.add_vertex(translation);
    attach(t, pad(module_vertex, plant::fastel_transl_e));
    EXPECT_EQ(words(), "(0009,75) (0200,76) (6162,77) (2000,77) (0201,76) (6162,77) (6300,77) "
                       "(0000,84) (7879,77) (2000,77)");

    // An empty line counts in the line count and the index but sends nothing; a module in
    // its own language.
    auto& module = dynamic_cast<plant::node_fastel_module_t&>(document.plant_.data(module_vertex));
    module.message_ = L"ab\n\nc";
    module.language_ = 16;
    EXPECT_EQ(words(), "(0010,75) (0300,76) (6162,77) (2000,77) (0302,76) (6300,77) (0000,84) (7879,77) (2000,77)");
}

TEST_F(tarn_panel_programming, corvane_panels_send_no_entries_but_their_access_codes)
{
    int calls = 0;
    plant::pool_contributors().add(plant::pool_contributor::access_codes_tarn, [&](const plant::pool_request_t& request) {
        ++calls;
        EXPECT_EQ(request.panel, panel_vertex);
        request.tarn_job->add_parameter(30, 0x1234);
    });
    panel_vertex = make_panel(tarn_prog_corvane_key, root_pad);
    gorra();
    user(L"Flat 1", 0x000105, L"102");
    EXPECT_EQ(words(), "(1234,30)");
    EXPECT_EQ(calls, 1);

    // The job holds words: it goes after the call-key table, before the closing command.
    tarn_prog_helper_t helper(&document);
    ASSERT_TRUE(panel->program(helper, panel_vertex));
    const auto sent = helper.commands();
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(sent[2], "ff 01 05 7f 05");
    EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), [](const std::string& c) { return c.ends_with("7f 2d"); }))
        << "no alarm command";
    const auto start = std::find(sent.begin(), sent.end(), "ff 00 08 7f 1c");
    ASSERT_NE(start, sent.end()) << "start of data";
    EXPECT_EQ(*(start - 1), "ff 00 00 7e 65") << "after the call-key table";
    EXPECT_EQ(sent.back(), "ff 00 00 05 00");
}

TEST_F(tarn_panel_programming, a_short_code_clash_is_logged_and_programming_goes_on)
{
    root->size_ = 3;
    gorra();
    user(L"Flat 1", 0x000101, L"1234");
    user(L"Flat 2", 0x000102, L"5234");
    const std::string clashing = words();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], L"Cannot use short codes on Door - (c1a0b2c3), because there are duplicates.\n"
                        L"(Flat 1 and Flat 2 have both 234 as short code)");
    EXPECT_EQ(clashing, "(0101,11) (0000,12) (1234,13) (0102,11) (0000,12) (5234,13)") << "the entries unchecked";

    // Without a clash the short forms join the entries, the shorter codes first.
    tarn_prog_plant_t other;
    other.root->size_ = 3;
    other.gorra();
    other.user(L"Flat 1", 0x000101, L"1234");
    other.user(L"Flat 2", 0x000102, L"5608");
    EXPECT_EQ(other.words(), "(0101,11) (0000,12) (0234,13) (0102,11) (0000,12) (06a8,13) "
                             "(0101,11) (0000,12) (1234,13) (0102,11) (0000,12) (56a8,13)");
    EXPECT_TRUE(other.lines.empty());
}

TEST_F(tarn_panel_programming, a_panel_that_does_not_answer_gets_nothing_but_its_selection)
{
    tarn_prog_helper_t helper(&document);
    helper.answers = false;
    try {
        panel->program(helper, panel_vertex);
        FAIL() << "no reply expected";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "No reply");
    }
    EXPECT_EQ(helper.commands(), (std::vector<std::string>{"ff 00 00 05 00", "fe c1 a0 b2 c3", "fe c1 a0 b2 c3"}));
}

} // namespace
