// Validators of typed field values and the field bindings that report refused values.
#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "common/core/doc_fixture.hpp"
#include "core/plant.hpp"
#include "devtypes/field_binding.hpp"
#include "devtypes/validation.hpp"
#include "gui/headless_factory.hpp"

namespace {

struct text_case_t {
    std::wstring text;
    std::wstring error;
};

std::wstring repeat(const std::wstring& piece, int count)
{
    std::wstring text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

TEST(RangeValidator, MessagesForBadValues)
{
    const doc::range_validator_t range{1, 25};
    const std::vector<text_case_t> cases = {
        {L"", L"Value is empty"},
        {L"0", L"Value below minimum 1"},
        {L"-3", L"Value below minimum 1"},
        {L"26", L"Value above maximum 25"},
        {L"1", L""},
        {L"25", L""},
        {L"+7", L""},
        {L"007", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(range(c.text), c.error) << "text '" << std::string(c.text.begin(), c.text.end()) << "'";
}

TEST(RangeValidator, TextThatIsNotADecimalIntegerThrows)
{
    const doc::range_validator_t range{1, 25};
    for (const wchar_t* text : {L"7 ", L" 7", L"abc", L"7a", L"+", L"-", L"0x10", L"99999999999", L"1.5"})
        EXPECT_THROW(range(text), doc::conversion_error_t) << std::string(text, text + wcslen(text));
    EXPECT_EQ(doc::parse_decimal_int(L"-2147483648"), -2147483647 - 1);
    EXPECT_EQ(doc::parse_decimal_int(L"2147483647"), 2147483647);
    EXPECT_THROW(doc::parse_decimal_int(L"2147483648"), doc::conversion_error_t);
}

TEST(ShortRange, SignedTextsWrapAndOtherTextsAreConversionErrors)
{
    const doc::short_range_t aux{1, 7};
    const std::vector<text_case_t> cases = {
        {L"", L"Value is empty"},
        {L"0", L"Value below minimum 1"},
        {L"-0", L"Value below minimum 1"},
        {L"8", L"Value above maximum 7"},
        // A minus sign negates modulo 65536: "-1" is 65535, "-65535" is 1.
        {L"-1", L"Value above maximum 7"},
        {L"-65535", L""},
        {L"1", L""},
        {L"+7", L""},
        {L"0007", L""},
        {L"65535", L"Value above maximum 7"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(doc::check_short_range(aux, c.text), c.error) << "text '" << std::string(c.text.begin(), c.text.end()) << "'";
    EXPECT_EQ(doc::parse_decimal_short(L"-1"), 65535);
    EXPECT_EQ(doc::parse_decimal_short(L"65535"), 65535);
    for (const wchar_t* text : {L" 3", L"3 ", L"3x", L"x", L"+", L"-", L"+-3", L"65536", L"-65536", L"1.5", L"\t3"})
        EXPECT_THROW(doc::check_short_range(aux, text), doc::conversion_error_t) << std::string(text, text + wcslen(text));
}

TEST(SizeValidator, CountsUtf8BytesAndNamesNonLatinTexts)
{
    const doc::size_validator_t max16{0, 16};
    EXPECT_EQ(max16(repeat(L"a", 16)), L"");
    EXPECT_EQ(max16(repeat(L"a", 17)), L"too long, maximum size is 16");
    // 8 two-byte characters fit, 9 do not.
    EXPECT_EQ(max16(repeat(L"\u00E9", 8)), L"");
    EXPECT_EQ(max16(repeat(L"\u00E9", 9)),
              L"too long, maximum size shall be lower than 16 for non-latin character strings");
    // Characters outside the basic plane: 4 bytes each, two UTF-16 units.
    EXPECT_EQ(max16(repeat(L"\U0001F600", 4)), L"");
    EXPECT_EQ(max16(repeat(L"\U0001F600", 5)),
              L"too long, maximum size shall be lower than 16 for non-latin character strings");

    const doc::size_validator_t min4{4, 16};
    EXPECT_EQ(min4(L""), L"");
    EXPECT_EQ(min4(L"abc"), L"too small, minimum size is 4");
    EXPECT_EQ(min4(L"\u00E9"), L"too small, minimum size is 4");
    EXPECT_EQ(min4(L"abcd"), L"");
}

TEST(CharValidator, ModesTable)
{
    const doc::size_validator_t any{0, 1000};
    struct mode_case_t {
        int mode;
        std::wstring text;
        std::wstring error;
    };
    const std::wstring upper_set = doc::char_validator_t::allowed_chars(doc::char_upper_e);
    const std::vector<mode_case_t> cases = {
        {doc::char_digits_e, L"0123456789", L""},
        {doc::char_digits_e, L"12a4b", L"Character 'a' is not allowed (only 0123456789 are)"},
        {doc::char_hex_e, L"09afAF", L""},
        {doc::char_hex_e, L"0g", L"Character 'g' is not allowed (only 0123456789abcdefABCDEF are)"},
        {doc::char_upper_e, L"AZ09\u00C4\u00D6\u00DC\u00DE\u0401\u0451\u042F\u044F", L""},
        {doc::char_upper_e, L"Ab", L"Character 'b' is not allowed (only " + upper_set + L" are)"},
        {doc::char_upper_e, L"A B", L"Character ' ' is not allowed (only " + upper_set + L" are)"},
        {doc::char_phone_e, L"+3902123", L""},
        {doc::char_phone_e, L"003902123", L""},
        {doc::char_phone_e, L"7", L""},
        {doc::char_phone_e, L"39", L"require a country prefix \"+XX XXXXXXXX\""},
        {doc::char_phone_e, L"0039", L""},
        {doc::char_phone_e, L"039", L"require a country prefix \"+XX XXXXXXXX\""},
        {doc::char_phone_e, L"3902123", L"require a country prefix \"+XX XXXXXXXX\""},
        // The prefix error replaces a character error.
        {doc::char_phone_e, L"39a", L"require a country prefix \"+XX XXXXXXXX\""},
        {doc::char_phone_e, L"+39 02", L"Character ' ' is not allowed (only 0123456789+ are)"},
        {doc::char_free_e, L"hello world, \u00E9t\u00E9!", L""},
        {doc::char_free_e, L"a&b", L"Character '&' is not allowed"},
        {doc::char_free_e, L"100%", L"Character '%' is not allowed"},
        {doc::char_free_e, L"x%1y", L"Character '%' is not allowed"},
    };
    for (const auto& c : cases)
        EXPECT_EQ((doc::char_validator_t{any, c.mode})(c.text), c.error)
            << "mode " << c.mode << " text '" << std::string(c.text.begin(), c.text.end()) << "'";
}

TEST(CharValidator, UpperModeSetHoldsDigitsCapitalsAccentsAndTheRussianAlphabet)
{
    const std::wstring set = doc::char_validator_t::allowed_chars(doc::char_upper_e);
    // 10 digits, 26 capitals, 3 umlauts, 30 accented capitals, 33 Russian letter pairs.
    EXPECT_EQ(set.size(), 10u + 26u + 3u + 30u + 66u);
    EXPECT_EQ(set.substr(0, 36), L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(set.substr(set.size() - 66, 14), L"\u0410\u0430\u0411\u0431\u0412\u0432\u0413\u0433\u0414\u0434"
                                                 L"\u0415\u0435\u0401\u0451");
    EXPECT_EQ(set.substr(set.size() - 2), L"\u042F\u044F");
    EXPECT_EQ(set.find(L'a'), std::wstring::npos);
}

TEST(CharValidator, FreeModeRefusesEachForbiddenCharacter)
{
    const std::wstring forbidden = L"\u00A3$%&()=?^*[:;|<>]#\u00A7@";
    const doc::char_validator_t free_text{{0, 100}, doc::char_free_e};
    for (wchar_t c : forbidden)
        EXPECT_EQ(free_text(std::wstring(L"ab") + c + L"-"),
                  std::wstring(L"Character '") + c + L"' is not allowed");
    EXPECT_EQ(free_text(L"a/b\\c.{}'\"!~"), L"");
}

TEST(CharValidator, SizeErrorComesFirst)
{
    const doc::char_validator_t digits{{0, 2}, doc::char_digits_e};
    EXPECT_EQ(digits(L"abc"), L"too long, maximum size is 2");
}

TEST(NameValidator, EmptyForbiddenCharactersAndLength)
{
    const doc::name_validator_t names;
    EXPECT_EQ(names(L""), L" cannot be empty");
    const std::wstring forbidden = L"\\=?\"'$\u00A3%&/()^<>,;.:@#[]{}";
    ASSERT_EQ(forbidden.size(), 25u);
    for (wchar_t c : forbidden)
        EXPECT_EQ(names(std::wstring(L"Door") + c + L"x"), std::wstring(L" cannot contain ") + c);
    // The first forbidden character of the text is named.
    EXPECT_EQ(names(L"a.b/c"), L" cannot contain .");
    EXPECT_EQ(names(L"Door 1 - main*!~_+"), L"");
    EXPECT_EQ(names(repeat(L"n", 200)), L"");
    EXPECT_EQ(names(repeat(L"n", 201)), L" cannot be longer than 200 chars");
}

// A plant under a "devroot" root: two groups of devices and one orphan system device.
class DuplicateValidatorTest : public ::testing::Test {
protected:
    DuplicateValidatorTest()
    {
        test::doc_builder_t b(document_);
        root_ = b.node(L"Plant", &root_type_);
        plant::vertex_handle_t pad = b.pad(root_, plant::plimplant_e);
        group_a_ = b.node(L"Group A", &plain_type_);
        group_b_ = b.node(L"Group B", &plain_type_);
        b.attach(group_a_, pad);
        b.attach(group_b_, pad);
        plant::vertex_handle_t pad_a = b.pad(group_a_, plant::plimplant_e);
        plant::vertex_handle_t pad_b = b.pad(group_b_, plant::plimplant_e);
        door_ = b.node(L"Door 1", &plain_type_);
        b.attach(door_, pad_a);
        b.attach(b.node(L"Porte \u00C9t\u00E9", &plain_type_), pad_a);
        b.attach(b.node(L"Hall", &plain_type_), pad_b);
        b.device(L"Orphan", &system_type_, L"");
    }

    doc::duplicate_validator_t validator(plant::vertex_handle_t edited, plant::vertex_handle_t parent = nullptr)
    {
        return doc::duplicate_validator_t{&document_.plant_, doc::name_getter(), edited, parent, {}, false};
    }

    test::test_type_t root_type_{L"devroot", 0x08};
    test::test_type_t plain_type_{L"test-plain", 0x08};
    test::test_type_t system_type_{L"test-bus", 0x02};
    test::test_document_t document_;
    plant::vertex_handle_t root_ = nullptr;
    plant::vertex_handle_t group_a_ = nullptr;
    plant::vertex_handle_t group_b_ = nullptr;
    plant::vertex_handle_t door_ = nullptr;
};

TEST_F(DuplicateValidatorTest, IgnoresTheCaseOfAsciiLettersOnly)
{
    auto check = validator(nullptr);
    EXPECT_EQ(check(L"DOOR 1"), L"Duplicate value: DOOR 1");
    EXPECT_EQ(check(L"door 1"), L"Duplicate value: door 1");
    EXPECT_EQ(check(L"PORTE \u00C9T\u00C9"), L"");   // the accented letters differ in case
    EXPECT_EQ(check(L"porte \u00C9t\u00E9"), L"Duplicate value: porte \u00C9t\u00E9");
    EXPECT_EQ(check(L"Door 2"), L"");
    EXPECT_EQ(check(L""), L"");
}

TEST_F(DuplicateValidatorTest, SkipsTheEditedNodeAndUnlinkedDevices)
{
    EXPECT_EQ(validator(door_)(L"Door 1"), L"");
    EXPECT_EQ(validator(nullptr)(L"orphan"), L"");
}

TEST_F(DuplicateValidatorTest, WithAParentComparesOnlyItsChildren)
{
    EXPECT_EQ(validator(nullptr)(L"hall"), L"Duplicate value: hall");
    EXPECT_EQ(validator(nullptr, group_a_)(L"hall"), L"");
    EXPECT_EQ(validator(nullptr, group_a_)(L"door 1"), L"Duplicate value: door 1");
}

// A duplicate refused while a page's owner keeps the page (duplicates_keep_page_t) stops the
// apply with the holder named; anywhere else it is the box of old, and the apply goes on.
TEST_F(DuplicateValidatorTest, ARefusedDuplicateNamesItsHolderAndStopsTheApplyOnlyWhereThePageIsKept)
{
    gui::headless::environment_t env;
    gui::headless::window_t window(gui::headless::window_kind_e::frame_e);
    gui::edit_t* edit = window.make_edit(false);
    std::wstring name = L"Door 2";
    std::wstring code = L"7";
    const auto names = doc::make_string_field_binding(&name, nullptr, doc::make_name_validator(document_.plant_, door_));
    const auto codes = doc::make_validated_field_binding(
        &code, L"Code", doc::chars_unique_validator_t{{{1, 8}, doc::char_upper_e}, validator(door_)});
    struct row_t {
        const char* what;
        std::function<bool()> commit;
        const wchar_t* typed;
        std::wstring refusal;
    };
    const row_t rows[] = {
        {"a name field", [&] { return doc::commit_string_field(names, edit); }, L"HALL",
         L" Duplicate value: HALL\nHall already has this value: type another one here, or change it on Hall first."},
        {"a validated field", [&] { return doc::commit_validated_field(codes, edit); }, L"HALL",
         L"Code Duplicate value: HALL\nHall already has this value: type another one here, or change it on Hall "
         L"first."},
    };
    for (const row_t& row : rows) {
        SCOPED_TRACE(row.what);
        env.clear_messages();
        edit->set_text(row.typed);
        // Without the page kept: the box, no holder, the apply goes on.
        EXPECT_FALSE(row.commit());
        ASSERT_EQ(env.messages().size(), 1u);
        EXPECT_EQ(env.messages()[0].text.find(L"\n"), std::wstring::npos);
        // With it: no box, the apply stops with the holder named.
        env.clear_messages();
        {
            doc::duplicates_keep_page_t keep;
            try {
                row.commit();
                ADD_FAILURE() << "not stopped";
            } catch (const doc::document_keep_editing_t& refused) {
                EXPECT_EQ(from_utf8(refused.what()), row.refusal);
            }
            // Other refusals keep their box inside the scope too.
            edit->set_text(L"x;");
            EXPECT_FALSE(row.commit());
        }
        EXPECT_EQ(env.messages().size(), 1u);
        EXPECT_FALSE(doc::duplicates_keep_page_t::active());
    }
    EXPECT_EQ(name, L"Door 2");
    EXPECT_EQ(code, L"7");
}

TEST_F(DuplicateValidatorTest, StringValidatorRunsTheDuplicateCheckFirst)
{
    const doc::string_validator_t names = doc::make_name_validator(document_.plant_, nullptr);
    EXPECT_EQ(names(L"DOOR 1"), L"Duplicate value: DOOR 1");
    EXPECT_EQ(names(L"Door/2"), L" cannot contain /");
    EXPECT_EQ(names(L""), L" cannot be empty");
    EXPECT_EQ(names(L"Door 2"), L"");
}

TEST_F(DuplicateValidatorTest, TypedIdentifierIsUpperCasedAndCheckedAgainstPlacedDevices)
{
    test::doc_builder_t b(document_);
    plant::vertex_handle_t placed = b.device(L"Placed", &system_type_, L"4D800001");
    b.attach(placed, b.pad(group_a_, plant::plimplate_e));
    plant::vertex_handle_t orphan = b.device(L"Imported", &system_type_, L"4D8000AB");
    plant::vertex_handle_t edited = b.device(L"Edited", &system_type_, L"4D800002");
    b.attach(edited, b.pad(group_b_, plant::plimplate_e));

    doc::identifier_check_t check = doc::check_typed_identifier(document_.plant_, edited, L"4d800001");
    EXPECT_EQ(check.identifier, L"4D800001");
    EXPECT_EQ(check.error, L"There is already one device on the plant with this ID");
    EXPECT_EQ(check.orphan, nullptr);

    check = doc::check_typed_identifier(document_.plant_, edited, L"4d8000ab");
    EXPECT_EQ(check.identifier, L"4D8000AB");
    EXPECT_EQ(check.error, L"");
    EXPECT_EQ(check.orphan, orphan);

    // Its own identifier, a new one and an empty text pass without an orphan.
    for (const wchar_t* text : {L"4D800002", L"4d8000ff", L""}) {
        check = doc::check_typed_identifier(document_.plant_, edited, text);
        EXPECT_EQ(check.error, L"");
        EXPECT_EQ(check.orphan, nullptr);
    }
    EXPECT_EQ(check.identifier, L"");
}

// Bindings over headless widgets: a caption label and an edit.
class FieldBindingTest : public ::testing::Test {
protected:
    gui::headless::environment_t env_;
    gui::headless::window_t window_{gui::headless::window_kind_e::panel_e};
    gui::label_t* label_ = window_.make_label(L"Door open time (s)");
    gui::edit_t* edit_ = window_.make_edit(false);

    void type(const std::wstring& text) { gui::headless::fake_of(edit_).type(text); }
    std::vector<std::wstring> messages() const
    {
        std::vector<std::wstring> texts;
        for (const auto& m : env_.messages()) {
            texts.push_back(m.text);
            EXPECT_EQ(m.style, 0x01);
        }
        return texts;
    }
};

TEST_F(FieldBindingTest, IntFieldStoresAcceptedTextsAndReportsRefusedOnesNamingTheField)
{
    int door = 2;
    auto binding = doc::make_int_field_binding(&door, label_, {1, 25});
    EXPECT_EQ(binding.caption_, L"Door open time (s)");

    doc::show_int_field(binding, edit_);
    EXPECT_EQ(edit_->get_text(), L"2");

    const std::vector<text_case_t> refused = {
        {L"", L"Door open time (s) Value is empty"},
        {L"0", L"Door open time (s) Value below minimum 1"},
        {L"26", L"Door open time (s) Value above maximum 25"},
    };
    for (const auto& c : refused) {
        env_.clear_messages();
        type(c.text);
        EXPECT_FALSE(doc::commit_int_field(binding, edit_));
        EXPECT_EQ(messages(), std::vector<std::wstring>{c.error});
        EXPECT_EQ(door, 2);
    }

    env_.clear_messages();
    type(L"+7");
    EXPECT_TRUE(doc::commit_int_field(binding, edit_));
    EXPECT_EQ(door, 7);
    EXPECT_TRUE(messages().empty());

    // Not a decimal integer: the apply is abandoned, nothing reported, nothing stored.
    type(L"7 ");
    EXPECT_THROW(doc::commit_int_field(binding, edit_), doc::conversion_error_t);
    type(L"ab");
    EXPECT_THROW(doc::commit_int_field(binding, edit_), doc::document_exception_simple_t);
    EXPECT_EQ(door, 7);
    EXPECT_TRUE(messages().empty());
}

TEST_F(FieldBindingTest, ShortFieldStoresAcceptedTextsAndReportsRefusedOnesNamingTheField)
{
    label_->set_text(L"AUX1 time (s)");
    std::uint16_t time = 2;
    auto binding = doc::make_short_field_binding(&time, label_, {1, 7});
    label_->set_text(L"Changed");
    EXPECT_EQ(binding.caption_, L"AUX1 time (s)");

    doc::show_short_field(binding, edit_);
    EXPECT_EQ(edit_->get_text(), L"2");

    const std::vector<text_case_t> refused = {
        {L"", L"AUX1 time (s) Value is empty"},
        {L"0", L"AUX1 time (s) Value below minimum 1"},
        {L"8", L"AUX1 time (s) Value above maximum 7"},
        {L"-1", L"AUX1 time (s) Value above maximum 7"},
    };
    for (const auto& c : refused) {
        env_.clear_messages();
        type(c.text);
        EXPECT_FALSE(doc::commit_short_field(binding, edit_));
        EXPECT_EQ(messages(), std::vector<std::wstring>{c.error});
        EXPECT_EQ(time, 2);
    }

    env_.clear_messages();
    type(L"+7");
    EXPECT_TRUE(doc::apply_direction_t{}.exchange(binding, edit_));
    EXPECT_EQ(time, 7);
    time = 5;
    doc::show_direction_t{}.exchange(binding, edit_);
    EXPECT_EQ(edit_->get_text(), L"5");

    // Not a number: the apply is abandoned, nothing reported, nothing stored.
    for (const wchar_t* text : {L" 3", L"3x"}) {
        type(text);
        EXPECT_THROW(doc::commit_short_field(binding, edit_), doc::conversion_error_t);
    }
    EXPECT_EQ(time, 5);
    EXPECT_TRUE(messages().empty());
}

TEST_F(FieldBindingTest, CaptionIsReadWhenTheBindingIsMade)
{
    unsigned value = 3;
    auto binding = doc::make_int_field_binding(&value, label_, {0, 9});
    label_->set_text(L"Changed");
    doc::show_int_field(binding, edit_);
    EXPECT_EQ(edit_->get_text(), L"3");
    type(L"12");
    EXPECT_FALSE(doc::commit_int_field(binding, edit_));
    EXPECT_EQ(messages(), std::vector<std::wstring>{L"Door open time (s) Value above maximum 9"});
    type(L"9");
    EXPECT_TRUE(doc::commit_int_field(binding, edit_));
    EXPECT_EQ(value, 9u);
}

TEST_F(FieldBindingTest, StringAndCharacterFields)
{
    test::test_type_t root_type{L"devroot", 0x08};
    test::test_document_t document;
    test::doc_builder_t b(document);
    plant::vertex_handle_t root = b.node(L"Plant", &root_type);
    plant::vertex_handle_t pad = b.pad(root, plant::plimplant_e);
    plant::vertex_handle_t other = b.node(L"Entrance", &root_type);
    b.attach(other, pad);

    label_->set_text(L"Name");
    std::wstring name = L"Door";
    auto names = doc::make_string_field_binding(&name, label_, doc::make_name_validator(document.plant_, nullptr));
    doc::show_string_field(names, edit_);
    EXPECT_EQ(edit_->get_text(), L"Door");
    type(L"ENTRANCE");
    EXPECT_FALSE(doc::commit_string_field(names, edit_));
    type(L"Door;2");
    EXPECT_FALSE(doc::commit_string_field(names, edit_));
    EXPECT_EQ(name, L"Door");
    type(L"Door 2");
    EXPECT_TRUE(doc::commit_string_field(names, edit_));
    EXPECT_EQ(name, L"Door 2");

    label_->set_text(L"Phone");
    std::wstring phone = L"+39";
    auto phones = doc::make_string_field_binding(&phone, label_, doc::char_validator_t{{0, 20}, doc::char_phone_e});
    type(L"0612345");
    EXPECT_FALSE(doc::commit_string_field(phones, edit_));
    type(L"+33612345");
    EXPECT_TRUE(doc::commit_string_field(phones, edit_));
    EXPECT_EQ(phone, L"+33612345");

    EXPECT_EQ(messages(), (std::vector<std::wstring>{L"Name Duplicate value: ENTRANCE", L"Name  cannot contain ;",
                                                     L"Phone require a country prefix \"+XX XXXXXXXX\""}));
}

// A plant file cannot hold a control character (other than tab and line ends) in a name or
// code: every text field refuses it before its own check, whatever that would say.
TEST_F(FieldBindingTest, TextFieldsRefuseControlCharacters)
{
    label_->set_text(L"Code");
    std::wstring code = L"12";
    auto free = doc::make_string_field_binding(&code, label_, doc::char_validator_t{{0, 20}, doc::char_free_e});
    for (const std::wstring& text : {std::wstring(L"1\0" L"2", 3), std::wstring(L"1\x01"), std::wstring(L"\x1F"),
                                     std::wstring(L"\x1B[0m")}) {
        env_.clear_messages();
        type(text);
        EXPECT_FALSE(doc::commit_string_field(free, edit_));
        EXPECT_EQ(messages(), std::vector<std::wstring>{L"Code must not contain control characters"});
        EXPECT_EQ(code, L"12");
    }
    env_.clear_messages();
    type(L"1\t2");
    EXPECT_TRUE(doc::commit_string_field(free, edit_));
    EXPECT_EQ(code, L"1\t2");
    EXPECT_TRUE(messages().empty());
}

TEST(WidgetText, CopiesTheTextUnchecked)
{
    gui::headless::environment_t env;
    gui::headless::window_t window{gui::headless::window_kind_e::panel_e};
    gui::edit_t* edit = window.make_edit(false);
    gui::headless::fake_of(edit).type(L"a;b\U0001F600");
    std::wstring target = L"old";
    gui::get_widget_text(target, edit);
    EXPECT_EQ(target, L"a;b\U0001F600");
    gui::get_widget_text(target, nullptr);
    EXPECT_EQ(target, L"");
}

} // namespace
