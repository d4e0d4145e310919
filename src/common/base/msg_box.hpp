#pragma once
// Text builders that act when destroyed: simple_stream_t, msg_box_t, debug_line_t.
#include <cstdint>
#include <functional>
#include <string>

class simple_stream_t {
public:
    virtual ~simple_stream_t() = default;
    simple_stream_t& operator<<(const std::wstring& text) { text_ += text; return *this; }
    simple_stream_t& operator<<(const wchar_t* text) { if (text) text_ += text; return *this; }
    std::wstring str() const { return text_; }

protected:
    std::wstring text_;
};

// Style bits of a message box.
enum msg_box_style_e : int {
    mb_ok_e = 0x01,
    mb_cancel_e = 0x02,
    mb_yes_no_e = 0x04,
    mb_yes_no_default_no_e = 0x08,
    mb_info_e = 0x10,
    mb_error_e = 0x20,
    mb_question_e = 0x40,
};
// Answers of a shown box.
enum msg_box_result_e : int { mb_result_ok_e = 0, mb_result_cancel_e = 1, mb_result_yes_e = 2, mb_result_no_e = 3 };

namespace gui {
// Shows a modal message box; the caption is never empty here (the default caption
// has been filled in). Returns one of msg_box_result_e.
using message_box_hook_t = std::function<int(int style, const std::wstring& text, const std::wstring& caption)>;
// Installs the function that shows message boxes (the toolkit port at start-up, tests
// their recorder); returns the previous one. Without a hook, boxes are written to stderr
// and answer Cancel.
message_box_hook_t set_message_box_hook(message_box_hook_t hook);
int show_message_box(int style, const std::wstring& text, const std::wstring& caption);
} // namespace gui

class msg_box_t : public simple_stream_t {
public:
    explicit msg_box_t(int style = mb_ok_e, std::wstring caption = std::wstring());
    ~msg_box_t() override;
    msg_box_t(const msg_box_t&) = delete;
    msg_box_t& operator=(const msg_box_t&) = delete;
    msg_box_t& operator<<(const std::wstring& text) { text_ += text; return *this; }
    msg_box_t& operator<<(const wchar_t* text) { if (text) text_ += text; return *this; }
    int show();

private:
    int style_;
    std::wstring caption_;
    bool shown_ = false;
};

// One line of the debug trace, built on the stack (at most 1024 characters).
struct debug_line_t {
    static constexpr int capacity = 1024;
    debug_line_t() { buffer_[0] = 0; }
    ~debug_line_t();
    debug_line_t(const debug_line_t&) = delete;
    debug_line_t& operator=(const debug_line_t&) = delete;

    void put(wchar_t c);
    void put_ascii(const char* text);
    void put_string(const wchar_t* text);
    void put_uint(std::uint32_t value, unsigned base, int min_digits = 1);
    void put_int(std::int32_t value, unsigned base, int min_digits = 1);
    // Appends '\n' and hands the line to the debug trace (the destructor does this
    // unless a line was already ended or written).
    void end_line();
    // Hands the line to the debug trace without a newline.
    void write();

    wchar_t buffer_[capacity + 1];
    int count_ = 0;
    bool done_ = false;
};
