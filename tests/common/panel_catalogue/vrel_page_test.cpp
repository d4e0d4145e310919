// The Vrel panel's own rows: the date format, the two language lists offered by the
// resource packages, the porter the panel calls and the display of access-control users.
#include "panel_catalogue/vrel_page.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "common/panels/tarn_vrel_page_fixture.hpp"

namespace vrel_page_test {

using namespace tvf_test;

inline constexpr wchar_t vrel_key[] = L"plate_vrel_a";

template <const wchar_t* KEY>
class vrel_porter_type_t : public doc::type_helper_t<vrel_porter_type_t<KEY>, KEY> {
public:
    vrel_porter_type_t() : doc::type_helper_t<vrel_porter_type_t<KEY>, KEY>(descriptor()) {}
    static const doc::device_descriptor_t& descriptor()
    {
        static const doc::device_descriptor_t record{L"test.ico", KEY, L"", L"", 0};
        return record;
    }
};

inline constexpr wchar_t vrel_porter_group_key[] = L"porter_group";
inline constexpr wchar_t vrel_porter_sip_key[] = L"porter_sip";
inline doc::device_type_registrar_t vrel_register_group{vrel_porter_group_key,
                                                        &vrel_porter_type_t<vrel_porter_group_key>::create_instance};
inline doc::device_type_registrar_t vrel_register_sip{vrel_porter_sip_key,
                                                      &vrel_porter_type_t<vrel_porter_sip_key>::create_instance};

doc::device_type_info_t* vrel_registered(const std::wstring& key)
{
    doc::device_type_factory_t factory = nullptr;
    return doc::find_device_type(key, factory) && factory ? factory() : nullptr;
}

// Root - Vrel panel (with its porter-call pad), a porter group and a SIP porter; a skin
// folder offering German texts and voice, Italian texts.
struct vrel_page_fixture_t : tvf_page_t {
    vrel_page_fixture_t()
    {
        for (const char* f : {"it/default.txt", "de/default.txt", "de/vocal.skin"})
            skin.file(f);
        panel = fx.hang(boost::make_shared<plant::node_plate_vrel_t>(L"Vrel", test::keyed_type<vrel_key>(), L""));
        porter_pad = fx.pad(panel, plant::porter_call_e, 1);
        group = fx.hang(boost::make_shared<plant::node_named_t>(L"Porters", vrel_registered(vrel_porter_group_key)));
        fx.hang(boost::make_shared<plant::node_named_t>(L"Porter", vrel_registered(vrel_porter_sip_key)));
        node().text_lang_ = L"it";
        node().vocal_lang_ = L"de";
    }
    plant::node_plate_vrel_t& node() { return fx.node<plant::node_plate_vrel_t>(panel); }
    std::vector<std::wstring> porters()
    {
        std::vector<std::wstring> out;
        for (auto [it, end] = fx.plant().incident_edges(porter_pad); it != end; ++it)
            if (fx.plant().edge_color(*it) != plant::own_pad_color_e)
                out.push_back(fx.plant().data(fx.plant().far_end(*it)).get_name());
        return out;
    }

