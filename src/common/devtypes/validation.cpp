#include "devtypes/validation.hpp"

#include <algorithm>
#include <climits>
#include <initializer_list>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/document.hpp"
#include "core/graph_queries.hpp"
#include "core/plant.hpp"
#include "core/view.hpp"

namespace doc {

namespace {

std::wstring with_number(const wchar_t* key, long long number)
{
    return std::wstring(translate(key)) + L" " + std::to_wstring(number);
}

const std::wstring& digits() { static const std::wstring set = L"0123456789"; return set; }

// Fills "%1".."%9" of the pattern in one pass, so that a '%' inside an argument (the refused
// character may be one) stays as it is; "%%" gives '%'.
std::wstring fill_placeholders(const std::wstring& pattern, std::initializer_list<std::wstring> arguments)
{
    std::wstring result;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const wchar_t next = i + 1 < pattern.size() ? pattern[i + 1] : L'\0';
        if (pattern[i] == L'%' && next >= L'1' && next <= L'9' &&
            static_cast<std::size_t>(next - L'1') < arguments.size()) {
            result += *(arguments.begin() + (next - L'1'));
            ++i;
        } else if (pattern[i] == L'%' && next == L'%') {
            result += L'%';
            ++i;
        } else {
            result += pattern[i];
        }
    }
    return result;
}

struct signed_digits_t {
    bool negative = false;
    unsigned long long value = 0;
};

// The whole text as an optional '+' or '-' and at least one digit, nothing else (no blanks),
// with a value of at most `limit`. Throws conversion_error_t.
signed_digits_t parse_signed_digits(const std::wstring& text, unsigned long long limit)
{
    signed_digits_t result;
    std::size_t pos = 0;
    if (pos < text.size() && (text[pos] == L'+' || text[pos] == L'-'))
        result.negative = text[pos++] == L'-';
    if (pos == text.size())
        throw conversion_error_t(std::wstring(translate(L"Insert a valid number")));
    for (; pos < text.size(); ++pos) {
        const wchar_t c = text[pos];
        if (c < L'0' || c > L'9')
            throw conversion_error_t(std::wstring(translate(L"Insert a valid number")));
        result.value = result.value * 10 + static_cast<unsigned long long>(c - L'0');
        if (result.value > limit)
            throw conversion_error_t(std::wstring(translate(L"Insert a valid number")));
    }
    return result;
}

} // namespace

int parse_decimal_int(const std::wstring& text)
{
    // INT_MIN's magnitude is one more than INT_MAX.
    const signed_digits_t digits = parse_signed_digits(text, static_cast<unsigned long long>(INT_MAX) + 1);
    const long long value = digits.negative ? -static_cast<long long>(digits.value) : static_cast<long long>(digits.value);
    if (value > INT_MAX || value < INT_MIN)
        throw conversion_error_t(std::wstring(translate(L"Insert a valid number")));
    return static_cast<int>(value);
}

std::uint16_t parse_decimal_short(const std::wstring& text)
{
    constexpr unsigned long long short_values = 0x10000;
    const signed_digits_t digits = parse_signed_digits(text, short_values - 1);
    return static_cast<std::uint16_t>(digits.negative ? (short_values - digits.value) % short_values : digits.value);
}

std::wstring check_short_range(const short_range_t& range, const std::wstring& text)
{
    if (text.empty())
        return translate(L"Value is empty");
    const std::uint16_t value = parse_decimal_short(text);
    if (value < range.minimum_)
        return with_number(L"Value below minimum", range.minimum_);
    if (value > range.maximum_)
        return with_number(L"Value above maximum", range.maximum_);
    return std::wstring();
}

// ---- range -------------------------------------------------------------------------------

std::wstring range_validator_t::operator()(const std::wstring& text) const
{
    if (text.empty())
        return translate(L"Value is empty");
    const int value = parse_decimal_int(text);
    if (value < minimum_)
        return with_number(L"Value below minimum", minimum_);
    if (value > maximum_)
        return with_number(L"Value above maximum", maximum_);
    return std::wstring();
}

// ---- size --------------------------------------------------------------------------------

