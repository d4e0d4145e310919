// Clipboard exchange of program-defined formats.
#include <gtest/gtest.h>

#include <string>

#include "wxport/wx_clipboard.hpp"
#include "wx_test_support.hpp"

namespace {

TEST(clipboard, bytes_with_zeros_and_any_byte_value_come_back_whole)
{
    const std::string format = "lumozefra-plant-test";
    std::string bytes("plant\0graph\0", 12);
    bytes += "\xF0\x9F\x98\x80 \xC3\xA8";
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    ASSERT_TRUE(gui::clipboard_set_text(format, bytes));
    EXPECT_TRUE(gui::clipboard_has_data(format));
    const std::string back = gui::wx_clipboard_get_text(format);
    EXPECT_EQ(back.size(), bytes.size());
    EXPECT_EQ(back, bytes);
}

TEST(clipboard, other_formats_and_empty_data_read_as_empty)
{
    ASSERT_TRUE(gui::clipboard_set_text("lumozefra-plant-test", "abc"));
    EXPECT_FALSE(gui::clipboard_has_data("lumozefra-never-written"));
    EXPECT_EQ(gui::wx_clipboard_get_text("lumozefra-never-written"), "");
    ASSERT_TRUE(gui::clipboard_set_text("lumozefra-plant-test", ""));
    EXPECT_EQ(gui::wx_clipboard_get_text("lumozefra-plant-test"), "");
}

TEST(clipboard, more_bytes_than_allowed_are_not_taken)
{
    const std::string format = "lumozefra-plant-test";
    ASSERT_TRUE(gui::clipboard_set_text(format, "abcd"));
    for (const std::size_t allowed : {std::size_t{3}, std::size_t{4}}) {
        bool too_large = allowed == 4;
        const std::string back = gui::wx_clipboard_get_text(format, allowed, &too_large);
        EXPECT_EQ(too_large, allowed < 4) << allowed;
        EXPECT_EQ(back, allowed < 4 ? "" : "abcd") << allowed;
    }
    gui::wxMyTextData received(format, std::string(), 3);
    EXPECT_TRUE(received.SetData(4, "abcd"));
    EXPECT_TRUE(received.too_large());
    EXPECT_EQ(received.data(), "");
    EXPECT_TRUE(received.SetData(3, "abc"));
    EXPECT_FALSE(received.too_large());
    EXPECT_EQ(received.data(), "abc");
}

TEST(clipboard, data_object_copies_exactly_its_bytes)
{
    const std::string bytes("a\0b", 3);
    gui::wxMyTextData data("lumozefra-plant-test", bytes);
    EXPECT_EQ(data.GetDataSize(), 3u);
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_TRUE(data.GetDataHere(buffer));
    EXPECT_EQ(std::string(buffer, 4), std::string("a\0bx", 4));
    gui::wxMyTextData received("lumozefra-plant-test");
    EXPECT_TRUE(received.SetData(3, bytes.data()));
    EXPECT_EQ(received.data(), bytes);
    EXPECT_EQ(data.GetFormat().GetId(), "lumozefra-plant-test");
}

} // namespace
