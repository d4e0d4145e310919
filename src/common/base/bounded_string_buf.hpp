#pragma once
// A stream buffer that collects what is written into it in a string and refuses to grow past
// a limit: it throws size_limit_error_t as soon as more would arrive, so a transfer from a
// device (a file, an HTTP body) that is larger than anything sound is never held whole.
// Header only.
#include <cstddef>
#include <stdexcept>
#include <streambuf>
#include <string>

namespace stdext {

class size_limit_error_t : public std::runtime_error {
public:
    size_limit_error_t() : std::runtime_error("the data is larger than its limit") {}
};

class bounded_string_buf_t : public std::streambuf {
public:
    explicit bounded_string_buf_t(std::size_t limit) : limit_(limit) {}
    const std::string& text() const { return text_; }

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char ch = traits_type::to_char_type(c);
        append(&ch, 1);
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override
    {
        append(s, static_cast<std::size_t>(n));
        return n;
    }

private:
    void append(const char* s, std::size_t n)
    {
        if (n > limit_ - text_.size())
            throw size_limit_error_t();
        text_.append(s, n);
    }

    std::size_t limit_;
    std::string text_;
};

} // namespace stdext
