#include "panels/tradesman_page.hpp"

#include <algorithm>

#include "base/text.hpp"
#include "core/commands.hpp"
#include "gui/aspects.hpp"

namespace plant {

namespace {

const wchar_t* const tradesman_day_names[node_tradesman_t::day_count] = {
    L"Monday", L"Tuesday", L"Wensday", L"Thursday", L"Friday", L"Saturday", L"Sunday"};

constexpr std::int64_t tradesman_day_seconds = 86400;
// A typed number stops growing here: far beyond any time of the day, far below overflow.
constexpr std::int64_t tradesman_number_cap = std::int64_t(1) << 40;

// The decimal number at the start of the text, up to its first non-digit (empty: 0).
std::int64_t tradesman_leading_number(const std::wstring& text)
{
    std::int64_t number = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        number = std::min(number * 10 + (c - L'0'), tradesman_number_cap);
    }
    return number;
}

std::wstring tradesman_two_digits(std::int32_t number)
{
    std::wstring text = std::to_wstring(number);
    return text.size() < 2 ? L"0" + text : text;
}

} // namespace

std::wstring tradesman_time_text(std::int32_t seconds)
{
    const std::int32_t minutes = seconds / 60;
    const std::int32_t magnitude = minutes < 0 ? -minutes : minutes;
    return std::wstring(minutes < 0 ? L"-" : L"") + tradesman_two_digits(magnitude / 60) + L":" +
           tradesman_two_digits(magnitude % 60);
}

std::int32_t tradesman_time_seconds(const std::wstring& text)
{
    if (text.find_first_not_of(L"0123456789:") != std::wstring::npos)
        doc::throw_document_exception(translate(L"Invalid character tradesman start/end time"));
    std::int64_t seconds = tradesman_leading_number(text) * 3600;
    const std::size_t colon = text.find(L':');
    if (colon != std::wstring::npos)
        seconds += tradesman_leading_number(text.substr(colon + 1)) * 60;
    if (seconds < 0 || seconds > tradesman_day_seconds)
        doc::throw_document_exception(translate(L"Tradesman start/end time out of range"));
    return static_cast<std::int32_t>(seconds);
}

void format_tradesman_time(gui::edit_t* edit, std::int32_t value)
{
    if (edit)
        edit->set_text(tradesman_time_text(value));
}

void parse_tradesman_time(gui::edit_t* edit, std::int32_t& target)
{
    if (edit)
        target = tradesman_time_seconds(edit->get_text());
}

// ---- page ------------------------------------------------------------------------------------

void node_tradesman_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_named_properties_t::add_controls(container, document);
    for (int day = 0; day < node_tradesman_t::day_count; ++day)
        container << translate(tradesman_day_names[day]) << gui::push_context << gui::width(72) << start_edits_[day]
                  << end_edits_[day] << gui::pop_context << gui::newline;
}

void node_tradesman_t::properties_t::show(node_tradesman_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_named_properties_t::show(node, document, vertex);
    for (int day = 0; day < node_tradesman_t::day_count; ++day) {
        format_tradesman_time(start_edits_[day].widget, node.start_time_[day]);
        format_tradesman_time(end_edits_[day].widget, node.end_time_[day]);
    }
}

void node_tradesman_t::properties_t::apply(node_tradesman_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_named_properties_t::apply(copy, document, vertex);
    for (int day = 0; day < node_tradesman_t::day_count; ++day) {
        parse_tradesman_time(start_edits_[day].widget, copy.start_time_[day]);
        parse_tradesman_time(end_edits_[day].widget, copy.end_time_[day]);
    }
}

doc::property_page_t* node_tradesman_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return new property_node_t<node_tradesman_t>(parent, this);
}

} // namespace plant
