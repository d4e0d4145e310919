#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/msg_box.hpp"
#include "devtypes/field_binding.hpp"
#include "devtypes/validation.hpp"
#include "gui/headless_factory.hpp"
#include "shell/encryption.hpp"

namespace {

// A duplicate check that finds every non-empty text taken, and counts its calls.
struct validated_field_taken_t {
    int* calls;
    std::wstring operator()(const std::wstring& text) const
    {
        ++*calls;
        return text.empty() ? std::wstring() : L"Duplicate value: " + text;
    }
};

std::wstring validated_field_clear(const std::wstring& stored) { return vfs::decrypt_text(stored); }

} // namespace

TEST(validated_field, rfid_text_is_cut_to_16_characters_with_small_letters)
{
    struct case_t {
        std::wstring typed;
        std::wstring normalised;
    };
    for (const case_t& c : {case_t{L"", L""}, case_t{L"ABCDEF01", L"abcdef01"},
                            case_t{L"0123456789ABCDEF0123", L"0123456789abcdef"},
                            case_t{L"0123456789abcdeF", L"0123456789abcdef"}, case_t{L"G-\u00C4z", L"g-\u00C4z"}})
        EXPECT_EQ(plant::normalise_rfid_text(c.typed), c.normalised);
}

TEST(validated_field, the_format_is_checked_before_the_duplicates)
{
    int calls = 0;
    const doc::chars_unique_validator_t chars{{{4, 8}, doc::char_digits_e}, validated_field_taken_t{&calls}};
    EXPECT_EQ(chars(L"12a4"), L"Character 'a' is not allowed (only 0123456789 are)");
    EXPECT_EQ(chars(L"123"), L"too small, minimum size is 4");
    EXPECT_EQ(calls, 0) << "a format error is never hidden by a duplicate";
    EXPECT_EQ(chars(L"1234"), L"Duplicate value: 1234");
    EXPECT_EQ(chars(L""), L"");
    EXPECT_EQ(calls, 2);

    const doc::range_unique_validator_t range{{1, 5}, validated_field_taken_t{&calls}};
    EXPECT_EQ(range(L"6"), L"Value above maximum 5");
    EXPECT_EQ(range(L"0"), L"Value below minimum 1");
    EXPECT_EQ(range(L""), L"Value is empty");
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(range(L"2"), L"Duplicate value: 2");
    EXPECT_THROW(range(L"x"), doc::conversion_error_t);
    EXPECT_EQ(calls, 3);
    // Without a duplicate check only the format counts.
    EXPECT_EQ((doc::range_unique_validator_t{{1, 5}, {}})(L"2"), L"");
}

TEST(validated_field, commit_converts_checks_and_stores_the_chosen_form)
{
    gui::headless::environment_t env;
    gui::headless::window_t window(gui::headless::window_kind_e::frame_e);
    gui::edit_t* edit = window.make_edit(false);

    std::wstring stored = vfs::encrypt_text(L"00112233");
    int calls = 0;
    auto binding = doc::make_validated_field_binding(
        &stored, L"RFID", doc::chars_unique_validator_t{{{8, 16}, doc::char_hex_e}, validated_field_taken_t{&calls}});
    binding.converter_ = &plant::normalise_rfid_text;
    binding.storer_ = &vfs::encrypt_text;
    binding.show_getter_ = &validated_field_clear;

    doc::show_validated_field(binding, edit);
    EXPECT_EQ(edit->get_text(), L"00112233") << "shown in clear";

    // Converted before the check: the duplicate message names the converted text.
    edit->set_text(L"AABBCCDDEEFF00112233");
    EXPECT_FALSE(doc::commit_validated_field(binding, edit));
    EXPECT_EQ(vfs::decrypt_text(stored), L"00112233") << "a refused text leaves the field";
    ASSERT_EQ(env.messages().size(), 1u);
    EXPECT_EQ(env.messages()[0].text, L"RFID Duplicate value: aabbccddeeff0011");
    EXPECT_EQ(env.messages()[0].style, mb_ok_e) << "OK only";

    binding.validator_ = doc::chars_unique_validator_t{{{8, 16}, doc::char_hex_e}, {}};
    EXPECT_TRUE(doc::apply_direction_t{}.exchange(binding, edit));
    EXPECT_EQ(stored, vfs::encrypt_text(L"aabbccddeeff0011"));
    edit->set_text(L"");
    EXPECT_TRUE(doc::commit_validated_field(binding, edit));
    EXPECT_EQ(stored, L"") << "an empty code stays empty";

    // The plain choices: stored and shown as typed.
    std::wstring group = L"7";
    auto plain = doc::make_validated_field_binding(&group, L"Group:", doc::range_validator_t{0, 1000});
    doc::show_direction_t{}.exchange(plain, edit);
    EXPECT_EQ(edit->get_text(), L"7");
    edit->set_text(L"0100");
    EXPECT_TRUE(doc::commit_validated_field(plain, edit));
    EXPECT_EQ(group, L"0100");
    EXPECT_EQ(env.messages().size(), 1u);
}
