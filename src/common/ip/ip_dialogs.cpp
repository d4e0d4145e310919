#include "ip/ip_dialogs.hpp"

#include "base/text.hpp"

namespace plant {

const combo_entry_t ossel_osd_languages[] = {{L"English", 9},  {L"French", 12},  {L"German", 7},   {L"Italian", 16},
                                             {L"Dutch", 19},   {L"Chinese", 4},  {L"Russian", 25}, {L"Spanish", 10},
                                             {L"Polish", 21},  {L"Portuguese", 22}, {nullptr, 0}};
const combo_entry_t porters_group_strategies[] = {
    {L"Ring all", 0}, {L"Fewest calls", 1}, {L"Random", 2}, {L"Round robin with memory", 3}, {nullptr, 0}};
const combo_entry_t porters_group_call_modes[] = {{L"Sequential", 0}, {L"Parallel", 1}, {nullptr, 0}};
const combo_entry_t receiver_remote_commands[] = {{L"Cmd_Disabled", 0}, {L"Cmd_Enabled", 1}, {nullptr, 0}};
const combo_entry_t pabx_audio_codecs[] = {{L"alaw", 1}, {L"\u03bclaw", 2}, {L"\u03bclaw/alaw", 3}, {nullptr, 0}};
const combo_entry_t pabx_video_codecs[] = {{L"<none>", 0}, {L"h264", 1}, {nullptr, 0}};

namespace {

constexpr int note_width = 432;
constexpr int note_height = 78;

} // namespace

typename_pred_t alias_receiver_types()
{
    typename_pred_t types;
    for (const wchar_t* key : {L"generic-sip", L"generic-and", L"generic-ios", L"receiver-ip", L"quib-ip", L"tarsk-ip",
                               L"kestro_7_ip_master", L"kestro_7_ip_slave", L"wenli_ip", L"voskel_ip_wifi_master",
                               L"voskel_ip_slave"})
        types.add(key);
    return types;
}

typename_pred_t ossel_porter_types()
{
    typename_pred_t types;
    types.add(L"porter_sip").add(L"porter_group");
    return types;
}

preview_click_t& preview_click_hook()
{
    static preview_click_t hook;
    return hook;
}

void bind_preview_click(gui::checkbox_slot_t& box, doc::document_t* const& document, const vertex_handle_t& vertex)
{
    if (!box.widget)
        return;
    gui::checkbox_t* widget = box.widget;
    // The page outlives its widgets' callbacks: the document and vertex are read at the click.
    box->set_callback([widget, &document, &vertex] {
        if (document && vertex && preview_click_hook())
            preview_click_hook()(*document, vertex, *widget);
    });
}

doc::text_check_t ip_address_check(doc::text_check_t unique)
{
    return doc::validator_and_t{&doc::validate_ip_address, std::move(unique)};
}

doc::text_check_t account_username_check(const doc::document_t& document, vertex_handle_t vertex)
{
    return doc::validator_and_t{
        doc::unique_value_validator_t<node_porter_t>{document.plant_, vertex, &node_porter_t::get_address_text},
        &doc::validate_account_username};
}

doc::text_check_t serial_check(const doc::document_t& document, vertex_handle_t vertex)
{
    return doc::validator_and_t{
        doc::unique_value_validator_t<node_receiver_sip_t>{document.plant_, vertex, &node_receiver_sip_t::serial_},
        &doc::validate_serial_number};
}

void add_note_row(gui::container_t& container, gui::label_slot_t& note, const wchar_t* text)
{
    note.caption = translate(text);
    container << gui::push_context << gui::size(note_width, note_height) << note << gui::newline << gui::pop_context;
}

void exchange_table_choice(bool applying, gui::combo_slot_t& combo, const combo_entry_t* table, std::int32_t& field)
{
    exchange_choice(applying, combo, gui::combo_handler_t(table), field);
}

void exchange_table_choice(bool applying, gui::combo_slot_t& combo, const combo_entry_t* table, std::uint32_t& field)
{
    exchange_choice(applying, combo, gui::combo_handler_t(table), field);
}

void exchange_table_choice(bool applying, gui::combo_slot_t& combo, const combo_entry_t* table, bool& field)
{
    std::int32_t value = field ? 1 : 0;
    exchange_choice(applying, combo, gui::combo_handler_t(table), value);
    field = value != 0;
}

} // namespace plant