    tvf_skin_folder_t skin;
    plant::vertex_handle_t panel = nullptr;
    plant::vertex_handle_t porter_pad = nullptr;
    plant::vertex_handle_t group = nullptr;
};

TEST(vrel_page, own_rows_follow_the_plim_rows_and_an_unchanged_page_commits_nothing)
{
    vrel_page_fixture_t p;
    auto& w = p.open(p.panel);
    const auto labels = p.visible_labels();
    const std::vector<std::wstring> own{L"Date and time format", L"Text language", L"Voice language", L"Porter call",
                                        L"Access control users"};
    auto first = std::find(labels.begin(), labels.end(), own.front());
    ASSERT_NE(first, labels.end());
    EXPECT_EQ(std::vector<std::wstring>(first, first + static_cast<std::ptrdiff_t>(own.size())), own);
    EXPECT_LT(std::find(labels.begin(), labels.end(), L"Door status contact"), first);

    EXPECT_EQ(w.combo_after(L"Text language").entry_texts(),
              (std::vector<std::wstring>{L"German", L"Italian", L"Vadiv"}));
    EXPECT_EQ(w.combo_after(L"Text language").get_text(), L"Italian");
    EXPECT_EQ(w.combo_after(L"Voice language").entry_texts(), (std::vector<std::wstring>{L"German", L"Vadiv"}));
    EXPECT_EQ(w.combo_after(L"Voice language").get_text(), L"German");
    EXPECT_EQ(w.combo_after(L"Porter call").entry_texts(),
              (std::vector<std::wstring>{L"Porters", L"Porter", L"<None>"}));
    EXPECT_EQ(w.combo_after(L"Porter call").get_text(), L"<None>");
    p.page->apply();
    EXPECT_EQ(p.fx.undo_steps(), 0u);
}

struct vrel_choice_case_t {
    const char* name;
    const wchar_t* row;
    const wchar_t* pick;
    std::uint32_t date, hide_users;
    std::wstring text_lang, vocal_lang;
};

class vrel_page_choice : public ::testing::TestWithParam<vrel_choice_case_t> {};

TEST_P(vrel_page_choice, stores_the_value_of_the_chosen_entry_as_one_undo_step)
{
    const vrel_choice_case_t& c = GetParam();
    vrel_page_fixture_t p;
    p.node().date_enabled_ = 1;
    auto& w = p.open(p.panel);
    ASSERT_TRUE(w.combo_after(c.row).pick(c.pick));
    p.page->apply();
    EXPECT_EQ(p.node().date_enabled_, c.date);
    EXPECT_EQ(p.node().hide_users_, c.hide_users);
    EXPECT_EQ(p.node().text_lang_, c.text_lang);
    EXPECT_EQ(p.node().vocal_lang_, c.vocal_lang);
    ASSERT_EQ(p.fx.undo_steps(), 1u);
    p.fx.document.undo(p.fx.document);
    EXPECT_EQ(p.node().date_enabled_, 1u);
    EXPECT_EQ(p.node().text_lang_, L"it");
}

const vrel_choice_case_t vrel_choice_cases[] = {
    {"month_day_year_24h_dst", L"Date and time format", L"Month/Day/Year, 24H, DST", 19, 0, L"it", L"de"},
    {"day_month_year_12h_dst", L"Date and time format", L"Day/Month/Year, 12H, DST", 16, 0, L"it", L"de"},
    {"dont_show", L"Date and time format", L"Don't show", 8, 0, L"it", L"de"},
    {"hide_all_users", L"Access control users", L"Hide all", 1, 1, L"it", L"de"},
    {"another_text_package", L"Text language", L"German", 1, 0, L"de", L"de"},
    {"built_in_voice", L"Voice language", L"Vadiv", 1, 0, L"it", L""},
};

INSTANTIATE_TEST_SUITE_P(cases, vrel_page_choice, ::testing::ValuesIn(vrel_choice_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(vrel_page, tone_rows_close_the_page_and_offer_the_feedback_type)
{
    vrel_page_fixture_t p;
    auto& w = p.open(p.panel);
    EXPECT_FALSE(p.shows(L"Feedback type"));
    ASSERT_TRUE(w.checkbox(L"Customize feedback tone use").toggle());
    const auto labels = p.visible_labels();
    const auto users = std::find(labels.begin(), labels.end(), L"Access control users");
    ASSERT_NE(users, labels.end());
    EXPECT_EQ(std::vector<std::wstring>(users + 1, labels.end()),
              (std::vector<std::wstring>{L"Call ring", L"Feedback type"}));
    ASSERT_TRUE(w.combo_after(L"Feedback type").pick(L"Use tones"));
    p.page->apply();
    EXPECT_EQ(p.node().tunes_enabled_, 0x08u);
}

TEST(vrel_page, an_absent_package_shows_no_selection_and_is_kept)
{
    vrel_page_fixture_t p;
    p.node().text_lang_ = L"pt";
    auto& w = p.open(p.panel);
    EXPECT_EQ(w.combo_after(L"Text language").get_text(), L"");
    p.page->apply();
    EXPECT_EQ(p.node().text_lang_, L"pt");
    EXPECT_EQ(p.fx.undo_steps(), 0u);
}

TEST(vrel_page, a_date_format_no_entry_offers_refuses_the_apply)
{
    vrel_page_fixture_t p;
    p.node().date_enabled_ = 9;
    auto& w = p.open(p.panel);
    ASSERT_TRUE(w.combo_after(L"Access control users").pick(L"Hide all"));
    EXPECT_THROW(p.page->apply(), doc::document_exception_simple_t);
    EXPECT_EQ(p.node().hide_users_, 0u);
    EXPECT_EQ(p.fx.undo_steps(), 0u);
}

TEST(vrel_page, porter_call_attaches_the_chosen_porter_as_one_undo_step)
{
    vrel_page_fixture_t p;
    ASSERT_TRUE(p.open(p.panel).combo_after(L"Porter call").pick(L"Porters"));
    p.page->apply();
    EXPECT_EQ(p.porters(), std::vector<std::wstring>{L"Porters"});
    ASSERT_EQ(p.fx.undo_steps(), 1u);
    p.fx.document.undo(p.fx.document);
    EXPECT_TRUE(p.porters().empty());
    p.fx.document.redo(p.fx.document);

    auto& w = p.open(p.panel);
    EXPECT_EQ(w.combo_after(L"Porter call").get_text(), L"Porters");
    ASSERT_TRUE(w.combo_after(L"Porter call").pick(L"<None>"));
    p.page->apply();
    EXPECT_TRUE(p.porters().empty());
    EXPECT_EQ(p.fx.undo_steps(), 2u);
}

} // namespace vrel_page_test
