// "Set globally": which nodes each feature and scheme changes to which values, the
// duplicate check over the whole plant, one undo step per run, and the dialog.
#include <map>

#include <gtest/gtest.h>

#include "core/commands.hpp"
#include "gui/menus.hpp"
#include "gui/headless_factory.hpp"
#include "support/restore.hpp"
#include "tools_plant.hpp"
#include "views/set_globally.hpp"

namespace {

using namespace gui::details;
using plant::vertex_handle_t;

// A node with a SIP account, as the IP layer's receivers and monitors carry one.
class sip_node_t : public plant::node_addressable_t {
public:
    sip_node_t(std::wstring name, doc::device_type_info_t* type, std::wstring account)
        : node_addressable_t(std::move(name), type), account_(std::move(account))
    {
    }
    std::wstring format_address() const override { return account_; }
    std::wstring account_;
};

// The tools plant with SIP devices under Block B and one elsewhere, and the SIP services
// installed for the test's lifetime.
struct sip_plant_t : test::tools_plant_t {
    test::test_type_t receiver_type{L"receiver-ip", doc::system_kind_ip};
    test::test_type_t generic_type{L"generic-sip", doc::system_kind_ip};
    vertex_handle_t receiver1 = child(sip(L"Rx 1", &receiver_type, L"abcdef00001"), block_b_items);
    vertex_handle_t generic = child(sip(L"Generic", &generic_type, L""), block_b_items);
    vertex_handle_t receiver2 = child(sip(L"Rx 2", &receiver_type, L"ab"), block_b_items);
    vertex_handle_t outside = child(sip(L"Rx 3", &receiver_type, L"ab00500"), block_a_items);
    gui::sip_account_services_t previous = gui::sip_account_services();

    sip_plant_t()
    {
        gui::sip_account_services().takes_account = [this](const plant::vertex_data_t& data) {
            return dynamic_cast<const sip_node_t*>(&data) && doc::vertex_type_key(&data) == L"receiver-ip";
        };
        gui::sip_account_services().in_duplicate_check = gui::sip_account_services().takes_account;
        gui::sip_account_services().set_account = [](doc::document_t& document, vertex_handle_t vertex,
                                                     const std::wstring& account) {
            document.run_command(std::make_shared<doc::command_value_update_t<sip_node_t, std::wstring>>(
                vertex, doc::member_setter(&sip_node_t::account_), account));
        };
    }
    ~sip_plant_t() { gui::sip_account_services() = previous; }

