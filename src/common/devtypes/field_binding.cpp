#include "devtypes/field_binding.hpp"

#include "base/msg_box.hpp"
#include "base/control_chars.hpp"
#include "base/text.hpp"
#include "gui/aspects.hpp"

namespace gui {

std::wstring widget_text(object_t* widget)
{
    auto* text = query<aspect_text_t>(widget);
    return text ? text->get_text() : std::wstring();
}

void get_widget_text(std::wstring& target, object_t* widget) { target = widget_text(widget); }

namespace {

void set_widget_text(object_t* widget, const std::wstring& value)
{
    if (auto* text = query<aspect_text_t>(widget))
        text->set_text(value);
}

} // namespace

} // namespace gui

namespace doc {

namespace details {

void report_refused_value(const std::wstring& caption, const std::wstring& error)
{
    const std::wstring holder = take_duplicate_holder(error);
    if (duplicates_keep_page_t::active() && is_duplicate_value_error(error))
        throw document_keep_editing_t(duplicate_refusal_text(caption, error, holder));
    msg_box_t(mb_ok_e) << caption << L" " << error;
}

} // namespace details

namespace {

bool& duplicates_keep_page_flag()
{
    thread_local bool flag = false;
    return flag;
}

} // namespace

duplicates_keep_page_t::duplicates_keep_page_t() : previous_(duplicates_keep_page_flag())
{
    duplicates_keep_page_flag() = true;
}

duplicates_keep_page_t::~duplicates_keep_page_t() { duplicates_keep_page_flag() = previous_; }

bool duplicates_keep_page_t::active() { return duplicates_keep_page_flag(); }

std::wstring duplicate_refusal_text(const std::wstring& caption, const std::wstring& error, const std::wstring& holder)
{
    std::wstring text = caption + L" " + error;
    if (!holder.empty())
        text += L"\n" + static_cast<std::wstring>(format_t(translate(L"%1 already has this value: type another one "
                                                                     L"here, or change it on %2 first.")) %
                                                  holder % holder);
    return text;
}

namespace {

// Validates, then stores with `store` or reports the refusal.
template <class Validator, class Store>
bool commit_checked(const std::wstring& caption, const Validator& validator, const std::wstring& text, Store store)
{
    // No name or code holds a control character that a plant file cannot carry (a tab or
    // a line end is a character of the text).
    const std::wstring error =
        has_forbidden_control(text) ? std::wstring(translate(L"must not contain control characters")) : validator(text);
    if (!error.empty()) {
        details::report_refused_value(caption, error);
        return false;
    }
    store();
    return true;
}

} // namespace

template <class T>
bool basic_int_field_binding_t<T>::commit(const std::wstring& text) const
{
    return commit_checked(caption_, validator_, text, [&] {
        if (target_)
            *target_ = static_cast<T>(parse_decimal_int(text));
    });
}

template struct basic_int_field_binding_t<int>;
template struct basic_int_field_binding_t<unsigned>;

bool short_field_binding_t::commit(const std::wstring& text) const
{
    const std::wstring error = check_short_range(range_, text);
    if (!error.empty()) {
        details::report_refused_value(caption_, error);
        return false;
    }
    if (target_)
        *target_ = parse_decimal_short(text);
    return true;
}

bool string_field_binding_t::commit(const std::wstring& text) const
{
    return commit_checked(caption_, validator_, text, [&] {
        if (target_)
            *target_ = text;
    });
}

bool chars_field_binding_t::commit(const std::wstring& text) const
{
    return commit_checked(caption_, validator_, text, [&] {
        if (target_)
            *target_ = text;
    });
}

int_field_binding_t make_int_field_binding(int* target, gui::object_t* caption_label, range_validator_t range)
{
    return int_field_binding_t{target, gui::widget_text(caption_label), range};
}

uint_field_binding_t make_int_field_binding(unsigned* target, gui::object_t* caption_label, range_validator_t range)
{
    return uint_field_binding_t{target, gui::widget_text(caption_label), range};
}

int_field_binding_t make_int_field_binding(int* target, const std::wstring& caption, range_validator_t range)
{
    return int_field_binding_t{target, caption, range};
}

uint_field_binding_t make_int_field_binding(unsigned* target, const std::wstring& caption, range_validator_t range)
{
    return uint_field_binding_t{target, caption, range};
}

short_field_binding_t make_short_field_binding(std::uint16_t* target, gui::object_t* caption_label,
                                               short_range_t range)
{
    return short_field_binding_t{target, gui::widget_text(caption_label), range};
}

short_field_binding_t make_short_field_binding(std::uint16_t* target, const std::wstring& caption,
                                               short_range_t range)
{
    return short_field_binding_t{target, caption, range};
}

chars_field_binding_t make_chars_field_binding(std::wstring* target, const std::wstring& caption,
                                               char_validator_t validator)
{
    return chars_field_binding_t{target, caption, validator};
}

string_field_binding_t make_string_field_binding(std::wstring* target, gui::object_t* caption_label,
                                                 string_validator_t validator)
{
    return string_field_binding_t{target, gui::widget_text(caption_label), std::move(validator)};
}

chars_field_binding_t make_string_field_binding(std::wstring* target, gui::object_t* caption_label,
                                                char_validator_t validator)
{
    return chars_field_binding_t{target, gui::widget_text(caption_label), validator};
}

// ---- validated text fields -------------------------------------------------------------------

std::wstring chars_unique_validator_t::operator()(const std::wstring& text) const
{
    std::wstring error = chars_(text);
    if (error.empty() && unique_)
        error = unique_(text);
    return error;
}

std::wstring range_unique_validator_t::operator()(const std::wstring& text) const
{
    std::wstring error = range_(text);
    if (error.empty() && unique_)
        error = unique_(text);
    return error;
}

bool validated_field_binding_t::commit(const std::wstring& text) const
{
    const std::wstring converted = converter_ ? converter_(text) : text;
    const std::wstring error = validator_ ? validator_(converted) : std::wstring();
    if (!error.empty()) {
        details::report_refused_value(caption_, error);
        return false;
    }
    if (target_)
        *target_ = storer_ ? storer_(converted) : converted;
    return true;
}

std::wstring validated_field_binding_t::shown() const
{
    if (!target_)
        return std::wstring();
    return show_getter_ ? show_getter_(*target_) : *target_;
}

validated_field_binding_t make_validated_field_binding(std::wstring* target, gui::object_t* caption_label,
                                                       text_check_t validator)
{
    return make_validated_field_binding(target, gui::widget_text(caption_label), std::move(validator));
}

validated_field_binding_t make_validated_field_binding(std::wstring* target, const std::wstring& caption,
                                                       text_check_t validator)
{
    validated_field_binding_t binding;
    binding.target_ = target;
    binding.caption_ = caption;
    binding.validator_ = std::move(validator);
    return binding;
}

void show_validated_field(const validated_field_binding_t& binding, gui::object_t* edit)
{
    if (binding.target_)
        gui::set_widget_text(edit, binding.shown());
}

bool commit_validated_field(const validated_field_binding_t& binding, gui::object_t* edit)
{
    return binding.commit(gui::widget_text(edit));
}

void show_int_field(const int_field_binding_t& binding, gui::object_t* edit)
{
    if (binding.target_)
        gui::set_widget_text(edit, std::to_wstring(*binding.target_));
}

void show_int_field(const uint_field_binding_t& binding, gui::object_t* edit)
{
    if (binding.target_)
        gui::set_widget_text(edit, std::to_wstring(*binding.target_));
}

void show_short_field(const short_field_binding_t& binding, gui::object_t* edit)
{
    if (binding.target_)
        gui::set_widget_text(edit, std::to_wstring(*binding.target_));
}

void show_string_field(const string_field_binding_t& binding, gui::object_t* edit)
{
    if (binding.target_)
        gui::set_widget_text(edit, *binding.target_);
}

void show_string_field(const chars_field_binding_t& binding, gui::object_t* edit)
{
    if (binding.target_)
        gui::set_widget_text(edit, *binding.target_);
}

bool commit_int_field(const int_field_binding_t& binding, gui::object_t* edit)
{
    return binding.commit(gui::widget_text(edit));
}

bool commit_int_field(const uint_field_binding_t& binding, gui::object_t* edit)
{
    return binding.commit(gui::widget_text(edit));
}

bool commit_short_field(const short_field_binding_t& binding, gui::object_t* edit)
{
    return binding.commit(gui::widget_text(edit));
}

bool commit_string_field(const string_field_binding_t& binding, gui::object_t* edit)
{
    return binding.commit(gui::widget_text(edit));
}

bool commit_string_field(const chars_field_binding_t& binding, gui::object_t* edit)
{
    return binding.commit(gui::widget_text(edit));
}

void exchange_checkbox(bool applying, bool& flag, gui::checkbox_t* box)
{
    if (!box)
        return;
    if (applying)
        flag = box->is_checked();
    else
        box->set_checked(flag);
}

} // namespace doc

namespace plant {

std::wstring normalise_rfid_text(const std::wstring& text)
{
    constexpr std::size_t rfid_chars = 16;
    return to_lower_ascii(text.substr(0, rfid_chars));
}

} // namespace plant
