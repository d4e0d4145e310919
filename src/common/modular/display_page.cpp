#include "modular/display_page.hpp"

#include "base/text.hpp"
#include "devtypes/aspect_io_use.hpp"
#include "core/commands.hpp"
#include "devtypes/combo_handlers.hpp"
#include "devtypes/field_binding.hpp"
#include "devtypes/validation.hpp"

namespace plant {

namespace {

const combo_entry_t display_colors[] = {{L"White", 0}, {L"Blue", 1}, {nullptr, 0}};
const combo_entry_t display_intensities[] = {{L"OFF", 0},    {L"Dim", 1},     {L"Medium", 2},
                                             {L"Bright", 3}, {L"Maximum", 4}, {nullptr, 0}};
const combo_entry_t display_dimmers[] = {{L"OFF", 0}, {L"Dim", 1}, {nullptr, 0}};

const doc::range_validator_t division_steps_range{1, 4};
const doc::range_validator_t plain_list_limit_range{4, 12};

} // namespace

// ---- the message rule ----------------------------------------------------------------------------

std::vector<std::wstring> split_display_lines(const std::wstring& text)
{
    // The first line starts at 0 even when it is empty; each later line starts at the
    // first character after a run of separators.
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (start != std::wstring::npos) {
        const std::size_t end = text.find(L'\n', start);
        lines.push_back(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start));
        start = end == std::wstring::npos ? end : text.find_first_not_of(L'\n', end);
    }
    return lines;
}

void validate_display_message(const std::wstring& text)
{
    std::size_t count = 0;
    for (const std::wstring& line : split_display_lines(text)) {
        const std::size_t length = to_utf16(line).size();
        if (length > display_max_line_length)
            throw doc::document_keep_editing_t(format_t(translate(
                                                   L"Line [%1] is too long for device.\nIt has %2 chars while maximum is %3"))
                                               % line % static_cast<long long>(length)
                                               % static_cast<long long>(display_max_line_length));
        ++count;
    }
    if (count > display_max_lines)
        throw doc::document_keep_editing_t(format_t(translate(L"Too many lines (%1) for the device\n. Maximum is %2"))
                                           % static_cast<long long>(count)
                                           % static_cast<long long>(display_max_lines));
}

// ---- page ----------------------------------------------------------------------------------------

void node_modular_display_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_named_properties_t::add_controls(container, document);
    container_ = &container;
    container << gui::skip_empty_rows;
    color_label_.caption = translate(L"LCD Color");
    intensity_label_.caption = translate(L"LCD Intensity");
    standby_box_.caption = translate(L"Enable Standby");
    dimmer_label_.caption = translate(L"Standby Dimmer");
    division_label_.caption = translate(L"Division steps");
    list_limit_label_.caption = translate(L"Plain list limit");
    alphanumeric_box_.caption = translate(L"Enable Alphanumeric Search");
    message_label_.caption = translate(L"Message");
    container << color_label_ << color_combo_ << gui::newline;
    container << intensity_label_ << intensity_combo_ << gui::newline;
    container << gui::push_context << gui::width(288) << standby_box_ << gui::pop_context << gui::newline;
    container << dimmer_label_ << dimmer_combo_ << gui::newline;
    container << division_label_ << division_edit_ << gui::newline;
    container << list_limit_label_ << list_limit_edit_ << gui::newline;
    container << gui::push_context << gui::width(288) << alphanumeric_box_ << gui::pop_context << gui::newline;
    if (!message_edit_.widget)
        message_edit_.widget = container.factory().make_memo(false, true);
    container << message_label_ << gui::push_context << gui::height(130)
              << static_cast<gui::object_t*>(message_edit_.widget) << gui::pop_context << gui::newline;
    if (standby_box_.widget)
        standby_box_->set_callback([this] { update_standby_controls(); });
}

void node_modular_display_t::properties_t::update_standby_controls()
{
    const bool standby = standby_box_.widget && standby_box_->is_checked();
    show_slot(dimmer_label_, standby);
    show_slot(dimmer_combo_, standby);
    gui::relayout_container(container_);
}

void node_modular_display_t::properties_t::show(node_modular_display_t& node, doc::document_t& document,
                                                vertex_handle_t vertex)
{
    node_named_properties_t::show(node, document, vertex);
    gui::combo_handler_t(display_colors).fill(color_combo_.widget, static_cast<int>(node.color_));
    gui::combo_handler_t(display_intensities).fill(intensity_combo_.widget, static_cast<int>(node.intensity_));
    if (standby_box_.widget)
        standby_box_->set_checked(node.standby_);
    if (alphanumeric_box_.widget)
        alphanumeric_box_->set_checked(node.alphanumeric_search_);
    gui::combo_handler_t(display_dimmers).fill(dimmer_combo_.widget, static_cast<int>(node.standby_dimmer_));
    doc::show_int_field(doc::make_int_field_binding(&node.src_division_steps_, division_label_.widget,
                                                    division_steps_range),
                        division_edit_.widget);
    doc::show_int_field(doc::make_int_field_binding(&node.plain_list_limit_, list_limit_label_.widget,
                                                    plain_list_limit_range),
                        list_limit_edit_.widget);
    if (message_edit_.widget)
        message_edit_->set_text(node.message_);
    update_standby_controls();
}

void node_modular_display_t::properties_t::apply(node_modular_display_t& copy, doc::document_t& document,
                                                 vertex_handle_t vertex)
{
    node_named_properties_t::apply(copy, document, vertex);
    copy.color_ = gui::combo_handler_t(display_colors).get_value(color_combo_.widget);
    copy.intensity_ = gui::combo_handler_t(display_intensities).get_value(intensity_combo_.widget);
    if (standby_box_.widget)
        copy.standby_ = standby_box_->is_checked();
    if (alphanumeric_box_.widget)
        copy.alphanumeric_search_ = alphanumeric_box_->is_checked();
    copy.standby_dimmer_ = gui::combo_handler_t(display_dimmers).get_value(dimmer_combo_.widget);
    doc::commit_int_field(doc::make_int_field_binding(&copy.src_division_steps_, division_label_.widget,
                                                      division_steps_range),
                          division_edit_.widget);
    doc::commit_int_field(doc::make_int_field_binding(&copy.plain_list_limit_, list_limit_label_.widget,
                                                      plain_list_limit_range),
                          list_limit_edit_.widget);
    gui::get_widget_text(copy.message_, message_edit_.widget);
    validate_display_message(copy.message_);
}

} // namespace plant
