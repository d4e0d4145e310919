// The duplicate-value checks of user fields and the emptiness check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "common/core/doc_fixture.hpp"
#include "core/plant.hpp"
#include "devtypes/unique_check.hpp"
#include "devtypes/user_nodes.hpp"
#include "shell/encryption.hpp"

namespace {

// A root with two unit groups ("gsm_user") and a plain group; one unit hangs nowhere.
class UniqueCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        vfs::reset_encryption_key();
        test::doc_builder_t b(document_);
        root_ = b.node(L"Plant", &uniq_root_type_);
        root_pad_ = b.pad(root_, plant::plimplant_e);
        unit_a_ = add_under(root_pad_, boost::make_shared<plant::node_named_t>(L"Unit A", &uniq_unit_type_));
        unit_b_ = add_under(root_pad_, boost::make_shared<plant::node_named_t>(L"Unit B", &uniq_unit_type_));
        group_ = add_under(root_pad_, boost::make_shared<plant::node_named_t>(L"Group", &uniq_group_type_));
        loose_ = b.node(L"Loose", &uniq_group_type_);
        pad_a_ = b.pad(unit_a_, plant::badge_group_e);
        pad_b_ = b.pad(unit_b_, plant::badge_group_e);
        pad_group_ = b.pad(group_, plant::badge_group_e);
        pad_loose_ = b.pad(loose_, plant::badge_group_e);
    }

    plant::vertex_handle_t add_under(plant::vertex_handle_t pad, boost::shared_ptr<plant::vertex_data_t> data)
    {
        plant::vertex_handle_t v = document_.plant_.add_vertex(data);
        document_.plant_.add_edge(pad, v, 0, plant::attach_color_e);
        return v;
    }
    // A badge whose manual code and RFID are both `code`, and a given IR code.
    plant::vertex_handle_t badge(plant::vertex_handle_t pad, const std::wstring& code, const std::wstring& ir = L"")
    {
        auto node = boost::make_shared<plant::node_badge_user_t>(L"Badge", &uniq_user_type_, code);
        if (!ir.empty())
            node->exchange_ircode(vfs::encrypt_text(ir));
        return add_under(pad, node);
    }
    plant::vertex_handle_t unit(plant::vertex_handle_t pad, const std::wstring& call_code)
    {
        auto node = boost::make_shared<plant::node_user_marlo_t>(L"Flat", &uniq_user_type_);
        node->call_code_ = call_code;
        return add_under(pad, node);
    }
    plant::vertex_handle_t phone(plant::vertex_handle_t pad, const std::wstring& order)
    {
        auto node = boost::make_shared<plant::node_gsm_phone_user_t>(L"Phone", &uniq_user_type_);
        node->order_ = order;
        return add_under(pad, node);
    }
    plant::vertex_handle_t code_user(plant::vertex_handle_t pad, const std::wstring& code)
    {
        auto node = boost::make_shared<plant::node_gsm_code_user_t>(L"Code", &uniq_user_type_);
        node->code_ = code;
        return add_under(pad, node);
    }

    test::test_type_t uniq_root_type_{L"devroot", 0x08};
    test::test_type_t uniq_unit_type_{L"gsm_user", 0x18};
    test::test_type_t uniq_group_type_{L"uniq-group", 0x18};
    test::test_type_t uniq_user_type_{L"uniq-user", 0x50};
    test::test_document_t document_;
    const plant::plant_t& plant_ = document_.plant_;
    plant::vertex_handle_t root_ = nullptr, root_pad_ = nullptr;
    plant::vertex_handle_t unit_a_ = nullptr, unit_b_ = nullptr, group_ = nullptr, loose_ = nullptr;
    plant::vertex_handle_t pad_a_ = nullptr, pad_b_ = nullptr, pad_group_ = nullptr, pad_loose_ = nullptr;
};

struct uniq_case_t {
    const wchar_t* typed;
    const wchar_t* error;
};

void expect_cases(const doc::unique_value_check_t& check, const std::vector<uniq_case_t>& cases, const char* what)
{
    for (const auto& c : cases)
        EXPECT_EQ(check.check(c.typed), c.error) << what << ": " << to_utf8(c.typed);
}

