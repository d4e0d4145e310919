// The pages of the IP users through the headless widget factory: the SIP receiver's rows by
// device type, its "Account username", serial and remote-command rules, the PABX user's trusted
// rows, port and address, the alias's receiver choice, the porter and the porters group, and
// that an untouched page records nothing.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "common/ip/ip_fixture.hpp"
#include "core/address_ranges.hpp"
#include "core/document.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_nodes.hpp"
#include "ip/ip_dialogs.hpp"
#include "support/page_apply.hpp"
#include "support/restore.hpp"

using namespace ip_test;

namespace {

using gui::headless::widget_kind_e;

// The "Ip receivers" address range: every node there has an automatic SIP user name of its own.
constexpr unsigned ip_receivers_category = 4;

struct ip_user_pages : ip_fixture_t {
    std::unique_ptr<doc::document_t> owned{doc::make_document_wan(false)};
    doc::document_t& document = *owned;
    plant::plant_t& plant = document.plant_;
    vertex_handle_t root = plant::find_root_node(plant);
    gui::headless::window_t frame{gui::headless::window_kind_e::frame_e};
    std::unique_ptr<doc::property_page_t> page;
    std::uint32_t units = 0;

    // A node of the class and device-type key hung on the root (loose when `linked` is false).
    template <class Node>
    vertex_handle_t add(const std::wstring& key, const std::wstring& name, bool linked = true)
    {
        auto node = boost::make_shared<Node>();
        node->type_name_ = key;
        node->name_ = name;
        // Automatic SIP user names of their own.
        node->address_ = plant::addresses::get_category_start(ip_receivers_category) + ++units;
        if (!linked)
            return plant.add_vertex(node);
        if (!plant.find_pad(root, plant::ipplant_e))
            plant::add_own_pad(plant, root, boost::make_shared<plant::pad_t>(plant::ipplant_e, 100));
        return hang(plant, root, plant::ipplant_e, node);
    }
    template <class Node>
    Node& at(vertex_handle_t v)
    {
        return dynamic_cast<Node&>(plant.data(v));
    }

