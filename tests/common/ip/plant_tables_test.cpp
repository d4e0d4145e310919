// The offered-type tables of the GSM, Plim and Tarn plant types as the program composes them
// from the rows its families declare: their sizes and shapes, the types each offers, and where
// the users' and the panel catalogue's types stand in them. The tables of the IP plant types are
// pinned row by row by the golden file (offered_types_golden_test.cpp).
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "common/ip/ip_fixture.hpp"
#include "core/device_type.hpp"
#include "core/document_gsm.hpp"
#include "core/document_plim.hpp"
#include "core/document_tarn.hpp"
#include "core/offered_types.hpp"
#include "support/param_name.hpp"

namespace {

// The families installed as the program installs them, so that their rows are declared.
struct installed_families : ::testing::Test {
    ip_test::layers_t layers;
};

// ---- the core plant types' tables ---------------------------------------------------------------------

std::vector<std::wstring> keys_of(const doc::device_type_ref_t* table)
{
    std::vector<std::wstring> keys;
    for (; table->key; ++table)
        keys.push_back(table->key);
    return keys;
}

struct family_tables : installed_families {};

TEST_F(family_tables, sizes_and_shapes)
{
    EXPECT_EQ(keys_of(doc::gsm_device_types()).size(), 22u);
    EXPECT_EQ(keys_of(doc::plim_device_types()).size(), 93u);
    EXPECT_EQ(keys_of(doc::plim_mb_device_types()).size(), 113u);
    EXPECT_EQ(keys_of(doc::tarn_device_types()).size(), 83u);
    EXPECT_EQ(keys_of(doc::single_plate_tarn_device_types()).size(), 62u);

    // Multi block: single block 1-20, the 20 Tarn entries, single block 21-93.
    const doc::device_type_ref_t* single = doc::plim_device_types();
    const doc::device_type_ref_t* multi = doc::plim_mb_device_types();
    for (int i = 0; i < 93; ++i) {
        const doc::device_type_ref_t& m = multi[i < 20 ? i : i + 20];
        EXPECT_EQ(std::wstring(m.key), single[i].key) << i;
        EXPECT_EQ(m.level, single[i].level);
        EXPECT_EQ(m.collapsed, single[i].collapsed);
    }
    EXPECT_EQ(std::wstring(multi[20].key), L"block_tarn");
    EXPECT_EQ(std::wstring(multi[39].key), L"camera");
    EXPECT_EQ(multi[39].level, 3u);

    // A few rows checked against the lists.
    EXPECT_EQ(std::wstring(doc::gsm_device_types()[4].key), L"text_transl");
    EXPECT_TRUE(doc::gsm_device_types()[4].collapsed);
    EXPECT_EQ(std::wstring(doc::tarn_device_types()[82].key), L"nuvel");
    EXPECT_EQ(std::wstring(doc::single_plate_tarn_device_types()[28].key), L"pilka_multi_user");
    EXPECT_TRUE(doc::single_plate_tarn_device_types()[28].collapsed);
}

struct allowed_case_t {
    const wchar_t* key;
    bool gsm, plim, plim_mb, tarn, single_plate;
};

class allowed_types_test : public ::testing::TestWithParam<allowed_case_t> {
    ip_test::layers_t layers;
};

TEST_P(allowed_types_test, per_family)
{
    const allowed_case_t& c = GetParam();
    doc::document_gsm_t gsm;
    doc::document_plim_t plim;
    doc::document_plim_mb_t plim_mb;
    doc::document_tarn_t tarn;
    doc::document_single_plate_tarn_t single_plate;
    EXPECT_EQ(doc::is_device_type_allowed(gsm, c.key), c.gsm);
    EXPECT_EQ(doc::is_device_type_allowed(plim, c.key), c.plim);
    EXPECT_EQ(doc::is_device_type_allowed(plim_mb, c.key), c.plim_mb);
    EXPECT_EQ(doc::is_device_type_allowed(tarn, c.key), c.tarn);
    EXPECT_EQ(doc::is_device_type_allowed(single_plate, c.key), c.single_plate);
}

INSTANTIATE_TEST_SUITE_P(keys, allowed_types_test,
                         ::testing::Values(allowed_case_t{L"pozz-zefra", true, true, true, false, false},
                                           allowed_case_t{L"gresk3outputs", true, true, true, false, false},
                                           allowed_case_t{L"plate_tarn_a", false, false, true, true, false},
                                           allowed_case_t{L"block_tarn", false, false, true, true, false},
                                           allowed_case_t{L"corvane-4", false, false, true, true, false},
                                           allowed_case_t{L"porter-tarn", false, true, true, true, false},
                                           allowed_case_t{L"relay", true, true, true, false, false},
                                           allowed_case_t{L"plate-gsm", true, false, false, false, false},
                                           allowed_case_t{L"plate-mod", false, false, false, false, true},
                                           allowed_case_t{L"block_ossel", false, false, false, false, false}),
                         [](const auto& info) { return test::name_part(info.param.key); });

// ---- the users' types in the palettes -----------------------------------------------------------------

// The keys of the users family's types.
bool is_user_key(const std::wstring& key)
{
    namespace ti = doc::typeinfo;
    static const std::set<std::wstring> keys = {
        ti::badge_group, ti::badge_user, ti::camera, ti::camerasel, ti::camerasel01,
        ti::devroot, ti::gsm_user, ti::gsm_user_code, ti::gsm_user_plate, ti::gsm_user_telephone,
        ti::gsm_users, ti::ip_camera, ti::pilka_multi_user, ti::pozz_zefra, ti::unknown,
        ti::unknown_tarn, ti::user_marlo, ti::users};
    return keys.count(key) != 0;
}

// The entries of the users family's keys in a palette table, in table order: "key level" with
// "f" for a flagged entry.
std::vector<std::string> user_entries(const doc::device_type_ref_t* table)
{
    std::vector<std::string> out;
    for (const doc::device_type_ref_t* entry = table; entry->key; ++entry)
        if (is_user_key(entry->key))
            out.push_back(to_utf8(entry->key) + " " + std::to_string(entry->level) + (entry->collapsed ? "f" : ""));
    return out;
}

struct user_types : installed_families {};

TEST_F(user_types, plant_documents_offer_the_types_in_their_palettes)
{
    using list_t = std::vector<std::string>;
    const list_t tree = {"users 1", "user_marlo 2", "pilka_multi_user 3", "badge_group 2f", "badge 3f"};
    auto join = [](std::initializer_list<list_t> parts) {
        list_t out;
        for (const list_t& part : parts)
            out.insert(out.end(), part.begin(), part.end());
        return out;
    };
    EXPECT_EQ(user_entries(doc::gsm_device_types()),
              (list_t{"devroot 0", "gsm_users 1", "gsm_user 2", "gsm_user_telephone 3", "gsm_user_code 3",
                      "gsm_user_plate 3", "pozz-zefra 0"}));
    EXPECT_EQ(user_entries(doc::plim_device_types()),
              join({{"devroot 0", "camerasel 2", "camera 3", "camera 2", "pilka_multi_user 2"}, tree, {"unknown-tarn 0", "pozz-zefra 0"}}));
    EXPECT_EQ(user_entries(doc::plim_mb_device_types()),
              join({{"devroot 0", "camerasel 2", "camera 3", "qmb01 2", "camera 3", "camera 2", "pilka_multi_user 2"},
                    tree,
                    {"unknown-tarn 0", "pozz-zefra 0"}}));
    EXPECT_EQ(user_entries(doc::tarn_device_types()),
              join({{"devroot 0", "qmb01 2", "camera 3", "camera 2"}, tree, {"unknown-tarn 0"}}));
    EXPECT_EQ(user_entries(doc::single_plate_tarn_device_types()),
              (list_t{"devroot 0", "camera 2", "users 1", "user_marlo 2", "pilka_multi_user 3f", "unknown-tarn 0"}));
    // The root entry leads every table.
    for (const doc::device_type_ref_t* table : {doc::gsm_device_types(), doc::plim_device_types(),
                                                doc::plim_mb_device_types(), doc::tarn_device_types(),
                                                doc::single_plate_tarn_device_types()})
        EXPECT_EQ(std::wstring(table[0].key), L"devroot");
}

// ---- the panel catalogue in the palettes -------------------------------------------------------------

struct offer_t {
    int level; // -1: not offered
    bool flag;
};

offer_t offer_in(const doc::device_type_ref_t* table, const std::wstring& key)
{
    for (; table && table->key; ++table)
        if (key == table->key)
            return {static_cast<int>(table->level), table->collapsed};
    return {-1, false};
}

struct panel_types_test : installed_families {};

TEST_F(panel_types_test, the_plant_documents_offer_the_catalogue_as_its_table_says)
{
    struct row_t {
        std::vector<const wchar_t*> keys;
        offer_t plim_mb, plim, tarn, single_plate_tarn;
    };
    const offer_t no{-1, false};
    const std::vector<row_t> rows = {
        {{L"plate_plim_a", L"plate_plim_va", L"plate_vrel_a", L"plate_vrel_av", L"hxvt-08", L"hxt-08"}, {2, false}, {2, false}, no, no},
        {{L"plate_ip_av", L"plate_ip_a", L"plate-modip-av", L"plate-modip-a", L"plate-kelvane"}, no, no, no, no},
        {{L"plate_tarn_a", L"plate_tarn_av", L"corvane-4", L"corvane-a4", L"hxvt-01", L"hxt-01"}, {2, false}, no, {2, false}, no},
        {{L"corvane-2"}, no, no, no, no},
        {{L"keyboard", L"rfid_reader", L"gorra_module"}, {2, true}, {2, true}, {2, true}, no},
        {{L"module-combo"}, {2, true}, {2, true}, {2, true}, {2, true}},
        {{L"text_transl"}, {3, true}, {3, true}, {3, true}, {3, true}},
        {{L"module-glm4", L"module-glm8"}, {2, true}, {2, true}, {2, true}, no},
        {{L"module-hrn2", L"tradesman"}, {2, true}, {2, true}, no, no},
        {{L"plate_acc"}, {1, true}, {1, true}, {1, true}, {1, true}},
        {{L"plate-mod-acc"}, {1, false}, {1, false}, {1, false}, {1, false}},
        {{L"plate-mod"}, no, no, no, {1, false}},
    };
    struct document_column_t {
        const char* name;
        const doc::device_type_ref_t* table;
        offer_t row_t::*offer;
    };
    const document_column_t columns[] = {{"plim_mb", doc::plim_mb_device_types(), &row_t::plim_mb},
                                         {"plim", doc::plim_device_types(), &row_t::plim},
                                         {"tarn", doc::tarn_device_types(), &row_t::tarn},
                                         {"single_plate_tarn", doc::single_plate_tarn_device_types(), &row_t::single_plate_tarn}};
    std::size_t keys = 0;
    for (const row_t& row : rows)
        for (const wchar_t* key : row.keys) {
            ++keys;
            for (const document_column_t& column : columns) {
                const offer_t want = row.*column.offer;
                const offer_t got = offer_in(column.table, key);
                EXPECT_EQ(got.level, want.level) << column.name << " " << to_utf8(key);
                if (want.level >= 0) {
                    EXPECT_EQ(got.flag, want.flag) << column.name << " " << to_utf8(key);
                }
            }
        }
    EXPECT_EQ(keys, 30u) << "every catalogue key once (\"corvane-2\" stands for both types)";
    // The translation is listed right after the Fastel module.
    for (const document_column_t& column : columns) {
        const doc::device_type_ref_t* entry = column.table;
        while (entry->key && std::wstring(entry->key) != L"module-combo")
            ++entry;
        ASSERT_NE(entry->key, nullptr) << column.name;
        EXPECT_EQ(std::wstring(entry[1].key), L"text_transl") << column.name;
    }
}

// ---- the declarations ---------------------------------------------------------------------------------

// No two groups of rows share a place of one table: their order would depend on the link order.
struct offered_rows : installed_families {};

TEST_F(offered_rows, no_two_groups_share_a_place_of_a_table)
{
    EXPECT_TRUE(doc::offered_place_clashes().empty()) << to_utf8(doc::offered_place_clashes().front());
}

} // namespace
