#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "devtypes/validation.hpp"
#include "shell/encryption.hpp"
#include "user_pages_fixture.hpp"

using gui::headless::widget_kind_e;
using gui::headless::window_t;

namespace {

struct user_page_test : ::testing::Test, user_pages_test::fixture_t {};

// The texts of the page's visible labels, in creation order.
std::vector<std::wstring> user_pages_visible_labels(const window_t& panel)
{
    std::vector<std::wstring> texts;
    for (auto* widget : panel.widgets_of(widget_kind_e::label_e))
        if (widget->visible())
            texts.push_back(widget->text());
    return texts;
}

} // namespace

TEST_F(user_page_test, each_class_has_its_heading_and_rows)
{
    struct case_t {
        plant::vertex_handle_t vertex;
        std::vector<std::wstring> labels;
    };
    const std::wstring note = L"Telephone number that activate the door-release and/or relay output with a call.";
    const std::vector<case_t> cases = {
        {anna, {L"User properties", L"Name", L"RFID", L"Manual code"}},
        {selector, {L"Camera selector QMB/08 properties", L"Name", L"Address", L"Unassigned", L"Identifier"}},
        {cam, {L"Camera properties", L"Name", L"Address", L"Unassigned", L"Camera of plate:", L"Door open twin Aux"}},
        {s_cam, {L"Camera properties", L"Name", L"Address", L"Unassigned", L"Camera of plate:", L"Door open twin Aux"}},
        // A camera of a "qmb01" selector has neither row, nor their captions.
        {q_cam, {L"Camera properties", L"Name", L"Address", L"Unassigned"}},
        {box_cam, {L"Camera properties", L"Name", L"Address", L"Unassigned"}},
        {plate_cam, {L"Camera properties", L"Name", L"Address", L"Unassigned", L"Camera of plate:"}},
        {keypad, {L"User Code properties", L"Name", L"Code:", L"Group:", L"Open Door:", L"Relay aux:"}},
        {dial, {L"Dial to open properties", L"Name", note, L"Phone:", L"Order:", L"Open Door:", L"Relay aux:"}},
        {phone_a, {L"User Telephone properties", L"Name", L"Phone:", L"Order:", L"Open Door:", L"Relay aux:"}},
        {web_cam, {L"IP Camera properties", L"Name", L"URL camera", L"Main", L"Secondary (Nimbrel)"}},
        {flat1, {L"Unit properties", L"Name", L"Address", L"Unassigned", L"Call code"}},
        {gsm_flat, {L"GSM Unit properties", L"Name", L"Address", L"Unassigned", L"Call code"}},
        {extra, {L"Additional name properties", L"Name"}},
    };
    for (const case_t& c : cases) {
        window_t& panel = open(c.vertex);
        EXPECT_EQ(user_pages_visible_labels(panel), c.labels) << panel.describe();
    }
    EXPECT_TRUE(edit_of(open(anna), L"Manual code").is_password());
    EXPECT_FALSE(open(anna).edit_after(L"RFID").is_password());
    EXPECT_TRUE(messages().empty());
}

TEST_F(user_page_test, pages_show_the_stored_values_in_clear)
{
    window_t& badge = open(anna);
    EXPECT_EQ(badge.edit_after(L"Name").text(), L"Anna");
    EXPECT_EQ(badge.edit_after(L"RFID").text(), L"abcdef01");
    EXPECT_EQ(edit_of(badge, L"Manual code").text(), L"1234");
    EXPECT_EQ(open(flat1).edit_after(L"Call code").text(), L"0012");
    EXPECT_EQ(open(phone_a).edit_after(L"Order:").text(), L"2");
    // A telephone user of the GSM panel always shows the order 0.
    node<plant::node_gsm_phone_user_t>(dial).order_ = L"1";
    EXPECT_EQ(open(dial).edit_after(L"Order:").text(), L"0");

    node<plant::node_camera_t>(cam).aux_ = 49;
    window_t& camera = open(cam);
    EXPECT_EQ(camera.combo_after(L"Door open twin Aux").text(), L"Aux 17");
    EXPECT_EQ(camera.combo_after(L"Camera of plate:").entry_texts(),
              (std::vector<std::wstring>{L"Entrance", L"<None>"}));
    EXPECT_EQ(camera.combo_after(L"Camera of plate:").text(), L"<None>");
}

