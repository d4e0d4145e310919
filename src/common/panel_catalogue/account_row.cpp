#include "panel_catalogue/account_row.hpp"

#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "devtypes/aspect_io_use.hpp"
#include "devtypes/field_binding.hpp"

namespace plant {

namespace {

// The widths of the row's edits: the fixed part wide enough for its six digits in the GTK
// theme's edit frame, the typed part as wide as the other edits of a page allow.
constexpr int account_prefix_width = 80;
constexpr int account_suffix_width = 105;

void set_edit_text(gui::edit_slot_t& slot, const std::wstring& text)
{
    if (auto* widget = gui::query<gui::aspect_text_t>(slot.widget))
        widget->set_text(text);
}

} // namespace

bool is_sip_suffix(const std::wstring& suffix)
{
    return suffix.size() == sip_suffix_length && suffix.find_first_not_of(L"0123456789") == std::wstring::npos;
}

bool is_on_ip_block(const plant_t& plant, vertex_handle_t vertex)
{
    if (!vertex || !plant.contains(vertex))
        return false;
    for (auto [it, end] = plant.incident_edges(vertex); it != end; ++it) {
        const vertex_data_t& data = plant.data(plant.far_end(*it));
        if (data.type() == pad_e && data.category() == block_ip_e)
            return true;
    }
    return false;
}

void properties_account_aspect_t::add_account_row(gui::container_t& container)
{
    account_label_.caption = translate(L"SIP Username");
    container << account_label_ << gui::push_context << gui::width(account_prefix_width) << prefix_edit_
              << gui::width(account_suffix_width) << suffix_edit_ << gui::pop_context << gui::newline;
    if (prefix_edit_.widget)
        prefix_edit_->enable(false);
}

void properties_account_aspect_t::show_rows(bool visible)
{
    show_slot(account_label_, visible);
    show_slot(suffix_edit_, visible);
    show_slot(prefix_edit_, visible);
}

bool properties_account_aspect_t::is_account_shown(const node_named_t& node)
{
    return node.get_type_name() != L"sip_gw_ext";
}

void properties_account_aspect_t::show_account(const std::wstring& name, bool visible)
{
    set_edit_text(prefix_edit_, name.substr(0, sip_fixed_part_length));
    if (name.size() > sip_fixed_part_length)
        set_edit_text(suffix_edit_, name.substr(sip_fixed_part_length));
    shown_suffix_ = gui::widget_text(suffix_edit_.widget);
    show_rows(visible);
}

bool properties_account_aspect_t::apply_account(const plant_t& plant, vertex_handle_t vertex, std::wstring& name,
                                                const doc::text_check_t& taken) const
{
    if (is_on_ip_block(plant, vertex))
        return false;
    const std::wstring suffix = gui::widget_text(suffix_edit_.widget);
    if (keep_unchanged_row_ && suffix == shown_suffix_)
        return false;
    if (!is_sip_suffix(suffix))
        throw doc::document_exception_simple_t(translate_string(L"SIP Username field must have *exactly* five digits"));
    const std::wstring before = name;
    const std::wstring full = gui::widget_text(prefix_edit_.widget) + suffix;
    doc::make_text_field_binding(&name, account_label_.widget, taken).commit(full);
    return name != before;
}

doc::text_check_t properties_account_aspect_t::account_duplicate_check(const doc::document_t&, vertex_handle_t) const
{
    return doc::text_check_t();
}

} // namespace plant
