// The property pages of the Ossel gateway, the call server and the IP monitors, shown and
// applied in a headless frame: rows per plant kind and device type, ranges, uniqueness, the
// SIP account row, the gateway's links and re-programming flags, and what an unchanged or a
// refused apply leaves in the document.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "common/ip/ip_fixture.hpp"
#include "core/device_type.hpp"
#include "ip/ip_dialogs.hpp"
#include "ip/ip_documents.hpp"
#include "ip/ip_nodes.hpp"
#include "panel_catalogue/ip_panels.hpp"
#include "shell/options.hpp"

using namespace ip_test;

namespace {

using gui::headless::fake_combo_t;
using gui::headless::fake_edit_t;
using gui::headless::window_t;

// The type the registry holds for the key (the link lists compare types by identity).
doc::device_type_info_t* registered_type(const std::wstring& key)
{
    doc::device_type_factory_t factory = nullptr;
    if (!doc::find_device_type(key, factory) || !factory)
        return nullptr;
    return factory();
}

struct ip_pages : ip_fixture_t {
    std::unique_ptr<doc::document_t> document{doc::make_document_ossel(false)};
    gui::headless::window_t frame{gui::headless::window_kind_e::frame_e};
    std::unique_ptr<doc::property_page_t> page;
    vertex_handle_t root = plant::find_root_node(document->plant_);

    plant::plant_t& plant() { return document->plant_; }

    void use(doc::document_t* other)
    {
        page.reset();
        document.reset(other);
        root = plant::find_root_node(document->plant_);
    }

    // A node of the registered type below the root (loose when `linked` is false).
    template <class Node, class... Args>
    vertex_handle_t add(const std::wstring& key, bool linked, Args&&... args)
    {
        auto node = boost::make_shared<Node>(L"N", registered_type(key), std::forward<Args>(args)...);
        if (!linked)
            return add_node(*document, node);
        return ip_test::hang(plant(), root, plant::ipplant_e, node);
    }
    vertex_handle_t gateway(const std::wstring& ip = L"")
    {
        const vertex_handle_t v =
            add<plant::node_ossel_t>(block_ossel_key, true, L"30000" + std::to_wstring(++gateways));
        node_at<plant::node_ossel_t>(*document, v).ip_ = ip;
        return v;
    }
    vertex_handle_t server(const std::wstring& ip)
    {
        return add<plant::node_server_t>(server_sip_key, true, ip);
    }
    template <class Node>
    vertex_handle_t monitor(const std::wstring& key, const std::wstring& account)
    {
        const vertex_handle_t v = add<Node>(key, true);
        node_at<Node>(*document, v).account_ = account;
        return v;
    }
    // An IP entrance panel on the gateway's panel pad.
    vertex_handle_t panel_below(vertex_handle_t gateway)
    {
        auto node = boost::make_shared<plant::node_plate_ip_t>(L"Panel", registered_type(L"plate_ip_a"), L"");
        const vertex_handle_t v = add_node(*document, node);
        ip_test::hang(*document, gateway, plant::plateip_e, v);
        node_at<plant::node_plate_ip_t>(*document, v).edited_ = false;
        return v;
    }

    window_t& open(vertex_handle_t v)
    {
        page.reset();
        page.reset(node_at<plant::node_named_t>(*document, v).create_property_dialog(frame));
        EXPECT_TRUE(page) << "no page";
        page->show(*document, v);
        return window();
    }
    window_t& window() const { return *frame.children().back(); }
    fake_edit_t& edit(const std::wstring& label) { return window().edit_after(label); }
    fake_combo_t& combo(const std::wstring& label) { return window().combo_after(label); }
    bool shown(const std::wstring& label) { return window().label(label).visible(); }
    bool has_label(const std::wstring& label)
    {
        for (auto* w : window().widgets_of(gui::headless::widget_kind_e::label_e))
            if (w->text() == label)
                return true;
        return false;
    }
    // The SIP account row's typed part: the edit after the fixed part.
    fake_edit_t& suffix()
    {
        const auto edits = window().widgets_of(gui::headless::widget_kind_e::edit_e);
        fake_edit_t* prefix = &edit(L"SIP Username");
        for (std::size_t n = 0; n + 1 < edits.size(); ++n)
            if (edits[n] == prefix)
                return window().edit_at(n + 1);
        throw std::runtime_error("no typed part");
    }

