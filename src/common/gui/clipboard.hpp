#pragma once
// The system clipboard as the program's own code sees it: bytes stored under a custom
// format named by the caller. The toolkit port installs the real clipboard at start-up;
// tests install one held in memory. Without an installed clipboard nothing is offered and
// nothing can be stored.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace gui {

class clipboard_port_t {
public:
    clipboard_port_t() = default;
    clipboard_port_t(const clipboard_port_t&) = delete;
    clipboard_port_t& operator=(const clipboard_port_t&) = delete;
    virtual ~clipboard_port_t() = default;

    // Whether the clipboard offers data of the format.
    virtual bool has_format(const std::string& format) = 0;
    // The bytes stored under the format; empty when the clipboard cannot be opened or holds
    // no such data. More than `max_bytes` bytes are not taken: the result is empty and
    // `too_large` (when given) is set.
    virtual std::string get_text(const std::string& format, std::size_t max_bytes, bool* too_large) = 0;
    // Stores the bytes under the format (replacing the clipboard's content); false when the
    // clipboard cannot be opened.
    virtual bool put_text(const std::string& format, const std::string& text) = 0;
};

// Installs the clipboard (null: none) and returns the one installed before.
std::shared_ptr<clipboard_port_t> set_clipboard_port(std::shared_ptr<clipboard_port_t> port);

bool clipboard_has_format(const std::string& format);
std::string clipboard_get_text(const std::string& format, std::size_t max_bytes = SIZE_MAX,
                               bool* too_large = nullptr);
bool clipboard_put_text(const std::string& format, const std::string& text);

// A clipboard held in memory: one format and its bytes at a time, as the system clipboard.
class memory_clipboard_t : public clipboard_port_t {
public:
    bool has_format(const std::string& format) override { return stored_ && format_ == format; }
    std::string get_text(const std::string& format, std::size_t max_bytes, bool* too_large) override
    {
        if (too_large)
            *too_large = false;
        if (!has_format(format))
            return std::string();
        if (text_.size() > max_bytes) {
            if (too_large)
                *too_large = true;
            return std::string();
        }
        return text_;
    }
    bool put_text(const std::string& format, const std::string& text) override
    {
        format_ = format;
        text_ = text;
        stored_ = true;
        return true;
    }

private:
    bool stored_ = false;
    std::string format_;
    std::string text_;
};

} // namespace gui
