#include "panel_catalogue/panel_ip_validation.hpp"

#include "base/text.hpp"
#include "devtypes/field_binding.hpp"
#include "gui/aspects.hpp"

namespace doc {

namespace {

constexpr std::size_t ip_element_count = 4;
constexpr unsigned ip_element_max = 255;

// Whether the decimal digits stand for a number above the largest element (leading zeros
// do not count, so no number of any length can wrap around).
bool ip_element_above_max(const std::wstring& digits)
{
    const std::size_t first = digits.find_first_not_of(L'0');
    if (first == std::wstring::npos)
        return false;
    const std::wstring significant = digits.substr(first);
    if (significant.size() > 3)
        return true;
    return parse_unsigned(significant, 10) > ip_element_max;
}

} // namespace

std::wstring validate_ip_address(const std::wstring& text)
{
    if (text.empty())
        return std::wstring();
    std::size_t count = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find_first_of(L".:", start);
        const std::wstring part = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (part.find_first_not_of(L"0123456789") != std::wstring::npos)
            return translate_string(L"Non digits characters in IP address");
        ++count;
        if (count <= ip_element_count && ip_element_above_max(part))
            return translate_string(L"IP address elements must lie between 0 and 255");
        if (end == std::wstring::npos)
            break;
        // A port after the fourth element is not an element of its own.
        if (text[end] == L':' && count == ip_element_count)
            count = ip_element_count - 1;
        start = end + 1;
    }
    if (count < ip_element_count)
        return translate_string(L"Too little elements, they should be 4");
    if (count > ip_element_count)
        return translate_string(L"Too many elements, they should be 4");
    return std::wstring();
}

text_field_binding_t make_text_field_binding(std::wstring* target, gui::object_t* caption_label, text_check_t check)
{
    return text_field_binding_t{target, gui::widget_text(caption_label), std::move(check)};
}

text_field_binding_t make_ip_address_binding(std::wstring* target, gui::object_t* caption_label)
{
    return make_text_field_binding(target, caption_label, &validate_ip_address);
}

void show_text_field(const text_field_binding_t& binding, gui::object_t* edit)
{
    if (!binding.target_)
        return;
    if (auto* text = gui::query<gui::aspect_text_t>(edit))
        text->set_text(*binding.target_);
}

bool commit_text_field(const text_field_binding_t& binding, gui::object_t* edit)
{
    return binding.commit(gui::widget_text(edit));
}

} // namespace doc