    vertex_handle_t sip(const std::wstring& name, doc::device_type_info_t* type, const std::wstring& account)
    {
        return plant.add_vertex(boost::make_shared<sip_node_t>(name, type, account));
    }
};

// name|code or name|account of every named node.
std::map<vertex_handle_t, std::wstring> snapshot(const plant::plant_t& plant)
{
    std::map<vertex_handle_t, std::wstring> values;
    plant::for_each_vertex(plant, [&](vertex_handle_t vertex) {
        const plant::vertex_data_t& data = plant.data(vertex);
        if (auto* user = dynamic_cast<const plant::node_user_marlo_t*>(&data))
            values[vertex] = user->name_ + L"|" + user->call_code_;
        else if (auto* sip = dynamic_cast<const sip_node_t*>(&data))
            values[vertex] = sip->name_ + L"|" + sip->account_;
        else if (auto* named = dynamic_cast<const plant::node_named_t*>(&data))
            values[vertex] = named->name_;
    });
    return values;
}

const global_set_scheme_t* find_scheme(const wchar_t* feature, const wchar_t* scheme)
{
    for (const global_set_feature_t* f = global_set_features(); f->text; ++f)
        if (std::wstring(f->text) == feature)
            for (const global_set_scheme_t* s = f->schemes; s->name; ++s)
                if (std::wstring(s->name) == scheme)
                    return s;
    return nullptr;
}

struct global_case_t {
    const char* what;
    vertex_handle_t sip_plant_t::*start;
    const wchar_t* feature;
    const wchar_t* scheme;
    std::wstring texts[2];
    int code_size;
    // The changed nodes with their new values (name|code, name|account); empty with an error.
    std::vector<std::pair<vertex_handle_t sip_plant_t::*, std::wstring>> changed;
    std::wstring error{};
};

TEST(set_globally, each_scheme_changes_the_nodes_of_the_subtree_in_walk_order)
{
    using p = sip_plant_t;
    const std::wstring dup = L"Cannot complete operation: ";
    const std::vector<global_case_t> cases = {
        {"prefix names every user of the block, blocks and other nodes unchanged", &p::block_a, L"Name",
         L"Prefix, number", {L"User", L"1"}, 8,
         {{&p::porter, L"User 1|0001"}, {&p::flat12, L"User 2|0101"}, {&p::flat12_9, L"User 3|9"},
          {&p::flat12_10, L"User 4|10"}, {&p::zoe, L"User 5|0103"}, {&p::smiley, L"User 6|0104"},
          {&p::wide_a, L"User 7|0105"}, {&p::no_code, L"User 8|"}}},
        {"block names restart in every block", &p::site, L"Name", L"Block, number", {L"3", L""}, 8,
         {{&p::porter, L"Block A 3|0001"}, {&p::flat12, L"Block A 4|0101"}, {&p::flat12_9, L"Block A 5|9"},
          {&p::flat12_10, L"Block A 6|10"}, {&p::zoe, L"Block A 7|0103"}, {&p::smiley, L"Block A 8|0104"},
          {&p::wide_a, L"Block A 9|0105"}, {&p::no_code, L"Block A 10|"}, {&p::flat1, L"Block B 3|0201"}}},
        {"a walk started on a block names its users after it", &p::block_b, L"Name", L"Block, number", {L"1", L""},
         8, {{&p::flat1, L"Block B 1|0201"}}},
        {"users before any block take the name of the node the walk starts on", &p::stair, L"Name",
         L"Block, number", {L"5", L""}, 8,
         {{&p::flat12, L"Stair 2 5|0101"}, {&p::flat12_9, L"Stair 2 6|9"}, {&p::flat12_10, L"Stair 2 7|10"},
          {&p::zoe, L"Stair 2 8|0103"}, {&p::smiley, L"Stair 2 9|0104"}, {&p::wide_a, L"Stair 2 10|0105"},
          {&p::no_code, L"Stair 2 11|"}}},
        {"an empty prefix becomes the root's code start", &p::block_b, L"Name", L"Prefix, number", {L"", L"1"}, 3,
         {{&p::flat1, L"001 1|0201"}}},
        {"codes grow past their width", &p::stair, L"Call code", L"Number", {L"9", L""}, 8,
         {{&p::flat12, L"Flat 12|9"}, {&p::flat12_9, L"Flat 12|10"}, {&p::flat12_10, L"Flat 12|11"},
          {&p::zoe, L"Zo\u00eb <&> \"Co\" 'x'|12"}, {&p::smiley, L"\U0001F600 Flat|13"},
          {&p::wide_a, L"\uFF21 Flat|14"}, {&p::no_code, L"No code|15"}}},
        {"leading zeros keep the width", &p::block_b, L"Call code", L"Number", {L"007", L""}, 8,
         {{&p::flat1, L"Flat 1|007"}}},
        {"an empty start with code size 4", &p::block_a, L"Call code", L"Number", {L"", L""}, 4,
         {{&p::porter, L"Porter, Main|0001"}, {&p::flat12, L"Flat 12|0002"}, {&p::flat12_9, L"Flat 12|0003"},
          {&p::flat12_10, L"Flat 12|0004"}, {&p::zoe, L"Zo\u00eb <&> \"Co\" 'x'|0005"},
          {&p::smiley, L"\U0001F600 Flat|0006"}, {&p::wide_a, L"\uFF21 Flat|0007"}, {&p::no_code, L"No code|0008"}}},
        {"an empty start with short codes disabled (size 8) counts from 0", &p::block_b, L"Call code", L"Number",
         {L"", L""}, 8, {{&p::flat1, L"Flat 1|0"}}},
        {"block/user codes: the first block gets start + 1", &p::site, L"Call code", L"Block/User", {L"1", L"01"}, 8,
         {{&p::porter, L"Porter, Main|201"}, {&p::flat12, L"Flat 12|202"}, {&p::flat12_9, L"Flat 12|203"},
          {&p::flat12_10, L"Flat 12|204"}, {&p::zoe, L"Zo\u00eb <&> \"Co\" 'x'|205"},
          {&p::smiley, L"\U0001F600 Flat|206"}, {&p::wide_a, L"\uFF21 Flat|207"}, {&p::no_code, L"No code|208"},
          {&p::flat1, L"Flat 1|301"}}},
        {"an empty user code start with code size 2", &p::block_b, L"Call code", L"Block/User", {L"7", L""}, 2,
         {{&p::flat1, L"Flat 1|801"}}},
        {"SIP numbers wrap at 100000 and keep 6 characters of the account", &p::block_b, L"SIP Username",
         L"Number", {L"99999", L""}, 8,
         {{&p::receiver1, L"Rx 1|abcdef99999"}, {&p::receiver2, L"Rx 2|ab00000"}}},
        {"a code equal to one outside the sub-tree", &p::stair, L"Call code", L"Number", {L"0200", L""}, 8, {},
         dup + L"Flat 12 and Flat 1 have same call code"},
        {"codes equal but for leading zeros", &p::block_b, L"Call code", L"Number", {L"101", L""}, 8, {},
         dup + L"Flat 12 and Flat 1 have same call code"},
        {"block/user codes are compared without leading zeros too", &p::block_b, L"Call code", L"Block/User",
         {L"0", L"01"}, 8, {}, dup + L"Flat 12 and Flat 1 have same call code"},
        {"a SIP user name already used outside", &p::block_b, L"SIP Username", L"Number", {L"499", L""}, 8, {},
         dup + L"Rx 2 and Rx 3 have same SIP Username"},
        {"a start that is not a number", &p::block_b, L"Call code", L"Number", {L"1a", L""}, 8, {},
         L"Invalid value specified for Starting number"},
        {"a second parameter that is not a number", &p::block_b, L"Name", L"Prefix, number", {L"Flat", L"-1"}, 8,
         {}, L"Invalid value specified for Starting number"},
        {"no scheme", &p::block_b, L"Name", L"None", {L"", L""}, 8, {}, L"No scheme specified"},
    };
    for (const global_case_t& c : cases) {
        sip_plant_t plant;
        plant.set_code_size(c.code_size);
        const auto before = snapshot(plant.plant);
        test::message_recorder_t boxes;
        const bool committed = run_global_set(plant.document, plant.*c.start, find_scheme(c.feature, c.scheme), c.texts);

        auto expected = before;
        for (const auto& [vertex, value] : c.changed)
            expected[plant.*vertex] = value;
        EXPECT_EQ(snapshot(plant.plant), expected) << c.what;
        EXPECT_EQ(committed, c.error.empty()) << c.what;
        EXPECT_FALSE(plant.document.has_open_transaction()) << c.what;
        if (c.error.empty()) {
            EXPECT_TRUE(boxes.texts.empty()) << c.what;
            EXPECT_EQ(plant.document.get_undo_list().size(), 1u) << c.what;
        } else {
            EXPECT_EQ(boxes.texts, std::vector<std::wstring>{c.error}) << c.what;
            EXPECT_TRUE(plant.document.get_undo_list().empty()) << c.what;
        }
    }
}

TEST(set_globally, one_undo_step_puts_every_value_back_and_redo_repeats_it)
{
    test::tools_plant_t p;
    const auto before = snapshot(p.plant);
    const std::wstring texts[2] = {L"1", L"01"};
    ASSERT_TRUE(run_global_set(p.document, p.site, find_scheme(L"Call code", L"Block/User"), texts));
    const auto after = snapshot(p.plant);
    ASSERT_NE(after, before);
    p.document.undo(p.document);
    EXPECT_EQ(snapshot(p.plant), before);
    EXPECT_FALSE(p.document.can_undo());
    p.document.redo(p.document);
    EXPECT_EQ(snapshot(p.plant), after);
}

TEST(set_globally, menu_entry_only_on_containers)
{
    gui::headless::environment_t env;
    std::unique_ptr<gui::widget_factory_t> frame(gui::make_frame_factory(nullptr));
    test::tools_plant_t p;
    auto users_type = test::test_type_t(L"users", doc::system_kind_independent);
    auto users = p.child(p.build.node(L"Users", &users_type), p.block_b_items);
    const std::pair<vertex_handle_t, bool> cases[] = {
        {p.block_a, true}, {p.site, true}, {users, true}, {p.flat1, false}, {p.root, false}, {p.panel, false},
        {nullptr, false}};
    for (const auto& [vertex, offered] : cases) {
                std::unique_ptr<gui::menu_item_t> menu(frame->make_menu(L""));
        gui::add_set_globally_entry(*menu, p.document, vertex);
        auto& fake = dynamic_cast<gui::headless::fake_menu_t&>(*menu);
        EXPECT_EQ(fake.labels(), offered ? std::vector<std::wstring>{L"Set globally"} : std::vector<std::wstring>{});
    }
}

TEST(set_globally, dialog_fills_schemes_and_parameters_and_applies_the_choice)
{
    gui::headless::environment_t env;
    test::tools_plant_t p;
    p.set_code_size(3);
    env.on_modal([&](gui::headless::window_t& w) {
        env.pump();  // the posted fill of the scheme combo
        auto& feature = w.combo_at(0);
        auto& scheme = w.combo_at(1);
        EXPECT_EQ(feature.entry_texts(), (std::vector<std::wstring>{L"Name", L"Call code", L"SIP Username"}));
        EXPECT_EQ(scheme.entry_texts(), (std::vector<std::wstring>{L"Block, number", L"Prefix, number"}));
        EXPECT_EQ(w.edit_at(0).text(), L"1");
        EXPECT_FALSE(w.edit_at(1).visible());
        EXPECT_TRUE(scheme.pick(L"Prefix, number"));
        EXPECT_EQ(w.edit_at(0).text(), L"User");
        EXPECT_TRUE(w.edit_at(1).visible());

        EXPECT_TRUE(feature.pick(L"Call code"));
        EXPECT_EQ(scheme.text(), L"Number");
        EXPECT_EQ(w.edit_at(0).text(), L"100");
        EXPECT_TRUE(scheme.pick(L"Block/User"));
        EXPECT_EQ(w.label_at(4).text(), L"User code start");
        EXPECT_EQ(w.edit_at(1).text(), L"001");  // code size 3
        EXPECT_TRUE(w.edit_at(0).type(L"4"));
        w.button(L"OK").click();
    });
    gui::show_set_globally_dialog(p.document, p.block_b);
    EXPECT_EQ(p.user_data(p.flat1).call_code_, L"5001");
    EXPECT_EQ(p.document.get_undo_list().size(), 1u);
    EXPECT_TRUE(env.messages().empty());

    // Cancel changes nothing.
    env.on_modal([&](gui::headless::window_t& w) {
        env.pump();
        EXPECT_TRUE(w.edit_at(0).type(L"77"));
        w.button(L"Cancel").click();
    });
    gui::show_set_globally_dialog(p.document, p.block_b);
    EXPECT_EQ(p.user_data(p.flat1).name_, L"Flat 1");
    EXPECT_EQ(p.document.get_undo_list().size(), 1u);
}

} // namespace