    // The text of the error that stopped the apply; empty when none did.
    std::wstring apply()
    {
        try {
            page->apply();
        } catch (const doc::document_exception_t& error) {
            return from_utf8(error.what());
        }
        return std::wstring();
    }
    std::vector<std::wstring> messages()
    {
        std::vector<std::wstring> texts;
        for (const auto& m : env.messages())
            texts.push_back(m.text);
        env.clear_messages();
        return texts;
    }
    std::size_t undo_steps() const { return document->get_undo_list().size(); }

    int gateways = 0;
};

// ---- Ossel gateway --------------------------------------------------------------------------------

TEST_F(ip_pages, ossel_page_has_no_porter_row_in_a_lan_plant)
{
    const vertex_handle_t gw = gateway(L"10.0.0.2");
    open(gw);
    EXPECT_FALSE(has_label(L"Porter call"));
    for (const wchar_t* row : {L"Name", L"Address", L"Identifier", L"IP address", L"Default door",
                               L"Conversation time (s)", L"Ring time (s)", L"OSD language"})
        EXPECT_TRUE(shown(row)) << to_utf8(row);
    EXPECT_EQ(edit(L"IP address").get_text(), L"10.0.0.2");
    EXPECT_EQ(edit(L"Conversation time (s)").get_text(), L"60");
    EXPECT_EQ(edit(L"Ring time (s)").get_text(), L"30");
    EXPECT_EQ(combo(L"OSD language").get_text(), L"English");
    EXPECT_EQ(combo(L"OSD language").entry_texts().size(), 10u);
    EXPECT_FALSE(window().checkbox(L"Send AUX always").is_checked());
}

TEST_F(ip_pages, ossel_page_links_a_porter_outside_a_lan_plant)
{
    use(doc::make_document_ossel_kit(false));
    const vertex_handle_t gw = gateway();
    own_pad(*document, gw, plant::porter_call_e);
    const vertex_handle_t porter = add<plant::node_porter_t>(porter_key, true);
    add<plant::node_porter_t>(porter_key, false); // loose: not offered
    open(gw);
    ASSERT_TRUE(has_label(L"Porter call"));
    EXPECT_EQ(combo(L"Porter call").entry_texts(), (std::vector<std::wstring>{L"N", L"<None>"}));
    EXPECT_EQ(combo(L"Porter call").get_text(), L"<None>");

    ASSERT_TRUE(combo(L"Porter call").pick(L"N"));
    EXPECT_EQ(apply(), L"");
    const plant::pad_links_t links(plant(), gw, plant::porter_call_e);
    EXPECT_EQ(links.current(), porter);
    EXPECT_EQ(undo_steps(), 1u) << "the link alone, one step";

    open(gw);
    EXPECT_EQ(combo(L"Porter call").get_text(), L"N");
    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(undo_steps(), 1u);
}

TEST_F(ip_pages, ossel_times_keep_their_ranges)
{
    const vertex_handle_t gw = gateway();
    const struct {
        const wchar_t* conversation;
        bool no_limit;
        std::int32_t stored;
        std::vector<std::wstring> messages;
    } cases[] = {
        {L"250", false, 250, {}},
        {L"251", false, 60, {L"Conversation time (s) Value above maximum 250"}},
        {L"14", false, 60, {L"Conversation time (s) Value below minimum 15"}},
        {L"251", true, 251, {}},
        {L"65535", true, 65535, {}},
        {L"65536", true, 60, {L"Conversation time (s) Value above maximum 65535"}},
    };
    for (const auto& c : cases) {
        const bool saved = opt::no_limit_conv.value;
        opt::no_limit_conv.value = c.no_limit;
        node_at<plant::node_ossel_t>(*document, gw).conversation_time_ = 60;
        open(gw);
        edit(L"Conversation time (s)").set_text(c.conversation);
        EXPECT_EQ(apply(), L"");
        opt::no_limit_conv.value = saved;
        EXPECT_EQ(node_at<plant::node_ossel_t>(*document, gw).conversation_time_, c.stored) << to_utf8(c.conversation);
        EXPECT_EQ(messages(), c.messages) << to_utf8(c.conversation);
    }
    open(gw);
    edit(L"Ring time (s)").set_text(L"4");
    EXPECT_EQ(apply(), L"");
    edit(L"Ring time (s)").set_text(L"");
    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(messages(), (std::vector<std::wstring>{L"Ring time (s) Value below minimum 5", L"Ring time (s) Value is empty"}));
    EXPECT_EQ(node_at<plant::node_ossel_t>(*document, gw).ring_time_, 30);
}

TEST_F(ip_pages, a_gateway_time_change_flags_the_panels_below_in_one_step)
{
    const vertex_handle_t gw = gateway();
    const vertex_handle_t panel = panel_below(gw);
    open(gw);
    combo(L"OSD language").pick(L"German");
    EXPECT_EQ(apply(), L"");
    EXPECT_FALSE(node_at<plant::node_plate_ip_t>(*document, panel).edited_) << "the language alone flags nothing";
    EXPECT_EQ(node_at<plant::node_ossel_t>(*document, gw).osd_lang_, 7);

    open(gw);
    edit(L"Ring time (s)").set_text(L"40");
    EXPECT_EQ(apply(), L"");
    EXPECT_TRUE(node_at<plant::node_plate_ip_t>(*document, panel).edited_);
    EXPECT_EQ(node_at<plant::node_ossel_t>(*document, gw).ring_time_, 40);
    EXPECT_EQ(undo_steps(), 2u);
    document->undo(*document);
    EXPECT_FALSE(node_at<plant::node_plate_ip_t>(*document, panel).edited_);
    EXPECT_EQ(node_at<plant::node_ossel_t>(*document, gw).ring_time_, 30);
}

TEST_F(ip_pages, a_refused_gateway_apply_leaves_nothing_behind)
{
    use(doc::make_document_ossel_kit(false));
    const vertex_handle_t gw = gateway();
    own_pad(*document, gw, plant::porter_call_e);
    add<plant::node_porter_t>(porter_key, true);
    const vertex_handle_t panel = panel_below(gw);
    own_pad(*document, gw, plant::door_unlock_e);
    node_at<plant::node_ossel_t>(*document, gw).osd_lang_ = 1; // in no table row: nothing selected
    open(gw);
    EXPECT_EQ(combo(L"OSD language").get_selected_index(), -1);
    combo(L"Porter call").pick(L"N");
    combo(L"Default door").pick(L"Panel");
    edit(L"Ring time (s)").set_text(L"40");
    EXPECT_EQ(apply(), L"Select one item from the drop-down menu");
    EXPECT_EQ(undo_steps(), 0u);
    EXPECT_FALSE(node_at<plant::node_plate_ip_t>(*document, panel).edited_);
    EXPECT_FALSE(plant::pad_links_t(plant(), gw, plant::porter_call_e).current());
    EXPECT_FALSE(plant::pad_links_t(plant(), gw, plant::door_unlock_e).current());
    EXPECT_EQ(node_at<plant::node_ossel_t>(*document, gw).ring_time_, 30);

    combo(L"OSD language").pick(L"Italian");
    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(plant::pad_links_t(plant(), gw, plant::door_unlock_e).current(), panel);
    EXPECT_TRUE(node_at<plant::node_plate_ip_t>(*document, panel).edited_);
    EXPECT_EQ(undo_steps(), 1u);
}

TEST_F(ip_pages, gateway_and_server_addresses_are_unique_among_both)
{
    gateway(L"10.0.0.2");
    server(L"10.0.0.3");
    const vertex_handle_t gw = gateway();
    const vertex_handle_t srv = server(L"");
    const struct {
        vertex_handle_t vertex;
        const wchar_t* typed;
        std::wstring message;
    } cases[] = {
        {gw, L"10.0.0.2", L"IP address Duplicate value: 10.0.0.2"},
        {gw, L"10.0.0.3", L"IP address Duplicate value: 10.0.0.3"},
        {gw, L"10.0.0", L"IP address Too little elements, they should be 4"},
        {srv, L"10.0.0.3", L"IP address Duplicate value: 10.0.0.3"},
        {srv, L"1.2.3.4.5", L"IP address Too many elements, they should be 4"},
    };
    for (const auto& c : cases) {
        open(c.vertex);
        edit(L"IP address").set_text(c.typed);
        EXPECT_EQ(apply(), L"");
        EXPECT_EQ(messages(), std::vector<std::wstring>{c.message}) << to_utf8(c.typed);
    }
    // A server may take a gateway's address (the gateway page checks both, the server's only servers).
    open(srv);
    edit(L"IP address").set_text(L"10.0.0.2");
    EXPECT_EQ(apply(), L"");
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(node_at<plant::node_server_t>(*document, srv).identifier_, L"10.0.0.2");
}

// ---- call server ------------------------------------------------------------------------------------

TEST_F(ip_pages, server_page_shows_its_identifier_and_times)
{
    const vertex_handle_t srv = server(L"192.168.1.5");
    open(srv);
    EXPECT_EQ(edit(L"IP address").get_text(), L"192.168.1.5");
    EXPECT_EQ(edit(L"Ring time (s)").get_text(), L"60");
    EXPECT_EQ(edit(L"Ring time on forw. (s)").get_text(), L"20");
    EXPECT_TRUE(window().checkbox(L"Save plant backup").is_checked());

    edit(L"Ring time on forw. (s)").set_text(L"181");
    window().checkbox(L"Save plant backup").set_checked(false);
    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(messages(), std::vector<std::wstring>{L"Ring time on forw. (s) Value above maximum 180"});
    const auto& node = node_at<plant::node_server_t>(*document, srv);
    EXPECT_EQ(node.forw_time_, 20);
    EXPECT_FALSE(node.make_backup_);
    EXPECT_EQ(node.username_, L"lumozefra") << "the service account is not on the page";
}

// ---- unchanged applies ---------------------------------------------------------------------------------

TEST_F(ip_pages, an_unchanged_apply_records_nothing_on_every_device_page)
{
    const vertex_handle_t gw = gateway(L"10.0.0.2");
    own_pad(*document, gw, plant::door_unlock_e);
    panel_below(gw);
    const std::vector<vertex_handle_t> vertices = {
        gw,
        server(L"10.0.0.9"),
        monitor<plant::node_voskel_ip_wifi_master_t>(voskel_master_key, L"00100112345"),
        monitor<plant::node_kestro_7_master_t>(kestro_master_key, L""),
        monitor<plant::node_voskel_ip_slave_t>(voskel_slave_key, L"00200100001"),
        monitor<plant::node_kestro_7_slave_t>(kestro_slave_key, L"ABC"),
    };
    // The user names the clones leave out stay on the nodes.
    node_at<plant::node_ip_master_t>(*document, vertices[2]).username_ = L"bob";
    node_at<plant::node_ip_slave_t>(*document, vertices[4]).username_ = L"ann";
    for (vertex_handle_t v : vertices) {
        const std::unique_ptr<plant::vertex_data_t> before(plant().data(v).clone());
        open(v);
        EXPECT_EQ(apply(), L"") << to_utf8(node_at<plant::node_named_t>(*document, v).get_type_name());
        EXPECT_EQ(undo_steps(), 0u) << to_utf8(node_at<plant::node_named_t>(*document, v).get_type_name());
        EXPECT_TRUE(messages().empty());
    }
    EXPECT_EQ(node_at<plant::node_ip_master_t>(*document, vertices[2]).username_, L"bob");
    EXPECT_EQ(node_at<plant::node_ip_slave_t>(*document, vertices[4]).username_, L"ann");
}

// ---- masters ------------------------------------------------------------------------------------------

TEST_F(ip_pages, master_page_fixes_hd_video_and_preview)
{
    const vertex_handle_t master = monitor<plant::node_kestro_7_master_t>(kestro_master_key, L"00100112345");
    node_at<plant::node_ip_master_t>(*document, master).progressinband_ = false;
    open(master);
    auto& hd = window().checkbox(L"Video HD enabled");
    auto& preview = window().checkbox(L"Preview enabled");
    EXPECT_TRUE(hd.is_checked());
    EXPECT_FALSE(hd.enabled());
    EXPECT_FALSE(preview.is_checked());
    EXPECT_FALSE(preview.enabled());
    EXPECT_EQ(edit(L"Ring time (s)").get_text(), L"25");
    EXPECT_TRUE(shown(L"SIP Username"));
}

TEST_F(ip_pages, masters_of_one_kind_may_not_share_an_address)
{
    const vertex_handle_t voskel = monitor<plant::node_voskel_ip_wifi_master_t>(voskel_master_key, L"00100100001");
    node_at<plant::node_ip_master_t>(*document, voskel).ip_ = L"10.0.0.7";
    const vertex_handle_t kestro = monitor<plant::node_kestro_7_master_t>(kestro_master_key, L"00100100002");
    const vertex_handle_t second = monitor<plant::node_voskel_ip_wifi_master_t>(voskel_master_key, L"00100100003");

    open(kestro);
    edit(L"IP address").set_text(L"10.0.0.7");
    EXPECT_EQ(apply(), L"");
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(node_at<plant::node_ip_master_t>(*document, kestro).ip_, L"10.0.0.7");

    open(second);
    edit(L"IP address").set_text(L"10.0.0.7");
    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(messages(), std::vector<std::wstring>{L"IP address Duplicate value: 10.0.0.7"});
    EXPECT_EQ(node_at<plant::node_ip_master_t>(*document, second).ip_, L"");
}

// ---- SIP account row -----------------------------------------------------------------------------------

TEST_F(ip_pages, sip_row_splits_and_stores_a_new_name)
{
    const vertex_handle_t slave = monitor<plant::node_voskel_ip_slave_t>(voskel_slave_key, L"00200100001");
    open(slave);
    EXPECT_EQ(edit(L"SIP Username").get_text(), L"002001");
    EXPECT_FALSE(edit(L"SIP Username").enabled());
    EXPECT_EQ(suffix().get_text(), L"00001");
    EXPECT_FALSE(shown(L"Account username")) << "only a receiver-ip monitor shows it";

    suffix().set_text(L"00042");
    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(node_at<plant::node_ip_slave_t>(*document, slave).account_, L"00200100042");
    EXPECT_EQ(undo_steps(), 1u);
    document->undo(*document);
    EXPECT_EQ(node_at<plant::node_ip_slave_t>(*document, slave).account_, L"00200100001");
}

TEST_F(ip_pages, sip_row_refuses_bad_digits_and_taken_names)
{
    // A name any addressable device holds is taken for a monitor; the loose one's is not.
    monitor<plant::node_kestro_7_master_t>(kestro_master_key, L"00200100007");
    add<plant::node_voskel_ip_slave_t>(voskel_slave_key, false);
    const vertex_handle_t slave = monitor<plant::node_kestro_7_slave_t>(kestro_slave_key, L"00200100001");
    open(slave);
    for (const wchar_t* typed : {L"1234", L"123456", L"12a45", L" 2345"}) {
        suffix().set_text(typed);
        edit(L"Serial No.").set_text(L"ABCDEFGH");
        EXPECT_EQ(apply(), L"SIP Username field must have *exactly* five digits") << to_utf8(typed);
        EXPECT_EQ(node_at<plant::node_ip_slave_t>(*document, slave).serial_, L"") << "nothing is stored";
    }
    suffix().set_text(L"00007");
    edit(L"Serial No.").set_text(L"ABCDEFGH");
    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(messages(), std::vector<std::wstring>{L"SIP Username Duplicate value: 00200100007"});
    const auto& node = node_at<plant::node_ip_slave_t>(*document, slave);
    EXPECT_EQ(node.account_, L"00200100001");
    EXPECT_EQ(node.serial_, L"ABCDEFGH") << "the other fields still apply";
}

TEST_F(ip_pages, sip_row_left_as_shown_is_not_read)
{
    // A name that does not end in five digits, and a row the page hides.
    const vertex_handle_t slave = monitor<plant::node_voskel_ip_slave_t>(voskel_slave_key, L"Office");
    open(slave);
    EXPECT_EQ(suffix().get_text(), L"");
    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(node_at<plant::node_ip_slave_t>(*document, slave).account_, L"Office");

    // A name another device took since the page was shown is not checked while unchanged.
    monitor<plant::node_voskel_ip_slave_t>(voskel_slave_key, L"00200100001");
    const vertex_handle_t second = monitor<plant::node_voskel_ip_slave_t>(voskel_slave_key, L"00200100001");
    open(second);
    edit(L"Name").set_text(L"Renamed");
    EXPECT_EQ(apply(), L"");
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(node_at<plant::node_ip_slave_t>(*document, second).name_, L"Renamed");
}

TEST_F(ip_pages, sip_row_of_a_device_on_an_ip_block_is_not_read)
{
    const vertex_handle_t slave = monitor<plant::node_voskel_ip_slave_t>(voskel_slave_key, L"00200100001");
    vertex_handle_t block_pad = own_pad(*document, root, plant::block_ip_e);
    plant().add_edge(block_pad, slave, 0, plant::attach_color_e);
    open(slave);
    suffix().set_text(L"12a");
    EXPECT_EQ(apply(), L"");
    EXPECT_EQ(node_at<plant::node_ip_slave_t>(*document, slave).account_, L"00200100001");
}

// ---- slaves -----------------------------------------------------------------------------------------------

TEST_F(ip_pages, receiver_ip_slave_edits_its_account_username)
{
    // A slave of the "receiver-ip" type: the account row gives way to "Account username".
    const vertex_handle_t porter = add<plant::node_porter_t>(porter_key, true);
    node_at<plant::node_porter_t>(*document, porter).username_ = L"Desk";
    const vertex_handle_t slave = monitor<plant::node_voskel_ip_slave_t>(receiver_ip_key, L"");
    node_at<plant::node_ip_slave_t>(*document, slave).username_ = L"flat1";
    open(slave);
    EXPECT_FALSE(shown(L"SIP Username"));
    EXPECT_TRUE(shown(L"Account username"));
    EXPECT_EQ(edit(L"Account username").get_text(), L"flat1");

    const struct {
        const wchar_t* typed;
        std::wstring stored;
        std::vector<std::wstring> messages;
    } cases[] = {
        {L"desk", L"flat1", {L"Account username Duplicate value: desk"}},
        {L"", L"flat1", {L"Account username  cannot be empty"}},
        {L"a@b", L"flat1", {L"Account username  cannot contain @"}},
        {L"flat2", L"flat2", {}},
    };
    for (const auto& c : cases) {
        open(slave);
        edit(L"Account username").set_text(c.typed);
        EXPECT_EQ(apply(), L"");
        EXPECT_EQ(messages(), c.messages) << to_utf8(c.typed);
        EXPECT_EQ(node_at<plant::node_ip_slave_t>(*document, slave).username_, c.stored) << to_utf8(c.typed);
    }
}

TEST_F(ip_pages, slave_serial_is_checked_among_sip_receivers)
{
    const vertex_handle_t receiver = add<plant::node_receiver_sip_t>(generic_sip_key, true);
    node_at<plant::node_receiver_sip_t>(*document, receiver).serial_ = L"ABCDEFGH";
    const vertex_handle_t slave = monitor<plant::node_voskel_ip_slave_t>(voskel_slave_key, L"00200100001");
    open(slave);
    window().checkbox(L"Preview enabled").set_checked(true);
    for (const wchar_t* typed : {L"abcdefgh", L"1234567"}) {
        edit(L"Serial No.").set_text(typed);
        EXPECT_EQ(apply(), L"");
    }
    EXPECT_EQ(messages(), (std::vector<std::wstring>{L"Serial No. Duplicate value: abcdefgh",
                                                      L"Serial No.  must have 8 chars"}));
    const auto& node = node_at<plant::node_ip_slave_t>(*document, slave);
    EXPECT_EQ(node.serial_, L"");
    EXPECT_TRUE(node.progressinband_);
}

} // namespace