TEST_F(user_page_test, an_unchanged_page_adds_no_command)
{
    for (plant::vertex_handle_t v :
         {anna, bert, flat1, flat2, extra, keypad, phone_a, phone_b, dial, line, cam, s_cam, q_cam, box_cam, plate_cam,
          web_cam, qmb, selector}) {
        open(v);
        page->apply();
        EXPECT_EQ(undo_steps(), 0u) << graph().data(v).get_name().size();
        EXPECT_FALSE(document.has_open_transaction());
    }
    EXPECT_TRUE(messages().empty());
}

// ---- the rows' checks ----------------------------------------------------------------------------

struct user_page_case_t {
    const char* what;
    plant::vertex_handle_t user_pages_test::fixture_t::*vertex;
    std::vector<std::pair<std::wstring, std::wstring>> typed;  // {caption of the row, text}
    std::vector<std::wstring> messages;
    // What the node holds after the apply.
    std::function<void(user_pages_test::fixture_t& f, plant::vertex_handle_t v)> check;
    bool alnum_codes = false;
};

void PrintTo(const user_page_case_t& c, std::ostream* os) { *os << c.what; }

class user_page_rows_test : public user_page_test, public ::testing::WithParamInterface<user_page_case_t> {};

TEST_P(user_page_rows_test, stores_accepted_texts_and_reports_refused_ones)
{
    const user_page_case_t& c = GetParam();
    root_data->alnum_codes_ = c.alnum_codes;
    plant::vertex_handle_t v = this->*c.vertex;
    window_t& panel = open(v);
    for (const auto& [caption, text] : c.typed)
        ASSERT_TRUE(edit_of(panel, caption).type(text)) << caption.size();
    page->apply();
    EXPECT_EQ(messages(), c.messages);
    EXPECT_FALSE(document.has_open_transaction());
    c.check(*this, v);
}

