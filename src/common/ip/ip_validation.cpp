#include "ip/ip_validation.hpp"

#include "base/text.hpp"
#include "devtypes/validation.hpp"

namespace doc {

namespace {

// " cannot contain X" for the leftmost forbidden character, else empty.
std::wstring forbidden_char_message(const std::wstring& text)
{
    const std::size_t pos = text.find_first_of(ip_forbidden_chars());
    if (pos == std::wstring::npos)
        return std::wstring();
    return std::wstring(L" ") + translate(L"cannot contain") + L" " + text[pos];
}

} // namespace

const std::wstring& ip_forbidden_chars()
{
    // The same 25 characters, in the same order, as names refuse.
    return name_validator_t::forbidden_chars();
}

std::wstring validate_serial_number(const std::wstring& text)
{
    if (text.empty())
        return std::wstring();
    std::wstring message = forbidden_char_message(text);
    if (!message.empty())
        return message;
    if (text.size() != 8)
        return std::wstring(L" ") + translate(L"must have 8 chars");
    return std::wstring();
}

std::wstring validate_account_username(const std::wstring& text)
{
    if (text.empty())
        return not_empty_validator_t{}(text);
    std::wstring message = forbidden_char_message(text);
    if (!message.empty())
        return message;
    if (text.size() > 20)
        return std::wstring(L" ") + translate(L"cannot be longer than 20 chars");
    return std::wstring();
}

std::wstring validator_and_t::operator()(const std::wstring& text) const
{
    std::wstring message = first_ ? first_(text) : std::wstring();
    if (!message.empty())
        return message;
    return second_ ? second_(text) : std::wstring();
}

} // namespace doc

bool is_backup_stamp_text(const std::string& text)
{
    return text.find_first_not_of("0123456789-_") == std::string::npos;
}

void split_common_path(std::wstring& common, std::wstring& a, std::wstring& b)
{
    std::size_t cut = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size() && a[i] == b[i]; ++i)
        if (a[i] == L'\\')
            cut = i;
    common = a.substr(0, cut);
    a.erase(0, cut + 1);
    b.erase(0, cut + 1);
}