std::wstring size_validator_t::operator()(const std::wstring& text) const
{
    const std::size_t bytes = to_utf8(text).size();
    const std::size_t units = to_utf16(text).size();
    if (bytes > 0 && bytes < static_cast<std::size_t>(std::max(min_size_, 0)))
        return with_number(L"too small, minimum size is", min_size_);
    if (bytes > static_cast<std::size_t>(std::max(max_size_, 0))) {
        if (bytes == units)
            return with_number(L"too long, maximum size is", max_size_);
        return with_number(L"too long, maximum size shall be lower than", max_size_) +
               translate(L" for non-latin character strings");
    }
    return std::wstring();
}

// ---- characters --------------------------------------------------------------------------

std::wstring char_validator_t::allowed_chars(int mode)
{
    std::wstring set = digits();
    if (mode == char_phone_e)
        set += L"+";
    if (mode == char_hex_e)
        set += L"abcdefABCDEF";
    if (mode == char_upper_e) {
        set += L"ABCDEFGHIJKLMNOPQRSTUVWXYZ";
        set += L"\u00C4\u00D6\u00DC";
        set += L"\u00C0\u00C1\u00C2\u00C3\u00C4\u00C5\u00C6\u00C7\u00C8\u00C9\u00CA\u00CB\u00CC\u00CD\u00CE\u00CF"
               L"\u00D0\u00D1\u00D2\u00D3\u00D4\u00D5\u00D6\u00D8\u00D9\u00DA\u00DB\u00DC\u00DD\u00DE";
        // The Russian alphabet, each capital followed by its small letter (Ё after Е).
        for (wchar_t capital = L'\u0410'; capital <= L'\u042F'; ++capital) {
            set += capital;
            set += static_cast<wchar_t>(capital + 0x20);
            if (capital == L'\u0415') {
                set += L'\u0401';
                set += L'\u0451';
            }
        }
    }
    return set;
}

const std::wstring& char_validator_t::forbidden_free_chars()
{
    static const std::wstring set = L"\u00A3$%&()=?^*[:;|<>]#\u00A7@";
    return set;
}

std::wstring char_validator_t::operator()(const std::wstring& text) const
{
    std::wstring error = size_(text);
    if (!error.empty())
        return error;

    if (mode_ == char_free_e) {
        const std::size_t pos = text.find_first_of(forbidden_free_chars());
        if (pos != std::wstring::npos)
            return fill_placeholders(translate(L"Character '%1' is not allowed"), {std::wstring(1, text[pos])});
        return std::wstring();
    }

    const std::wstring allowed = allowed_chars(mode_);
    const std::size_t pos = text.find_first_not_of(allowed);
    if (pos != std::wstring::npos)
        error = fill_placeholders(translate(L"Character '%1' is not allowed (only %2 are)"),
                                  {std::wstring(1, text[pos]), allowed});
    if (mode_ == char_phone_e && text.size() > 1 && text.compare(0, 1, L"+") != 0 && text.compare(0, 2, L"00") != 0)
        error = translate(L"require a country prefix \"+XX XXXXXXXX\"");
    return error;
}

// ---- duplicates --------------------------------------------------------------------------

node_text_getter_t name_getter()
{
    return [](const plant::node_named_t& node) { return node.get_name(); };
}

namespace {

// The last duplicate error of the thread with the name of the node holding the value.
struct duplicate_note_t {
    std::wstring error;
    std::wstring holder;
};

duplicate_note_t& duplicate_note()
{
    thread_local duplicate_note_t note;
    return note;
}

} // namespace

std::wstring duplicate_value_error(const std::wstring& text, const plant::plant_t& plant,
                                   plant::vertex_handle_t holder)
{
    std::wstring error = std::wstring(translate(L"Duplicate value:")) + L" " + text;
    duplicate_note_t& note = duplicate_note();
    note.error = error;
    note.holder = holder && plant.contains(holder) ? plant::get_node_name(plant, holder) : std::wstring();
    return error;
}

std::wstring take_duplicate_holder(const std::wstring& error)
{
    duplicate_note_t& note = duplicate_note();
    std::wstring holder = note.error == error ? note.holder : std::wstring();
    note = duplicate_note_t{};
    return holder;
}