TEST_F(UniqueCheckTest, BadgeCodesCompareDecryptedAndIgnoringAsciiCase)
{
    const plant::vertex_handle_t edited = badge(pad_group_, L"EDIT", L"7E7E");
    badge(pad_group_, L"AB12", L"C0DE");
    badge(pad_loose_, L"L00SE");                        // not linked to the root
    add_under(pad_group_, boost::make_shared<plant::node_named_t>(L"ab34", &uniq_group_type_));
    const std::vector<uniq_case_t> codes = {
        {L"ab12", L"Duplicate value: ab12"},
        {L"AB12", L"Duplicate value: AB12"},
        {L"ab1", L""},
        {L"EDIT", L""},     // the edited user's own value
        {L"l00se", L""},    // only a user outside the tree has it
        {L"ab34", L""},     // a node of another class named so
        {L"", L""},         // empty is never a duplicate
    };
    expect_cases(doc::unique_rfid_check(plant_, edited), codes, "rfid");
    expect_cases(doc::unique_manual_code_check(plant_, edited), codes, "manual");
    expect_cases(doc::unique_ircode_check(plant_, edited),
                 {{L"c0de", L"Duplicate value: c0de"}, {L"ab12", L""}, {L"7e7e", L""}}, "ir");
    // The empty codes of other users never match an empty text.
    badge(pad_group_, L"");
    EXPECT_EQ(doc::unique_ircode_check(plant_, edited).check(L""), L"");
}

TEST_F(UniqueCheckTest, CallCodesDropLeadingZeros)
{
    const plant::vertex_handle_t edited = unit(pad_group_, L"7");
    unit(pad_group_, L"0012");
    unit(pad_group_, L"000");
    unit(pad_group_, L"0A1");
    unit(pad_loose_, L"55");
    expect_cases(doc::unique_call_code_check(plant_, edited),
                 {
                     {L"12", L"Duplicate value: 12"},
                     {L"0012", L"Duplicate value: 0012"},
                     {L"00012", L"Duplicate value: 00012"},
                     {L"0", L""},     // zeros only stay as they are: "0" is not "000"
                     {L"000", L"Duplicate value: 000"},
                     {L"a1", L"Duplicate value: a1"},
                     {L"120", L""},
                     {L"7", L""},
                     {L"55", L""},
                 },
                 "call code");
}

TEST_F(UniqueCheckTest, OrdersCompareOnlyInsideTheirUnit)
{
    const plant::vertex_handle_t edited = phone(pad_a_, L"1");
    phone(pad_a_, L"2");
    phone(pad_b_, L"3");
    ASSERT_EQ(doc::gsm_user_scope(plant_, edited), unit_a_);
    const doc::unique_value_check_t check = doc::unique_order_check(plant_, edited, doc::gsm_user_scope(plant_, edited));
    expect_cases(check, {{L"2", L"Duplicate value: 2"}, {L"3", L""}, {L"1", L""}}, "order");
    // Without a scope the whole plant counts.
    EXPECT_EQ(doc::unique_order_check(plant_, edited, nullptr).check(L"3"), L"Duplicate value: 3");
    EXPECT_EQ(doc::gsm_user_scope(plant_, phone(pad_group_, L"4")), nullptr);
    EXPECT_EQ(doc::gsm_user_scope(plant_, nullptr), nullptr);
}

TEST_F(UniqueCheckTest, AccessCodesAndTheGenericForm)
{
    const plant::vertex_handle_t edited = code_user(pad_group_, L"1111");
    code_user(pad_group_, L"12ab");
    badge(pad_group_, L"9999");
    expect_cases(doc::unique_code_check(plant_, edited),
                 {{L"12AB", L"Duplicate value: 12AB"}, {L"9999", L""}, {L"1111", L""}}, "code");
    // Any getter of a base class, e.g. the badge's identifier ("rfid manual").
    const auto by_identifier =
        doc::make_unique_value_check<plant::node_badge_user_t>(plant_, nullptr, nullptr, &plant::vertex_data_t::get_identifier);
    const std::wstring identifier = plant_.data(badge(pad_group_, L"5555")).get_identifier();
    EXPECT_EQ(by_identifier.check(identifier), L"Duplicate value: " + identifier);
    EXPECT_EQ(by_identifier.check(L"12ab"), L"");
}

TEST(NotEmptyValidator, RefusesOnlyTheEmptyText)
{
    const doc::not_empty_validator_t check;
    EXPECT_EQ(check.check(L""), L" cannot be empty");
    EXPECT_EQ(check(L" "), L"");
    EXPECT_EQ(check(L"x"), L"");
}

TEST(StripLeadingZeros, KeepsTextsOfZerosOnly)
{
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"0012", L"12"}, {L"12", L"12"}, {L"000", L"000"}, {L"0", L"0"}, {L"", L""}, {L"0A0", L"A0"}, {L"00 1", L" 1"},
    };
    for (const auto& [text, stripped] : cases)
        EXPECT_EQ(stdext::strip_leading_zeros(text), stripped) << to_utf8(text);
}

} // namespace