    gui::headless::window_t& open(vertex_handle_t v)
    {
        page.reset(at<plant::node_named_t>(v).create_property_dialog(frame));
        EXPECT_TRUE(page);
        page->show(document, v);
        return window();
    }
    gui::headless::window_t& window() const { return *frame.children().back(); }
    std::wstring apply() { return test::apply_error(*page); }
    std::vector<std::wstring> messages() const
    {
        std::vector<std::wstring> texts;
        for (const auto& m : env.messages())
            texts.push_back(m.text);
        return texts;
    }
    bool label_shown(const std::wstring& text) const
    {
        for (auto* w : window().widgets_of(widget_kind_e::label_e))
            if (w->text() == text)
                return w->visible();
        return false;
    }
    std::size_t undo_steps() const { return document.get_undo_list().size(); }
    gui::headless::fake_edit_t& edit(const std::wstring& label) { return window().edit_after(label); }
    gui::headless::fake_combo_t& combo(const std::wstring& label) { return window().combo_after(label); }
    // The typed part of the "SIP Username" row: the edit after the disabled fixed part.
    gui::headless::fake_edit_t& suffix()
    {
        bool after_fixed = false;
        for (auto* w : window().widgets_of(widget_kind_e::edit_e)) {
            if (after_fixed)
                return dynamic_cast<gui::headless::fake_edit_t&>(*w);
            after_fixed = w == &edit(L"SIP Username");
        }
        throw gui::headless::not_found_t("no typed part");
    }
};

// ---- SIP receiver --------------------------------------------------------------------------------

struct receiver_rows_case_t {
    const wchar_t* key;
    bool transmission;
    bool account_row;
    bool username_row;
    bool preview;
    bool serial_enabled;
    bool remote_row;
};

const receiver_rows_case_t receiver_rows_cases[] = {
    {L"generic-sip", false, true, false, true, false, false},
    {L"receiver-ip", false, false, true, true, false, false},
    {L"wenli_ip", false, true, false, false, true, false},
    {L"generic-ios", true, true, false, true, false, true},
    {L"generic-ios", false, true, false, true, false, false},
    {L"sip_gw_ext", false, false, false, true, false, false},
};

TEST_F(ip_user_pages, receiver_rows_follow_the_device_type)
{
    for (const auto& c : receiver_rows_cases) {
        SCOPED_TRACE(c.key);
        const auto v = add<plant::node_receiver_sip_t>(c.key, L"R");
        at<plant::node_receiver_sip_t>(v).account_ = L"00100112345";
        at<plant::node_receiver_sip_t>(v).transmissionAppRemoteCmdsEnable_ = c.transmission;
        open(v);
        EXPECT_EQ(label_shown(L"SIP Username"), c.account_row);
        EXPECT_EQ(label_shown(L"Account username"), c.username_row);
        EXPECT_EQ(window().checkbox(L"Preview enabled").visible(), c.preview);
        EXPECT_EQ(edit(L"Serial No.").enabled(), c.serial_enabled);
        EXPECT_EQ(label_shown(L"App remote commands"), c.remote_row);
        EXPECT_EQ(combo(L"App remote commands").visible(), c.remote_row);
    }
}

TEST_F(ip_user_pages, receiver_shows_its_name_split_and_its_fields)
{
    const auto v = add<plant::node_receiver_sip_t>(L"generic-ios", L"R");
    auto& r = at<plant::node_receiver_sip_t>(v);
    r.account_ = L"00100112345";
    r.serial_ = L"ABCDEFGH";
    r.progressinband_ = true;
    r.enable_remote_commands_ = plant::node_receiver_sip_t::cmd_enabled_e;
    open(v);
    EXPECT_EQ(edit(L"SIP Username").text(), L"001001");
    EXPECT_FALSE(edit(L"SIP Username").enabled());
    EXPECT_EQ(suffix().text(), L"12345");
    EXPECT_EQ(edit(L"Serial No.").text(), L"ABCDEFGH");
    EXPECT_TRUE(window().checkbox(L"Preview enabled").is_checked());
    EXPECT_EQ(combo(L"App remote commands").text(), L"Cmd_Enabled");
}

TEST_F(ip_user_pages, untouched_pages_record_nothing)
{
    // Every class of these pages, with a user name where the class keeps one: the clone of a
    // receiver empties it, the page keeps it.
    const auto receiver = add<plant::node_receiver_sip_t>(L"receiver-ip", L"R");
    at<plant::node_receiver_sip_t>(receiver).username_ = L"flat12";
    at<plant::node_receiver_sip_t>(receiver).enable_remote_commands_ = plant::node_receiver_sip_t::cmd_disabled_e;
    const auto generic = add<plant::node_receiver_sip_t>(L"generic-sip", L"G");
    at<plant::node_receiver_sip_t>(generic).account_ = L"00100112345";
    at<plant::node_receiver_sip_t>(generic).username_ = L"kept";
    // A fixed name that does not end in five digits stays applicable while it is untouched.
    const auto custom = add<plant::node_receiver_sip_t>(L"generic-sip", L"C");
    at<plant::node_receiver_sip_t>(custom).account_ = L"custom-name";
    at<plant::node_receiver_sip_t>(custom).enable_remote_commands_ = plant::node_receiver_sip_t::cmd_enabled_e;
    const auto pabx = add<plant::node_user_pabx_sip_t>(L"sip_gw_pabx", L"P");
    at<plant::node_user_pabx_sip_t>(pabx).username_ = L"pabx";
    at<plant::node_user_pabx_sip_t>(pabx).account_ = L"00200154321";
    const auto alias = add<plant::node_alias_generic_sip_t>(L"alias-generic-and", L"A");
    plant::add_own_pad(plant, alias, boost::make_shared<plant::pad_t>(plant::block_ip_e, 1));
    const auto marlo = add<plant::node_user_marlo_sip_t>(L"sip_ata", L"M");
    at<plant::node_user_marlo_sip_t>(marlo).account_ = L"00300111111";
    at<plant::node_user_marlo_sip_t>(marlo).call_code_ = L"12";
    const auto porter = add<plant::node_porter_t>(L"porter_sip", L"Po");
    at<plant::node_porter_t>(porter).username_ = L"gate";
    at<plant::node_porter_t>(porter).call_code_ = L"13";
    const auto group = add<plant::node_porters_group_t>(L"porter_group", L"Gr");
    at<plant::node_porters_group_t>(group).call_code_ = L"14";
    const auto other_group = add<plant::node_porters_group_t>(L"user-ip", L"Gr2");
    at<plant::node_porters_group_t>(other_group).call_code_ = L"15";

    for (vertex_handle_t v : {receiver, generic, custom, pabx, alias, marlo, porter, group, other_group}) {
        const plant::vertex_data_t* before = &plant.data(v);
        SCOPED_TRACE(at<plant::node_named_t>(v).get_name());
        open(v);
        EXPECT_EQ(apply(), L"");
        EXPECT_EQ(&plant.data(v), before);
        EXPECT_EQ(undo_steps(), 0u);
        EXPECT_EQ(messages(), std::vector<std::wstring>{});
    }
    EXPECT_EQ(at<plant::node_receiver_sip_t>(receiver).username_, L"flat12");
    EXPECT_EQ(at<plant::node_receiver_sip_t>(generic).username_, L"kept");
}

TEST_F(ip_user_pages, receiver_not_chosen_remote_commands_apply_while_the_list_is_hidden)
{
    const auto hidden = add<plant::node_receiver_sip_t>(L"generic-sip", L"R");
    at<plant::node_receiver_sip_t>(hidden).account_ = L"00100112345";
    open(hidden);
    EXPECT_EQ(combo(L"App remote commands").get_selected_index(), -1);
    edit(L"Name").type(L"Renamed");
    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(at<plant::node_receiver_sip_t>(hidden).name_, L"Renamed");
    EXPECT_EQ(at<plant::node_receiver_sip_t>(hidden).enable_remote_commands_,
              plant::node_receiver_sip_t::cmd_not_chosen_e);

    // A shown list must be answered; the refused apply leaves nothing.
    const auto shown = add<plant::node_receiver_sip_t>(L"generic-ios", L"I");
    at<plant::node_receiver_sip_t>(shown).account_ = L"00100154321";
    at<plant::node_receiver_sip_t>(shown).transmissionAppRemoteCmdsEnable_ = true;
    open(shown);
    const std::size_t steps = undo_steps();
    edit(L"Name").type(L"Other");
    EXPECT_EQ(apply(), L"Select one item from the drop-down menu");
    EXPECT_EQ(at<plant::node_receiver_sip_t>(shown).name_, L"I");
    EXPECT_EQ(undo_steps(), steps);
    ASSERT_TRUE(combo(L"App remote commands").pick(L"Cmd_Enabled"));
    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(at<plant::node_receiver_sip_t>(shown).enable_remote_commands_,
              plant::node_receiver_sip_t::cmd_enabled_e);
}

TEST_F(ip_user_pages, receiver_ip_text_rows_are_checked)
{
    // "Account username" is compared with the porters' only; the serial with every receiver's,
    // and it is committed although its edit is disabled (a "receiver-ip" is no Wenli).
    const auto porter = add<plant::node_porter_t>(L"porter_sip", L"Po");
    at<plant::node_porter_t>(porter).username_ = L"Gate";
    const auto other = add<plant::node_receiver_sip_t>(L"wenli_ip", L"O");
    at<plant::node_receiver_sip_t>(other).username_ = L"flat7";
    at<plant::node_receiver_sip_t>(other).serial_ = L"SERIAL01";
    const auto v = add<plant::node_receiver_sip_t>(L"receiver-ip", L"R");
    at<plant::node_receiver_sip_t>(v).username_ = L"flat1";
    at<plant::node_receiver_sip_t>(v).enable_remote_commands_ = plant::node_receiver_sip_t::cmd_disabled_e;

    struct case_t {
        const wchar_t* row;
        const wchar_t* typed;
        const wchar_t* stored;
        const wchar_t* message;
    };
    const case_t cases[] = {
        {L"Account username", L"GATE", L"flat1", L"Account username Duplicate value: GATE"},
        {L"Account username", L"flat7", L"flat7", nullptr},
        {L"Account username", L"", L"flat7", L"Account username  cannot be empty"},
        {L"Account username", L"a23456789012345678901", L"flat7", L"Account username  cannot be longer than 20 chars"},
        {L"Account username", L"flat 2", L"flat 2", nullptr},
        {L"Serial No.", L"1234567", L"", L"Serial No.  must have 8 chars"},
        {L"Serial No.", L"serial01", L"", L"Serial No. Duplicate value: serial01"},
        {L"Serial No.", L"SERIAL02", L"SERIAL02", nullptr},
        {L"Serial No.", L"", L"", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::wstring(c.row) + L": " + c.typed);
        env.clear_messages();
        open(v);
        edit(c.row).set_text(c.typed);
        EXPECT_EQ(apply(), L"");
        const auto& r = at<plant::node_receiver_sip_t>(v);
        EXPECT_EQ(std::wstring(c.row) == L"Serial No." ? r.serial_ : r.username_, c.stored);
        EXPECT_EQ(messages(), c.message ? std::vector<std::wstring>{c.message} : std::vector<std::wstring>{});
    }
}

TEST_F(ip_user_pages, sip_user_names_are_unique_among_the_compared_class)
{
    // A Voskel slave's name may be taken by a Marlo SIP user, not by a receiver; a receiver's
    // by nobody.
    const auto slave = add<plant::node_voskel_ip_slave_t>(L"voskel_ip_slave", L"S");
    at<plant::node_voskel_ip_slave_t>(slave).account_ = L"00100100007";
    const auto receiver = add<plant::node_receiver_sip_t>(L"generic-sip", L"R");
    at<plant::node_receiver_sip_t>(receiver).account_ = L"00100100008";
    at<plant::node_receiver_sip_t>(receiver).enable_remote_commands_ = plant::node_receiver_sip_t::cmd_disabled_e;
    const auto marlo = add<plant::node_user_marlo_sip_t>(L"sip_ata", L"M");
    at<plant::node_user_marlo_sip_t>(marlo).account_ = L"00100100009";
    at<plant::node_user_marlo_sip_t>(marlo).call_code_ = L"21";
    const auto pabx = add<plant::node_user_pabx_sip_t>(L"sip_gw_pabx", L"P");
    at<plant::node_user_pabx_sip_t>(pabx).account_ = L"00100100010";
    at<plant::node_user_pabx_sip_t>(pabx).trusted_ = false;

    struct case_t {
        vertex_handle_t vertex;
        const wchar_t* typed;
        const wchar_t* account;
        const wchar_t* message;
    };
    const case_t cases[] = {
        {marlo, L"00007", L"00100100007", nullptr},
        {marlo, L"00008", L"00100100007", L"SIP Username Duplicate value: 00100100008"},
        {pabx, L"00009", L"00100100009", nullptr},
        {pabx, L"00008", L"00100100009", L"SIP Username Duplicate value: 00100100008"},
        {receiver, L"00007", L"00100100008", L"SIP Username Duplicate value: 00100100007"},
        {receiver, L"00011", L"00100100011", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        env.clear_messages();
        open(c.vertex);
        ASSERT_TRUE(suffix().type(c.typed));
        EXPECT_EQ(apply(), L"");
        EXPECT_EQ(dynamic_cast<const plant::node_addressable_t&>(plant.data(c.vertex)).format_address(), c.account);
        EXPECT_EQ(messages(), c.message ? std::vector<std::wstring>{c.message} : std::vector<std::wstring>{});
    }
}

TEST_F(ip_user_pages, receiver_preview_click_reaches_the_preview_rule_with_its_vertex)
{
    test::restore_t<plant::preview_click_t> saved(plant::preview_click_hook());
    std::vector<std::pair<vertex_handle_t, bool>> clicks;
    plant::preview_click_hook() = [&](doc::document_t& d, vertex_handle_t v, gui::checkbox_t& box) {
        EXPECT_EQ(&d, &document);
        clicks.emplace_back(v, box.is_checked());
    };
    const auto v = add<plant::node_receiver_sip_t>(L"generic-sip", L"R");
    at<plant::node_receiver_sip_t>(v).account_ = L"00100112345";
    open(v);
    ASSERT_TRUE(window().checkbox(L"Preview enabled").toggle());
    EXPECT_EQ(clicks, (std::vector<std::pair<vertex_handle_t, bool>>{{v, true}}));
}

// ---- PABX SIP user ---------------------------------------------------------------------------------

TEST_F(ip_user_pages, pabx_trusted_swaps_the_address_rows_with_the_sip_row)
{
    const auto v = add<plant::node_user_pabx_sip_t>(L"sip_gw_pabx", L"P");
    at<plant::node_user_pabx_sip_t>(v).account_ = L"00200154321";
    open(v);
    EXPECT_TRUE(window().checkbox(L"Trusted").is_checked());
    EXPECT_TRUE(label_shown(L"IP Address"));
    EXPECT_TRUE(label_shown(L"Port"));
    EXPECT_FALSE(label_shown(L"SIP Username"));
    EXPECT_EQ(edit(L"Port").text(), L"5060");
    EXPECT_EQ(combo(L"Audio codecs").text(), L"\u03bclaw/alaw");
    EXPECT_EQ(combo(L"Video codec").text(), L"<none>");
    const auto trusted_size = window().get_client_size();

    ASSERT_TRUE(window().checkbox(L"Trusted").toggle());
    EXPECT_FALSE(label_shown(L"IP Address"));
    EXPECT_FALSE(label_shown(L"Port"));
    EXPECT_TRUE(label_shown(L"SIP Username"));
    EXPECT_NE(window().get_client_size(), trusted_size);
    ASSERT_TRUE(window().checkbox(L"Trusted").toggle());
    EXPECT_TRUE(label_shown(L"IP Address"));
    EXPECT_FALSE(label_shown(L"SIP Username"));
    EXPECT_EQ(window().get_client_size(), trusted_size);

    // Shown again from a node that is not trusted.
    at<plant::node_user_pabx_sip_t>(v).trusted_ = false;
    open(v);
    EXPECT_FALSE(label_shown(L"IP Address"));
    EXPECT_TRUE(label_shown(L"SIP Username"));
}

TEST_F(ip_user_pages, pabx_port_address_and_codecs)
{
    const auto v = add<plant::node_user_pabx_sip_t>(L"sip_gw_pabx", L"P");
    at<plant::node_user_pabx_sip_t>(v).account_ = L"00200154321";
    struct case_t {
        const wchar_t* port;
        const wchar_t* ip;
        std::uint32_t stored_port;
        const wchar_t* stored_ip;
        std::vector<std::wstring> messages;
    };
    const case_t cases[] = {
        {L"65536", L"", 65536, L"", {}},
        {L"65537", L"10.0.0.1", 65536, L"10.0.0.1", {L"Port Value above maximum 65536"}},
        {L"1023", L"192.168.1", 65536, L"10.0.0.1",
         {L"Port Value below minimum 1024", L"IP Address Too little elements, they should be 4"}},
        {L"1024", L"", 1024, L"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        env.clear_messages();
        open(v);
        edit(L"Port").type(c.port);
        edit(L"IP Address").type(c.ip);
        EXPECT_EQ(apply(), L"");
        EXPECT_EQ(at<plant::node_user_pabx_sip_t>(v).port_, c.stored_port);
        EXPECT_EQ(at<plant::node_user_pabx_sip_t>(v).ip_, c.stored_ip);
        EXPECT_EQ(messages(), c.messages);
    }
    open(v);
    ASSERT_TRUE(combo(L"Audio codecs").pick(L"alaw"));
    ASSERT_TRUE(combo(L"Video codec").pick(L"h264"));
    ASSERT_TRUE(window().checkbox(L"Trusted").toggle());
    EXPECT_EQ(apply(), L"");
    const auto& p = at<plant::node_user_pabx_sip_t>(v);
    EXPECT_EQ(p.audio_, 1u);
    EXPECT_EQ(p.video_, 1u);
    EXPECT_FALSE(p.trusted_);
}

// ---- alias ----------------------------------------------------------------------------------------

TEST_F(ip_user_pages, alias_lists_linked_receivers_and_takes_the_chosen_ones_names)
{
    const auto receiver = add<plant::node_receiver_sip_t>(L"receiver-ip", L"Kitchen");
    at<plant::node_receiver_sip_t>(receiver).username_ = L"kitchen";
    const auto master = add<plant::node_kestro_7_master_t>(L"kestro_7_ip_master", L"Hall");
    at<plant::node_kestro_7_master_t>(master).account_ = L"00500100003";
    add<plant::node_receiver_sip_t>(L"generic-sip", L"Loose", false);
    add<plant::node_porter_t>(L"porter_sip", L"Porter");
    const auto alias = add<plant::node_alias_generic_sip_t>(L"alias-generic-and", L"Alias");
    plant::add_own_pad(plant, alias, boost::make_shared<plant::pad_t>(plant::block_ip_e, 1));

    open(alias);
    EXPECT_TRUE(window().label(L"Address").visible());
    EXPECT_EQ(window().label_at(2).text(), L"Address");
    EXPECT_FALSE(window().label_at(3).visible());
    EXPECT_FALSE(edit(L"SIP Username").enabled());
    auto& choice = combo(L"Receiver ip source");
    EXPECT_EQ(choice.entry_texts(), (std::vector<std::wstring>{L"Kitchen", L"Hall", L"<None>"}));
    EXPECT_EQ(choice.text(), L"<None>");

    ASSERT_TRUE(choice.pick(L"Hall"));
    const auto& a = at<plant::node_alias_generic_sip_t>(alias);
    EXPECT_EQ(a.account_, L"00500100003");
    EXPECT_EQ(a.username_, at<plant::node_kestro_7_master_t>(master).get_address_text());
    EXPECT_EQ(edit(L"SIP Username").text(), L"00500100003");
    EXPECT_EQ(plant::pad_links_t(plant, alias, plant::block_ip_e).current(), master);

    ASSERT_TRUE(choice.pick(L"Kitchen"));
    EXPECT_EQ(at<plant::node_alias_generic_sip_t>(alias).username_, L"kitchen");
    EXPECT_EQ(at<plant::node_alias_generic_sip_t>(alias).account_,
              at<plant::node_receiver_sip_t>(receiver).format_address());
    EXPECT_EQ(plant::pad_links_t(plant, alias, plant::block_ip_e).current(), receiver);

    // The apply ends the action: one undo step that restores the alias as it was.
    EXPECT_EQ(apply(), L"");
    ASSERT_EQ(undo_steps(), 1u);
    document.undo(document);
    EXPECT_EQ(plant::pad_links_t(plant, alias, plant::block_ip_e).current(), nullptr);
    EXPECT_EQ(at<plant::node_alias_generic_sip_t>(alias).account_, L"");
    EXPECT_EQ(at<plant::node_alias_generic_sip_t>(alias).username_, L"");
}

// ---- porter, porters group, Marlo SIP user ----------------------------------------------------------------

TEST_F(ip_user_pages, porter_account_username)
{
    const auto other = add<plant::node_porter_t>(L"porter_sip", L"O");
    at<plant::node_porter_t>(other).username_ = L"Main";
    at<plant::node_porter_t>(other).call_code_ = L"1";
    const auto v = add<plant::node_porter_t>(L"porter_sip", L"P");
    at<plant::node_porter_t>(v).call_code_ = L"2";
    at<plant::node_porter_t>(v).username_ = L"side";
    open(v);
    EXPECT_EQ(edit(L"Account username").text(), L"side");
    edit(L"Account username").type(L"MAIN");
    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(at<plant::node_porter_t>(v).username_, L"side");
    EXPECT_EQ(messages(), std::vector<std::wstring>{L"Account username Duplicate value: MAIN"});
    open(v);
    edit(L"Account username").type(L"back");
    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(at<plant::node_porter_t>(v).username_, L"back");
}

TEST_F(ip_user_pages, porters_group_rows_follow_its_type_and_strategy)
{
    const auto group = add<plant::node_porters_group_t>(L"porter_group", L"G");
    at<plant::node_porters_group_t>(group).call_code_ = L"3";
    open(group);
    EXPECT_TRUE(label_shown(L"Strategy"));
    EXPECT_FALSE(label_shown(L"Transfert call mode"));
    EXPECT_FALSE(label_shown(L"Step ring (s)"));
    EXPECT_EQ(combo(L"Strategy").text(), L"Ring all");
    ASSERT_TRUE(combo(L"Strategy").pick(L"Round robin with memory"));
    EXPECT_TRUE(label_shown(L"Step ring (s)"));
    EXPECT_TRUE(edit(L"Step ring (s)").visible());
    edit(L"Step ring (s)").type(L"181");
    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(at<plant::node_porters_group_t>(group).strategy_, 3u);
    EXPECT_EQ(at<plant::node_porters_group_t>(group).rrmemory_timeout_, 10u);
    EXPECT_EQ(messages(), std::vector<std::wstring>{L"Step ring (s) Value above maximum 180"});
    EXPECT_FALSE(label_shown(L"Transfert call mode"));
    open(group);
    EXPECT_TRUE(label_shown(L"Step ring (s)"));
    ASSERT_TRUE(combo(L"Strategy").pick(L"Random"));
    EXPECT_FALSE(label_shown(L"Step ring (s)"));

    const auto user = add<plant::node_porters_group_t>(L"user-ip", L"U");
    at<plant::node_porters_group_t>(user).call_code_ = L"4";
    at<plant::node_porters_group_t>(user).enable_parallel_calls_ = true;
    open(user);
    EXPECT_FALSE(label_shown(L"Strategy"));
    EXPECT_TRUE(label_shown(L"Transfert call mode"));
    EXPECT_FALSE(combo(L"Transfert call mode").enabled());
    EXPECT_EQ(combo(L"Transfert call mode").text(), L"Parallel");
    at<plant::node_porters_group_t>(user).transmissionCallModeEnable_ = true;
    open(user);
    ASSERT_TRUE(combo(L"Transfert call mode").pick(L"Sequential"));
    EXPECT_EQ(apply(), L"");
    EXPECT_FALSE(at<plant::node_porters_group_t>(user).enable_parallel_calls_);
}

TEST_F(ip_user_pages, marlo_sip_user_of_the_extension_type_hides_its_sip_row)
{
    const auto ext = add<plant::node_user_marlo_sip_t>(L"sip_gw_ext", L"E");
    at<plant::node_user_marlo_sip_t>(ext).call_code_ = L"5";
    open(ext);
    EXPECT_TRUE(label_shown(L"Call code"));
    EXPECT_FALSE(label_shown(L"SIP Username"));
    const auto ata = add<plant::node_user_marlo_sip_t>(L"sip_ata", L"A");
    at<plant::node_user_marlo_sip_t>(ata).call_code_ = L"6";
    at<plant::node_user_marlo_sip_t>(ata).account_ = L"00300100001";
    open(ata);
    EXPECT_TRUE(label_shown(L"SIP Username"));
    EXPECT_EQ(edit(L"SIP Username").text(), L"003001");
}

} // namespace
