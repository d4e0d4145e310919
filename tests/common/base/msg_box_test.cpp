#include "base/msg_box.hpp"
#include "base/text.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

// Records every box shown and answers from a list.
class MessageBoxTest : public testing::Test {
protected:
    struct shown_t {
        int style;
        std::wstring text;
        std::wstring caption;
    };

    void SetUp() override
    {
        previous_ = gui::set_message_box_hook([this](int style, const std::wstring& text, const std::wstring& caption) {
            shown_.push_back({style, text, caption});
            if (throw_)
                throw std::runtime_error("toolkit failure");
            const int answer = answers_.empty() ? mb_result_ok_e : answers_.front();
            if (!answers_.empty())
                answers_.erase(answers_.begin());
            return answer;
        });
    }
    void TearDown() override { gui::set_message_box_hook(previous_); }

    std::vector<shown_t> shown_;
    std::vector<int> answers_;
    bool throw_ = false;

private:
    gui::message_box_hook_t previous_;
};

TEST_F(MessageBoxTest, ShownWhenDestroyedWithTheProgramTitle)
{
    msg_box_t(mb_ok_e) << L"x";
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].style, 0x01);
    EXPECT_EQ(shown_[0].text, L"x");
    EXPECT_EQ(shown_[0].caption, L"Lumo/Zefra");

    msg_box_t(mb_error_e | mb_ok_e, L"Own caption") << L"a" << std::wstring(L"b") << static_cast<const wchar_t*>(nullptr);
    ASSERT_EQ(shown_.size(), 2u);
    EXPECT_EQ(shown_[1].style, 0x21);
    EXPECT_EQ(shown_[1].text, L"ab");
    EXPECT_EQ(shown_[1].caption, L"Own caption");
}

TEST_F(MessageBoxTest, ShowReturnsTheAnswerAndTheDestructorShowsNothingMore)
{
    struct case_t {
        int style;
        int answer;
    };
    const case_t cases[] = {
        {mb_yes_no_e | mb_question_e, mb_result_yes_e},
        {mb_yes_no_e | mb_question_e, mb_result_no_e},
        {mb_yes_no_default_no_e, mb_result_no_e},
        {mb_ok_e | mb_cancel_e, mb_result_ok_e},
        {mb_ok_e | mb_cancel_e, mb_result_cancel_e},
    };
    static_assert(mb_result_ok_e == 0 && mb_result_cancel_e == 1 && mb_result_yes_e == 2 && mb_result_no_e == 3);
    for (const case_t& c : cases) {
        shown_.clear();
        answers_ = {c.answer};
        {
            msg_box_t box(c.style);
            box << L"Question?";
            EXPECT_EQ(box.show(), c.answer);
        }
        ASSERT_EQ(shown_.size(), 1u) << "style " << c.style;
        EXPECT_EQ(shown_[0].style, c.style);
        EXPECT_EQ(shown_[0].text, L"Question?");
    }
}

TEST_F(MessageBoxTest, ShownDuringStackUnwinding)
{
    try {
        msg_box_t box(mb_info_e);
        box << L"before the error";
        throw std::runtime_error("error");
    } catch (const std::runtime_error&) {
    }
    ASSERT_EQ(shown_.size(), 1u);
    EXPECT_EQ(shown_[0].text, L"before the error");
}

TEST_F(MessageBoxTest, FailingToolkitDoesNotEscapeTheDestructor)
{
    throw_ = true;
    EXPECT_NO_THROW({ msg_box_t(mb_ok_e) << L"lost"; });
    EXPECT_EQ(shown_.size(), 1u);

    msg_box_t box(mb_ok_e);
    EXPECT_THROW(box.show(), std::runtime_error); // an explicit show reports it to its caller
}

TEST(MessageBoxWithoutHook, AnswersCancel)
{
    const gui::message_box_hook_t previous = gui::set_message_box_hook(nullptr);
    testing::internal::CaptureStderr();
    msg_box_t box(mb_yes_no_e, L"Title");
    box << L"Continue?";
    EXPECT_EQ(box.show(), mb_result_cancel_e);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Title: Continue?"), std::string::npos);
    gui::set_message_box_hook(previous);
}

// ---- debug lines -------------------------------------------------------------------------------

std::wstring line_text(const debug_line_t& line) { return std::wstring(line.buffer_, line.count_); }