namespace {

using fx_t = user_pages_test::fixture_t;

auto user_page_badge_codes(const std::wstring& rfid, const std::wstring& manual)
{
    return [=](fx_t& f, plant::vertex_handle_t v) {
        auto& badge = f.node<plant::node_badge_user_t>(v);
        EXPECT_EQ(badge.get_rfid(), rfid);
        EXPECT_EQ(badge.get_manual_code(), manual);
        // Kept as cipher text.
        EXPECT_EQ(badge.rfid_, vfs::encrypt_text(rfid));
        EXPECT_EQ(badge.manual_, vfs::encrypt_text(manual));
    };
}

auto user_page_code_user(const std::wstring& code, const std::wstring& group)
{
    return [=](fx_t& f, plant::vertex_handle_t v) {
        EXPECT_EQ(f.node<plant::node_gsm_code_user_t>(v).code_, code);
        EXPECT_EQ(f.node<plant::node_gsm_code_user_t>(v).group_, group);
    };
}

auto user_page_phone_user(const std::wstring& phone, const std::wstring& order)
{
    return [=](fx_t& f, plant::vertex_handle_t v) {
        EXPECT_EQ(f.node<plant::node_gsm_phone_user_t>(v).phone_, phone);
        EXPECT_EQ(f.node<plant::node_gsm_phone_user_t>(v).order_, order);
    };
}

auto user_page_call_code(const std::wstring& code)
{
    return [=](fx_t& f, plant::vertex_handle_t v) { EXPECT_EQ(f.node<plant::node_user_marlo_t>(v).call_code_, code); };
}

auto user_page_named(const std::wstring& name)
{
    return [=](fx_t& f, plant::vertex_handle_t v) { EXPECT_EQ(f.graph().data(v).get_name(), name); };
}

const user_page_case_t user_page_cases[] = {
    // Badge users.
    {"short RFID", &fx_t::bert, {{L"RFID", L"abc"}}, {L"RFID too small, minimum size is 8"}, user_page_badge_codes(L"", L"")},
    {"RFID of 20 digits cut and lowered", &fx_t::bert, {{L"RFID", L"0123456789ABCDEF0123"}}, {},
     user_page_badge_codes(L"0123456789abcdef", L"")},
    {"RFID not hexadecimal", &fx_t::bert, {{L"RFID", L"0123456g"}},
     {L"RFID Character 'g' is not allowed (only 0123456789abcdefABCDEF are)"}, user_page_badge_codes(L"", L"")},
    {"RFID of another badge in capitals", &fx_t::bert, {{L"RFID", L"ABCDEF01"}},
     {L"RFID Duplicate value: abcdef01"}, user_page_badge_codes(L"", L"")},
    {"manual code with a letter", &fx_t::bert, {{L"Manual code", L"12a4"}},
     {L"Manual code Character 'a' is not allowed (only 0123456789 are)"}, user_page_badge_codes(L"", L"")},
    {"manual code of another badge", &fx_t::bert, {{L"Manual code", L"1234"}}, {L"Manual code Duplicate value: 1234"},
     user_page_badge_codes(L"", L"")},
    {"manual code too long", &fx_t::bert, {{L"Manual code", L"123456789"}},
     {L"Manual code too long, maximum size is 8"}, user_page_badge_codes(L"", L"")},
    {"both codes taken", &fx_t::bert, {{L"RFID", L"00112233"}, {L"Manual code", L"4321"}}, {},
     user_page_badge_codes(L"00112233", L"4321")},
    {"own codes again and emptied", &fx_t::anna, {{L"RFID", L""}, {L"Manual code", L"1234"}}, {},
     user_page_badge_codes(L"", L"1234")},
    {"a refused row leaves the others stored", &fx_t::bert,
     {{L"Name", L"Bertha"}, {L"RFID", L"abc"}, {L"Manual code", L"9876"}}, {L"RFID too small, minimum size is 8"},
     [](fx_t& f, plant::vertex_handle_t v) {
         user_page_badge_codes(L"", L"9876")(f, v);
         user_page_named(L"Bertha")(f, v);
         EXPECT_EQ(f.undo_steps(), 1u);
     }},
    {"a badge name may be emptied or taken", &fx_t::bert, {{L"Name", L"Hall"}}, {}, user_page_named(L"Hall")},
    // GSM code users.
    {"code of 9 digits", &fx_t::keypad, {{L"Code:", L"123456789"}}, {L"Code: too long, maximum size is 8"},
     user_page_code_user(L"1234", L"0")},
    {"code of 2 digits", &fx_t::keypad, {{L"Code:", L"12"}}, {L"Code: too small, minimum size is 3"},
     user_page_code_user(L"1234", L"0")},
    {"code of another user", &fx_t::keypad, {{L"Code:", L"5555"}}, {L"Code: Duplicate value: 5555"},
     user_page_code_user(L"1234", L"0")},
    {"group above the range", &fx_t::keypad, {{L"Group:", L"1001"}}, {L"Group: Value above maximum 1000"},
     user_page_code_user(L"1234", L"0")},
    {"group emptied", &fx_t::keypad, {{L"Group:", L""}}, {L"Group: Value is empty"}, user_page_code_user(L"1234", L"")},
    {"code and group taken", &fx_t::keypad, {{L"Code:", L"777"}, {L"Group:", L"1000"}}, {}, user_page_code_user(L"777", L"1000")},
    // GSM telephone users.
    {"order of another phone of the unit", &fx_t::phone_b, {{L"Order:", L"2"}}, {L"Order: Duplicate value: 2"},
     user_page_phone_user(L"3355501", L"1")},
    {"order above the unit's range", &fx_t::phone_b, {{L"Order:", L"6"}}, {L"Order: Value above maximum 5"},
     user_page_phone_user(L"3355501", L"1")},
    {"order 0 under a unit", &fx_t::phone_b, {{L"Order:", L"0"}}, {L"Order: Value below minimum 1"},
     user_page_phone_user(L"3355501", L"1")},
    {"free order under the unit", &fx_t::phone_b, {{L"Order:", L"5"}}, {}, user_page_phone_user(L"3355501", L"5")},
    {"order 1 on the GSM panel", &fx_t::dial, {{L"Order:", L"1"}}, {L"Order: Value above maximum 0"},
     user_page_phone_user(L"3355501", L"0")},
    {"order 0 of another phone of the panel", &fx_t::line, {{L"Order:", L"0"}}, {}, user_page_phone_user(L"3355501", L"0")},
    {"short phone number; the order's message comes first", &fx_t::phone_b,
     {{L"Phone:", L"123456"}, {L"Order:", L"9"}},
     {L"Order: Value above maximum 5", L"Phone: too small, minimum size is 7"}, user_page_phone_user(L"3355501", L"1")},
    {"phone number with a country sign", &fx_t::phone_b, {{L"Phone:", L"+3902123"}},
     {L"Phone: Character '+' is not allowed (only 0123456789 are)"}, user_page_phone_user(L"3355501", L"1")},
    {"phone number too long", &fx_t::phone_b, {{L"Phone:", L"12345678901234567890"}},
     {L"Phone: too long, maximum size is 19"}, user_page_phone_user(L"3355501", L"1")},
    {"phone number taken", &fx_t::phone_b, {{L"Phone:", L"0039021234567"}}, {}, user_page_phone_user(L"0039021234567", L"1")},
    // Units.
    {"call code of another unit without its zeros", &fx_t::flat2, {{L"Call code", L"12"}},
     {L"Call code Duplicate value: 12"}, user_page_call_code(L"")},
    {"call code with zeros kept", &fx_t::flat2, {{L"Call code", L"0013"}}, {}, user_page_call_code(L"0013")},
    {"call code of zeros only", &fx_t::flat2, {{L"Call code", L"000"}}, {}, user_page_call_code(L"000")},
    {"call code with letters", &fx_t::flat2, {{L"Call code", L"A12"}},
     {L"Call code Character 'A' is not allowed (only 0123456789 are)"}, user_page_call_code(L"")},
    {"call code with letters, alphanumeric codes on", &fx_t::flat2, {{L"Call code", L"A12"}}, {}, user_page_call_code(L"A12"),
     true},
    {"call code too long", &fx_t::flat2, {{L"Call code", L"123456789"}}, {L"Call code too long, maximum size is 8"},
     user_page_call_code(L"")},
    // The Pilka name.
    {"Pilka name of another node", &fx_t::extra, {{L"Name", L"Hall"}}, {L"Hall Duplicate value: Hall"},
     user_page_named(L"Extra")},
    {"Pilka name of another node in other letters", &fx_t::extra, {{L"Name", L"hALL"}},
     {L"hALL Duplicate value: hALL"}, user_page_named(L"Extra")},
    {"Pilka name emptied", &fx_t::extra, {{L"Name", L""}}, {L"  cannot be empty"}, user_page_named(L"Extra")},
    {"Pilka name free", &fx_t::extra, {{L"Name", L"Lobby"}}, {}, user_page_named(L"Lobby")},
    // IP cameras: unchecked.
    {"IP camera addresses", &fx_t::web_cam, {{L"Main", L"rtsp://10.0.0.9/main"}, {L"Secondary (Nimbrel)", L"x"}}, {},
     [](fx_t& f, plant::vertex_handle_t v) {
         EXPECT_EQ(f.node<plant::node_ip_camera_t>(v).url_camera_, L"rtsp://10.0.0.9/main");
         EXPECT_EQ(f.node<plant::node_ip_camera_t>(v).url_camera_secondary_, L"x");
     }},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(cases, user_page_rows_test, ::testing::ValuesIn(user_page_cases));

// ---- apply ---------------------------------------------------------------------------------------

TEST_F(user_page_test, a_group_that_is_no_number_abandons_the_apply)
{
    window_t& panel = open(keypad);
    panel.edit_after(L"Name").type(L"Keys");
    panel.edit_after(L"Group:").type(L"x");
    EXPECT_THROW(page->apply(), doc::conversion_error_t);
    EXPECT_EQ(undo_steps(), 0u);
    EXPECT_FALSE(document.has_open_transaction());
    EXPECT_EQ(graph().data(keypad).get_name(), L"Keypad");
}

TEST_F(user_page_test, the_panel_order_is_stored_as_0_when_the_page_is_applied_unchanged)
{
    node<plant::node_gsm_phone_user_t>(dial).order_ = L"1";
    open(dial);
    page->apply();
    EXPECT_EQ(node<plant::node_gsm_phone_user_t>(dial).order_, L"0");
    EXPECT_EQ(undo_steps(), 1u);
    EXPECT_TRUE(messages().empty());
}

TEST_F(user_page_test, a_changed_plate_is_linked_in_the_same_undo_step_without_a_node_update)
{
    const auto* before = &graph().data(cam);
    window_t& panel = open(cam);
    ASSERT_TRUE(panel.combo_after(L"Camera of plate:").pick(L"Entrance"));
    page->apply();
    EXPECT_EQ(undo_steps(), 1u);
    EXPECT_EQ(&graph().data(cam), before) << "the node itself is not replaced";
    EXPECT_EQ(graph().get_degree(entrance_cameras), 2u);
    document.undo(document);
    EXPECT_EQ(graph().get_degree(entrance_cameras), 1u);
}

TEST_F(user_page_test, the_aux_event_is_stored_with_the_plate_link_as_one_step)
{
    window_t& panel = open(cam);
    panel.combo_after(L"Camera of plate:").pick(L"Entrance");
    panel.combo_after(L"Door open twin Aux").pick(L"Aux 16");
    page->apply();
    EXPECT_EQ(node<plant::node_camera_t>(cam).aux_, 48u);
    EXPECT_EQ(graph().get_degree(entrance_cameras), 2u);
    EXPECT_EQ(undo_steps(), 1u);
    document.undo(document);
    EXPECT_EQ(node<plant::node_camera_t>(cam).aux_, 0u);
    EXPECT_EQ(graph().get_degree(entrance_cameras), 1u);
}

TEST_F(user_page_test, an_aux_event_without_a_selection_abandons_the_apply_and_the_plate_link)
{
    window_t& panel = open(cam);
    panel.combo_after(L"Camera of plate:").pick(L"Entrance");
    panel.combo_after(L"Door open twin Aux").select(-1);
    try {
        page->apply();
        ADD_FAILURE() << "no error";
    } catch (const doc::document_exception_simple_t& e) {
        EXPECT_STREQ(e.what(), "Select one item from the drop-down menu");
    }
    EXPECT_EQ(graph().get_degree(entrance_cameras), 1u);
    EXPECT_EQ(undo_steps(), 0u);
    EXPECT_FALSE(document.has_open_transaction());
}

TEST_F(user_page_test, installing_twice_keeps_one_hook_and_other_nodes_keep_their_page)
{
    plant::install_user_pages();
    window_t& panel = open(gsm_panel);
    EXPECT_EQ(user_pages_visible_labels(panel).at(1), L"Name");
    EXPECT_THROW(panel.edit_after(L"RFID"), gui::headless::not_found_t);
    open(anna);
    EXPECT_EQ(user_pages_visible_labels(*frame.children().back()).front(), L"User properties");
}
