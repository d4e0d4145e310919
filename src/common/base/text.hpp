#pragma once
// Program-wide text helpers: translation of interface texts, the "%1" formatter,
// number and hex formatting, UTF-8 / UTF-16 conversions, the debug trace output,
// language helpers.
//
// Wide text is std::wstring. On Linux wchar_t holds a whole code point; every place
// where the bytes of a text matter converts explicitly with to_utf8 / to_utf16le.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

// ---- translation -------------------------------------------------------------
// The interface text in the current language, or the text itself when no catalogue
// has it. A null text counts as empty. The result stays valid for the whole process.
const wchar_t* translate(const wchar_t* text);
std::wstring translate_string(const std::wstring& text);
// Loads the message catalogue `domain` ("default") for `language` (a canonical name
// such as "it" or "de_DE") from the folder `locale_dir` (which holds
// <language>/LC_MESSAGES/<domain>.mo). Returns false when it cannot be loaded.
bool load_message_catalogue(const std::wstring& locale_dir, const std::wstring& language,
                            const std::wstring& domain = L"default");

// ---- "%1" text formatter -----------------------------------------------------
// One substitution step: the first "%1" replaced by the argument, then every
// placeholder of the result lowered by one ("%%" stays).
std::wstring replace_first_placeholder(const std::wstring& pattern, const std::wstring& argument);
std::wstring renumber_placeholders(const std::wstring& text);

// Usage: std::wstring s = format_t(translate(L"%1 of %2")) % a % b;
class format_t {
public:
    explicit format_t(const wchar_t* pattern);
    explicit format_t(std::wstring pattern);
    format_t& operator%(const std::wstring& argument);
    format_t& operator%(const wchar_t* argument);
    format_t& operator%(long long number);
    // Any other integer, written in decimal (also keeps `% 0` from meaning a null text).
    template <class N, class = std::enable_if_t<std::is_integral_v<N>>>
    format_t& operator%(N number)
    {
        if constexpr (std::is_unsigned_v<N>)
            return *this % std::to_wstring(static_cast<unsigned long long>(number));
        else
            return *this % static_cast<long long>(number);
    }
    const std::wstring& str() const { return text_; }
    operator std::wstring() const { return text_; }

private:
    std::wstring text_;
};

// printf-style formatting (wide format; a null format counts as empty).
std::wstring format_text(const wchar_t* format, ...);

// ---- numbers -----------------------------------------------------------------
std::uint32_t parse_unsigned(const std::wstring& text, unsigned base);
std::uint64_t parse_unsigned64(const std::wstring& text, unsigned base);
std::wstring format_number(std::uint32_t value, unsigned base, int min_digits = 0);
std::wstring format_signed_number(std::int32_t value, unsigned base, int min_digits = 0);
wchar_t digit_to_char(int digit);
inline bool is_decimal_digit(wchar_t c) { return c >= L'0' && c <= L'9'; }
int hex_digit_value(wchar_t c);
std::wstring hex_encode_text(const std::wstring& text);
std::wstring hex_decode_text(const std::wstring& text);

// ---- UTF-8 and UTF-16 ----------------------------------------------------------
// Code points above U+FFFF (one wchar_t, or a surrogate pair) become one 4-byte
// sequence. A NUL character produces no byte.
std::string to_utf8(const std::wstring& text);
void utf8_encode_unit(std::string& out, char32_t code_point);
// As to_utf8, cut to at most `max_bytes` bytes: the longest run of whole characters from
// the start that fits (a surrogate pair counts as one character and is never split).
std::string to_utf8_truncated(const std::wstring& text, std::size_t max_bytes);
// Decodes up to the first NUL byte (or the end). A valid 4-byte sequence gives its
// one code point; a malformed sequence gives U+FFFD and never reads past the end.
std::wstring from_utf8(const char* text);
std::wstring from_utf8(const std::string& text);
// One character from [pos, end) (pos < end); pos is advanced past what it consumed.
// Returns -1 for bytes that form no character: a stray continuation byte, an overlong
// or out-of-range form or an invalid lead byte consume one byte; a sequence cut short
// consumes its lead and the continuation bytes present.
int utf8_decode_unit(const unsigned char*& pos, const unsigned char* end);
// UTF-16LE bytes (surrogate pairs for characters outside the basic plane) and back.
std::string to_utf16le(const std::wstring& text);
std::wstring from_utf16le(const std::string& bytes);
// The text as UTF-16 code units.
std::u16string to_utf16(const std::wstring& text);
std::wstring from_utf16(const std::u16string& units);

// ---- case ----------------------------------------------------------------------
std::wstring to_lower_ascii(const std::wstring& text);
// Natural order ignoring case and accents: negative, 0 or positive. Punctuation below "0",
// then digit runs (the longer run greater, then by value: "3" < "12" < "012"), then every
// other character by its collation rank (natural_order.cpp). A strict weak order.
int compare_natural_nocase(const std::wstring& a, const std::wstring& b);

namespace stdext {
// A copy with a-z turned into A-Z and every other character unchanged.
std::wstring to_upper_ascii(const std::wstring& text);
// What strip_leading_zeros gives for a text of zeros only.
enum class zeros_only_e { keep_e, empty_e };
// The text from its first character that is not '0' ("0012" -> "12"). A text of zeros only
// comes back unchanged ("000") with keep_e, empty with empty_e; the empty text stays empty.
std::wstring strip_leading_zeros(const std::wstring& text, zeros_only_e zeros = zeros_only_e::keep_e);
std::string strip_leading_zeros(const std::string& text, zeros_only_e zeros = zeros_only_e::keep_e);
} // namespace stdext

// ---- system ------------------------------------------------------------------
std::wstring system_error_text(int code);
// The text with a zero-width space after every `every` characters of a run without white
// space longer than that, so a message box can wrap it (a list of allowed characters would
// otherwise make one line wider than the screen). Shorter runs are left as they are.
std::wstring break_long_runs(const std::wstring& text, std::size_t every = 40);
// The program version "7.1.0" and its packed form (7 << 24 | 1 << 16).
const wchar_t* program_version();
std::uint32_t pack_version();
void sleep_ms(unsigned milliseconds);

// ---- debug trace ---------------------------------------------------------------
// Written only while tracing is on ("trace" switch); to stderr, or appended (UTF-8)
// to the file named by the "debug-file" option when it is set.
void debug_trace(const wchar_t* text);
void debug_trace(const wchar_t* text, std::size_t length);
void set_trace_enabled(bool on);
bool is_trace_enabled();
void set_debug_file(const std::string& path);

// ---- languages -----------------------------------------------------------------
int get_language_code(const std::wstring& name, bool toolkit_number);
std::wstring get_language_description(const std::wstring& name);
std::wstring get_system_language();

// ---- growable bit set ------------------------------------------------------------
class bit_set_t {
public:
    void ensure_words(std::size_t n);
    void set(std::size_t bit);
    bool test(std::size_t bit) const;
    int count() const;
    const std::vector<std::uint32_t>& words() const { return words_; }

private:
    std::vector<std::uint32_t> words_;
};