namespace {

TEST_F(ip_pages, slave_preview_click_runs_the_preview_rule_for_the_shown_vertex)
{
    const plant::preview_click_t saved = plant::preview_click_hook();
    std::vector<std::pair<vertex_handle_t, bool>> clicks;
    plant::preview_click_hook() = [&](doc::document_t& d, vertex_handle_t v, gui::checkbox_t& box) {
        EXPECT_EQ(&d, document.get());
        clicks.emplace_back(v, box.is_checked());
    };
    const vertex_handle_t slave = monitor<plant::node_kestro_7_slave_t>(kestro_slave_key, L"00200100001");
    open(slave);
    EXPECT_TRUE(window().checkbox(L"Preview enabled").toggle());
    plant::preview_click_hook() = saved;
    EXPECT_EQ(clicks, (std::vector<std::pair<vertex_handle_t, bool>>{{slave, true}}));
}

} // namespace

namespace {

// The row of the Marlo SIP and PABX pages: a name is taken only when a SIP receiver or a
// PABX user holds it.
TEST_F(ip_pages, marlo_and_pabx_rows_compare_with_sip_receivers_only)
{
    monitor<plant::node_receiver_sip_t>(generic_sip_key, L"00300100001");
    monitor<plant::node_voskel_ip_slave_t>(voskel_slave_key, L"00300100002");
    monitor<plant::node_user_marlo_sip_t>(sip_ata_key, L"00300100003");
    monitor<plant::node_user_pabx_sip_t>(generic_sip_key, L"00300100004");
    const vertex_handle_t marlo = monitor<plant::node_user_marlo_sip_t>(sip_ata_key, L"00300100009");

    plant::sip_account_row_t<plant::node_receiver_sip_t> row;
    gui::container_t container(frame.make_panel());
    row.add_account_row(container);
    auto& node = node_at<plant::node_user_marlo_sip_t>(*document, marlo);
    row.show(node, *document, marlo);
    const struct {
        const wchar_t* typed;
        std::wstring account;
        std::vector<std::wstring> messages;
    } cases[] = {
        {L"00001", L"00300100009", {L"SIP Username Duplicate value: 00300100001"}},
        {L"00004", L"00300100009", {L"SIP Username Duplicate value: 00300100004"}},
        {L"00002", L"00300100002", {}},
        {L"00003", L"00300100003", {}},
        {L"00009", L"00300100009", {}},
    };
    for (const auto& c : cases) {
        plant::node_user_marlo_sip_t copy(node);
        row.suffix_edit_->set_text(c.typed);
        row.apply(copy, *document, marlo);
        EXPECT_EQ(copy.account_, c.account) << to_utf8(c.typed);
        EXPECT_EQ(messages(), c.messages) << to_utf8(c.typed);
    }
}

} // namespace
