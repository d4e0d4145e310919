#include "core/categories.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include <boost/archive/archive_exception.hpp>

#include "archive_test_util.hpp"
#include "core/archive_errors.hpp"

namespace {

using plant::category_mask_t;

TEST(CategoriesTest, Names)
{
    struct {
        int category;
        const char* name;
    } cases[] = {
        {0, "none_e"},        {6, "tarnsubline_e"},   {11, "tarnusers_e"},   {14, "address_alloc_e"},
        {44, "porters_tarn_e"}, {48, "sub_block_ip"}, {54, "generic_data_e"}, {75, "user_kestro_e"},
        {76, "ui_template_e"}, {77, "last_category_e"}, {78, "pad 78"},     {200, "pad 200"},
        {-1, "pad -1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plant::category_name(c.category), c.name) << c.category;
    EXPECT_EQ(plant::category_count, 78);
}

TEST(CategoriesTest, TreeMaskHoldsTheContainmentCategories)
{
    const category_mask_t& tree = plant::tree_categories();
    EXPECT_EQ(&tree, &plant::tree_categories());  // built once
    const int outside[] = {0, 4, 5, 14, 15, 16, 18, 21, 22, 24, 28, 29, 39, 40, 54, 59, 76, 77};
    int members = 0;
    for (int c = 0; c < 96; ++c) {
        bool expected = c < 78 && std::find(std::begin(outside), std::end(outside), c) == std::end(outside);
        EXPECT_EQ(tree.test(static_cast<unsigned>(c)), expected) << c;
        members += tree.test(static_cast<unsigned>(c)) ? 1 : 0;
    }
    EXPECT_EQ(members, 60);
    EXPECT_TRUE(tree.test(plant::access_ctrl_jw16e_e));
    EXPECT_FALSE(tree.test(plant::plate_jw16e_e));
}

category_mask_t sample_mask()
{
    category_mask_t mask;
    mask.set(plant::plimplant_e).set(plant::module_combo_e).set(95);
    return mask;
}

TEST(CategoriesTest, MaskStoredFormInXml)
{
    const std::wstring xml = test::save_xml(sample_mask(), "mask_");
    const std::wstring flat = test::compact(xml);
    EXPECT_NE(flat.find(L"tracking_level=\"0\" version=\"0\"><bits_>"), std::wstring::npos) << xml;
    EXPECT_NE(flat.find(L"<bits_><count>3</count><item>2</item><item>268435456</item><item>2147483648</item></bits_>"),
              std::wstring::npos)
        << xml;

    category_mask_t back;
    test::load_xml(xml, back, "mask_");
    EXPECT_EQ(back, sample_mask());
}

TEST(CategoriesTest, MaskStoredFormMatchesABuiltInArrayInTheTextArchive)
{
    // The "bits_" item has the layout of a built-in array of three words.
    struct reference_t {
        std::uint32_t bits_[3] = {2, 268435456, 2147483648u};
        void serialize(boost::archive::text_woarchive& ar, unsigned) { ar & bits_; }
    } reference;
    std::wostringstream os;
    test::register_node_classes();
    {
        boost::archive::text_woarchive ar(os);
        ar << reference;
    }
    EXPECT_EQ(test::save_text(sample_mask()), os.str());

    category_mask_t back;
    test::load_text(test::save_text(sample_mask()), back);
    EXPECT_EQ(back, sample_mask());
}

TEST(CategoriesTest, StoredWordCountOtherThanThreeIsRefused)
{
    const std::wstring good = test::save_xml(sample_mask(), "mask_");
    std::wstring four = good;
    ASSERT_TRUE(test::replace_once(four, L"<count>3</count>", L"<count>4</count>"));
    ASSERT_TRUE(test::replace_once(four, L"</bits_>", L"<item>7</item></bits_>"));
    std::wstring two = good;
    ASSERT_TRUE(test::replace_once(two, L"<count>3</count>", L"<count>2</count>"));
    ASSERT_TRUE(test::replace_once(two, L"<item>2147483648</item>", L""));

    for (const std::wstring* text : {&four, &two}) {
        category_mask_t back;
        back.set(7);
        EXPECT_THROW(test::load_xml(*text, back, "mask_"), boost::archive::archive_exception);
    }
}

TEST(CategoriesTest, NewerMaskVersionIsRefused)
{
    std::wstring xml = test::save_xml(sample_mask(), "mask_");
    ASSERT_TRUE(test::replace_once(xml, L"version=\"0\">", L"version=\"1\">", L"<mask_"));
    category_mask_t back;
    EXPECT_THROW(test::load_xml(xml, back, "mask_"), plant::archive_version_error_t);
}

} // namespace