TEST(DebugLine, KeepsAtMost1024Characters)
{
    debug_line_t line;
    for (int i = 0; i < 1030; ++i)
        line.put(static_cast<wchar_t>(L'a' + i % 26));
    EXPECT_EQ(line.count_, 1024);
    EXPECT_EQ(line.buffer_[1024], L'\0');
    EXPECT_EQ(line.buffer_[1023], static_cast<wchar_t>(L'a' + 1023 % 26));

    debug_line_t text_line;
    std::wstring long_text(2000, L'x');
    long_text[1023] = L'y';
    long_text[1024] = L'z';
    text_line.put_string(long_text.c_str());
    EXPECT_EQ(text_line.count_, 1024);
    EXPECT_EQ(text_line.buffer_[1023], L'y');
    EXPECT_EQ(text_line.buffer_[1024], L'\0');
}

TEST(DebugLine, NumbersAndTexts)
{
    struct case_t {
        bool is_signed;
        std::int64_t value;
        unsigned base;
        int digits;
        const wchar_t* expected;
    };
    const case_t cases[] = {
        {false, 255, 16, 4, L"00FF"},
        {false, 0, 10, 1, L"0"},
        {false, 35, 36, 1, L"Z"},
        {false, 4294967295, 16, 1, L"FFFFFFFF"},
        {false, 5, 2, 0, L"101"},
        {true, -5, 10, 3, L"-005"},
        {true, INT_MIN, 10, 1, L"-2147483648"},
        {true, 42, 10, 1, L"42"},
    };
    for (const case_t& c : cases) {
        debug_line_t line;
        if (c.is_signed)
            line.put_int(static_cast<std::int32_t>(c.value), c.base, c.digits);
        else
            line.put_uint(static_cast<std::uint32_t>(c.value), c.base, c.digits);
        EXPECT_EQ(line_text(line), c.expected);
    }

    debug_line_t line;
    line.put_ascii("id=");
    line.put_string(L"\u00E9");
    line.put_ascii(nullptr);
    line.put_string(nullptr);
    EXPECT_EQ(line_text(line), L"id=\u00E9");
}

// Tracing switched on with a temporary debug file; both restored afterwards.
class TraceFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        path_ = std::filesystem::temp_directory_path() / ("lz-trace-" + std::to_string(std::random_device{}()) + ".log");
        set_debug_file(path_.string());
        set_trace_enabled(true);
    }
    void TearDown() override
    {
        set_trace_enabled(false);
        set_debug_file(std::string());
        std::filesystem::remove(path_);
    }
    std::string contents() const
    {
        std::ifstream in(path_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::filesystem::path path_;
};

TEST_F(TraceFileTest, LinesAreAppendedInUtf8)
{
    {
        debug_line_t line;
        line.put_string(L"caf\u00E9 \U0001F600 ");
        line.put_uint(26, 16, 2);
    } // the destructor ends the line
    {
        debug_line_t line;
        line.put_ascii("second");
        line.end_line(); // ended once: the destructor adds nothing
    }
    {
        debug_line_t line;
        line.put_ascii("no newline");
        line.write();
    }
    debug_trace(L"|\u20AC");
    EXPECT_EQ(contents(), "caf\xC3\xA9 \xF0\x9F\x98\x80 1A\nsecond\nno newline|\xE2\x82\xAC");
}

TEST_F(TraceFileTest, NothingWhileTracingIsOff)
{
    set_trace_enabled(false);
    {
        debug_line_t line;
        line.put_ascii("hidden");
    }
    debug_trace(L"hidden too");
    EXPECT_FALSE(std::filesystem::exists(path_));
}

TEST_F(TraceFileTest, StderrWithoutAFile)
{
    set_debug_file(std::string());
    testing::internal::CaptureStderr();
    debug_trace(L"to stderr \u00E9\n");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "to stderr \xC3\xA9\n");
}

TEST_F(TraceFileTest, UnopenableFileLosesTheLineSilently)
{
    const std::filesystem::path missing_folder = path_.string() + ".missing";
    set_debug_file((missing_folder / "such" / "folder.log").string());
    testing::internal::CaptureStderr();
    EXPECT_NO_THROW(debug_trace(L"lost\n"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the line is dropped, not sent elsewhere";
    EXPECT_FALSE(std::filesystem::exists(missing_folder));

    // Tracing goes on: the next line reaches a file that can be opened.
    set_debug_file(path_.string());
    debug_trace(L"kept\n");
    EXPECT_EQ(contents(), "kept\n");
}

} // namespace