bool is_duplicate_value_error(const std::wstring& error)
{
    const std::wstring prefix = translate(L"Duplicate value:");
    return error.compare(0, prefix.size(), prefix) == 0;
}

std::wstring duplicate_validator_t::normalise(const std::wstring& text) const
{
    std::wstring key = stdext::to_upper_ascii(text);
    return strip_zeros_ ? stdext::strip_leading_zeros(key) : key;
}

std::wstring duplicate_validator_t::operator()(const std::wstring& text) const
{
    if (text.empty() || !plant_ || !getter_)
        return std::wstring();
    const std::wstring wanted = normalise(text);

    plant::vertex_list_t candidates;
    if (parent_) {
        candidates = plant::get_child_nodes(*plant_, parent_, plant::tree_categories());
        for (plant::vertex_handle_t v : candidates) {
            debug_line_t line;
            line.put_ascii(describe_vertex(*plant_, v).c_str());
        }
    } else
        plant::for_each_vertex(*plant_, [&](plant::vertex_handle_t v) { candidates.push_back(v); });

    for (plant::vertex_handle_t v : candidates) {
        if (v == vertex_)
            continue;
        const plant::vertex_data_t* data = &plant_->data(v);
        auto* named = dynamic_cast<const plant::node_named_t*>(data);
        if (!named || (filter_ && !filter_(*named)) || !is_linked_to_root(*plant_, v, data))
            continue;
        if (normalise(getter_(*named)) == wanted)
            return duplicate_value_error(text, *plant_, v);
    }
    return std::wstring();
}

// ---- names -------------------------------------------------------------------------------

const std::wstring& name_validator_t::forbidden_chars()
{
    static const std::wstring set = L"\\=?\"'$\u00A3%&/()^<>,;.:@#[]{}";
    return set;
}

std::wstring not_empty_validator_t::check(const std::wstring& text) const
{
    return text.empty() ? std::wstring(L" ") + translate(L"cannot be empty") : std::wstring();
}

std::wstring name_validator_t::operator()(const std::wstring& text) const
{
    if (text.empty())
        return not_empty_validator_t{}(text);
    const std::size_t pos = text.find_first_of(forbidden_chars());
    if (pos != std::wstring::npos)
        return std::wstring(L" ") + translate(L"cannot contain") + L" " + text[pos];
    if (text.size() > max_length)
        return std::wstring(L" ") + translate(L"cannot be longer than 200 chars");
    return std::wstring();
}

std::wstring string_validator_t::operator()(const std::wstring& text) const
{
    std::wstring error = duplicate_(text);
    if (!error.empty())
        return error;
    return name_(text);
}

identifier_check_t check_typed_identifier(const plant::plant_t& plant, plant::vertex_handle_t edited,
                                          const std::wstring& typed)
{
    identifier_check_t check;
    check.identifier = stdext::to_upper_ascii(typed);
    if (check.identifier.empty())
        return check;
    plant::vertex_list_t others;
    plant::for_each_vertex(plant, [&](plant::vertex_handle_t v) { others.push_back(v); });
    for (plant::vertex_handle_t v : others) {
        if (v == edited)
            continue;
        const plant::vertex_data_t& data = plant.data(v);
        const std::wstring theirs = data.get_identifier();
        if (theirs.empty() || stdext::to_upper_ascii(theirs) != check.identifier)
            continue;
        if (!is_linked_to_root(plant, v, &data)) {
            check.orphan = v;
            continue;
        }
        check.orphan = nullptr;
        check.error = translate(L"There is already one device on the plant with this ID");
        break;
    }
    return check;
}

string_validator_t make_name_validator(const plant::plant_t& plant, plant::vertex_handle_t vertex,
                                       plant::vertex_handle_t parent)
{
    string_validator_t validator;
    validator.duplicate_.plant_ = &plant;
    validator.duplicate_.getter_ = name_getter();
    validator.duplicate_.vertex_ = vertex;
    validator.duplicate_.parent_ = parent;
    return validator;
}

} // namespace doc
