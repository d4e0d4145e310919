#pragma once
// A status message built as a stream: when the temporary is destroyed its text goes to a
// field of the main window's status bar (through the main window's queue, so any thread may
// write one) and to the debug trace.
//
//   status_msg_t(1) << translate(L"Plant saved: ") << path;
#include "base/msg_box.hpp"

class status_msg_t : public simple_stream_t {
public:
    // `level`: the status-bar field (1 for the loaded and saved messages).
    explicit status_msg_t(int level = 0) : level_(level) {}
    ~status_msg_t() override;
    status_msg_t(const status_msg_t&) = delete;
    status_msg_t& operator=(const status_msg_t&) = delete;
    status_msg_t& operator<<(const std::wstring& text) { text_ += text; return *this; }
    status_msg_t& operator<<(const wchar_t* text) { if (text) text_ += text; return *this; }

    int level() const { return level_; }

private:
    int level_;
};
