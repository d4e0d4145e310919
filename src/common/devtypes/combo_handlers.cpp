#include "devtypes/combo_handlers.hpp"

#include "base/assert.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "gui/aspects.hpp"

namespace gui {

bool get_chosen_value(combo_t& combo, int& value)
{
    const int index = combo.get_selected_index();
    if (index < 0)
        return false;
    // The combo names an entry by its typed text without selecting it, and then answers
    // no entry's value; selecting that entry (the text stays the same) gives its value.
    combo.select(index);
    value = combo.get_selected_value();
    return true;
}

bool combo_handler_t::fill(combo_t* combo, int value) const
{
    if (!combo)
        return false;
    bool found = false;
    for (const plant::combo_entry_t* row = table_; row && row->text; ++row) {
        combo->append(translate(row->text), row->value);
        found = found || row->value == value;
    }
    if (found)
        combo->select_value(value);
    return found;
}

int combo_handler_t::get_value(combo_t* combo) const
{
    if (!combo)
        return 0;
    int value = 0;
    if (!get_chosen_value(*combo, value))
        doc::throw_document_exception(translate(L"Select one item from the drop-down menu"));
    return value;
}

bool combo_handler_int_t::fill(combo_t* combo, int value) const
{
    LZ_ASSERT(combo != nullptr);
    if (!combo_handler_t::fill(combo, value))
        combo->set_text(format_signed_number(value, 10));
    return true;
}

int combo_handler_int_t::get_value(combo_t* combo) const
{
    LZ_ASSERT(combo != nullptr);
    int value = 0;
    if (get_chosen_value(*combo, value))
        return value;
    const std::wstring typed = combo->get_text();
    const std::uint32_t number = parse_unsigned(typed, 10);
    if (format_number(number, 10) != typed)
        doc::throw_document_exception(translate(L"Insert a valid number"));
    // Compared as 64-bit numbers, so a typed number above the int range is still limited.
    long long limited = number;
    if (limited < minimum_)
        limited = minimum_;
    if (limited > maximum_)
        limited = maximum_;
    return static_cast<int>(limited);
}

} // namespace gui
