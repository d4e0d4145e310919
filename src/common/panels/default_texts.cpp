#include "panels/default_texts.hpp"

#include "aspects/link_choosers.hpp"
#include "panels/translation_node.hpp"

namespace plant {

namespace {

// The panel's font shows U+00BE, U+00BD and U+00A9 as key symbols; the texts are stored as
// they stand and never translated.
constexpr translation_text_row_t fastel_text_rows_first[] = {
    {L"LANGUAGE", L"English"},
    {L"Text for 'Calling\u2026'", L"CALLING \u2026"},
    {L"Text for 'Talk'", L"Talk"},
    {L"Text for 'Error'", L"ERROR"},
    {L"Text for 'Busy'", L"BUSY"},
    {L"Text for 'Privacy'", L"Privacy"},
    {L"Text for 'Wait please'", L"Wait please\u2026"},
    {L"Text for 'Enter please/Door open'", L"Enter please"},
    {L"Text for 'Concierge'", L"Concierge"},
    {L"Text for 'Search'", L"Search: _"},
    {L"Text for 'Programming'", L"Programming"},
    {L"Welcome message - row 1", L"Enter code and"},
    {L"row 2", L"press the bell"},
    {L"row 3", L"or search for"},
    {L"row 4", L"name by"},
    {L"row 5", L"pressing"},
    {L"row 6", L"contacts (0)"},
    {L"row 7", L"and up arrow \u2191"},
    {L"row 8", L"or down arrow \u2193"},
    {L"row 9", L"and the bell"},
    {L"Text for 'Call Code'", L"Call code"},
    {L"Text for 'Access Code'", L"Access code"},
};

constexpr translation_text_row_t fastel_text_rows_second[] = {
    {L"Text for 'Language'", L"Language"},
    {L"Text for 'Associate user' - row 1", L"Associate"},
    {L"row 2", L"user"},
    {L"Text for 'Correct Code'", L"Correct code"},
    {L"Text for 'Erase Confirm' - row 1", L"Confirm"},
    {L"row 2", L"deletion"},
};

constexpr translation_text_row_t display_text_rows_first[] = {
    {L"Language", L"English"},
    {L"Text for Calling\u2026", L"CALLING..."},
    {L"Text for Talk", L"Talk"},
    {L"Text for Error", L"ERROR"},
    {L"Text for Busy", L"BUSY"},
    {L"Text for Privacy", L"Privacy"},
    {L"Text for Wait please", L"Wait please..."},
    {L"Text for Enter please/Door open", L"Enter please"},
    {L"Text for Concierge", L"Concierge"},
    {L"Text for Programming", L"Programming"},
    {L"Row 1", L"Press the "},
    {L"Row 2", L"central key "},
    {L"Row 3", L"and \u2191 or \u2193 to "},
    {L"Row 4", L"search"},
    {L"Row 5", L"Press \u00BE to "},
    {L"Row 6", L"continue or call "},
    {L"Row 7", L"the selected "},
    {L"Row 8", L"extension."},
    {L"Row 9", L" "},
    {L"Row 10", L"WELCOME"},
    {L"Row 11", L""},
    {L"Text for Call Code", L"Call code"},
    {L"Text for Access Code", L"Access code"},
};

constexpr translation_text_row_t display_text_rows_second[] = {
    {L"Text for Language", L"Language"},
    {L"Text for Associate user", L"Associate"},
    {L"Text for User", L"user"},
    {L"Text for Correct Code", L"Correct code"},
    {L"Text for Confirm", L"Confirm"},
    {L"Text for Deletion", L"deletion"},
    {L"Text for Back", L"\u2190 Back"},
    {L"Text for Phonebook", L"Phonebook"},
    {L"Text for Configuration", L"Configuration"},
    {L"Text for Version", L"Version"},
    {L"Text for Display", L"Display"},
    {L"Text for Tones", L"Tones"},
    {L"Text for Password", L"Password"},
    {L"Text for Reset", L"Reset"},
    {L"Text for Contrast", L"Contrast"},
    {L"Text for Backlight", L"Backlight"},
    {L"Text for Colour", L"Colour"},
    {L"Text for Brightness", L"Brightness"},
    {L"Text for Standby", L"Standby"},
    {L"Text for Search intervals", L"Search intervals"},
    {L"Text for Interval limit", L"Interval limit"},
    {L"Text for Information", L"Information"},
    {L"Text for ID", L"ID"},
    {L"Text for Blue text", L"Blue"},
    {L"Text for White text", L"White"},
    {L"Text for Old text", L"Old"},
    {L"Text for New", L"New"},
    {L"Text for Confirm new", L"Confirm new"},
    {L"Text for Change password", L"Change password"},
    {L"Text for Perform reset", L"Perform reset"},
    {L"Text for Change name", L"Change name"},
    {L"Text for Save", L"Save"},
    {L"Text for Clear", L"Clear"},
    {L"HelpSearchRow1", L"Press"},
    {L"HelpSearchRow2", L"\u00BD to search"},
    {L"HelpSearchRow3", L"or"},
    {L"HelpSearchRow4", L"\u00A9 to cancel"},
    {L"Text for Alphanum search", L"Alphanum search"},
    {L"Text for To search", L"'0' to search"},
};

} // namespace

translation_text_tables_t translation_text_tables(bool parent_fastel)
{
    if (parent_fastel)
        return {fastel_text_rows_first, fastel_text_rows_second};
    return {display_text_rows_first, display_text_rows_second};
}

std::vector<translation_text_row_t> translation_text_rows(bool parent_fastel)
{
    const translation_text_tables_t tables = translation_text_tables(parent_fastel);
    std::vector<translation_text_row_t> rows(tables.first.begin(), tables.first.end());
    rows.insert(rows.end(), tables.second.begin(), tables.second.end());
    return rows;
}

void fill_default_texts(node_translation_t& node, const plant_t* plant, vertex_handle_t vertex)
{
    if (plant)
        node.is_parent_fastel_ = find_ancestor_by_type(*plant, vertex, {L"plate-mod-dy"}) == nullptr;
    for (const translation_text_row_t& row : translation_text_rows(node.is_parent_fastel_))
        node.translation_.emplace_back(row.text);
}

} // namespace plant
