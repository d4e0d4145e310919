#include "aspects/keypad_page.hpp"

#include "aspects/link_choosers.hpp"
#include "base/text.hpp"
#include "devtypes/aspect_io_use.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "devtypes/combo_handlers.hpp"
#include "devtypes/field_binding.hpp"
#include "devtypes/validation.hpp"

namespace plant {

namespace {

const wchar_t* const ip_plant_titles[] = {L"Zefra/LAN plant",     L"Zefra/Kit plant",
                                          L"Zefra Multi server",  L"Plate IP serverless",
                                          L"Zefra/Single block Plant", L"Zefra/Multi block Plant"};

const combo_entry_t button_functions[] = {{L"Layout", 0},           {L"User selection", 1}, {L"Alphanumeric", 2},
                                          {L"Special Function", 3}, {L"Code Prefix", 4},    {nullptr, 0}};
const combo_entry_t search_types[] = {
    {L"List", 0}, {L"Block search", 1}, {L"Group search", 2}, {L"Virtual Keyboard", 3}, {nullptr, 0}};
const combo_entry_t keyboard_layouts[] = {{L"-", 0},
                                          {L"1 page - 5 buttons", 1},
                                          {L"1 page - 10 buttons", 2},
                                          {L"2 pages - 5 buttons", 3},
                                          {L"2 pages - 10 buttons", 4},
                                          {L"3 pages - 5 buttons", 5},
                                          {L"3 pages - 10 buttons", 6},
                                          {L"4 pages - 5 buttons", 7},
                                          {L"4 pages - 10 buttons", 8},
                                          {L"5 pages - 5 buttons", 9},
                                          {L"5 pages - 10 buttons", 10},
                                          {nullptr, 0}};
const combo_entry_t search_groups[] = {{L"Area", 0}, {L"Block", 1}, {L"Sub-block", 2}, {nullptr, 0}};

constexpr int search_group_search = 2;
constexpr int search_virtual_keyboard = 3;

// The home-page message check: 1 to 200 bytes (empty passes), free text.
const doc::char_validator_t homepage_message_check{{1, 200}, doc::char_free_e};

void enable_keypad_widget(gui::object_t* widget, bool enabled)
{
    if (auto* visible = dynamic_cast<gui::aspect_visible_t*>(widget))
        visible->enable(enabled);
}

} // namespace

// ---- the shared record and services ---------------------------------------------------------------

void lidra_layout_state_t::clear()
{
    search_type = 0;
    search_group = 0;
    direct_call = 0;
    direct_call_word = 0;
    direct_call_target = nullptr;
    homepage_message.clear();
}

lidra_layout_state_t& lidra_layout_state()
{
    static lidra_layout_state_t state;
    return state;
}

std::vector<virtual_keyboard_page_t> virtual_keyboard_pages(const plant_t& plant, vertex_handle_t keypad)
{
    std::vector<virtual_keyboard_page_t> pages;
    if (!keypad || !plant.contains(keypad))
        return pages;
    for (typed_neighbour_iterator_t<pad_t> pad(plant, keypad, own_pad_color_e); pad; ++pad) {
        if (pad->category() != module_buttons_e)
            continue;
        bool empty = true;
        for (typed_neighbour_iterator_t<node_named_t> page(plant, pad.vertex(), attach_color_e); page; ++page) {
            pages.push_back({pad.vertex(), page.vertex()});
            empty = false;
        }
        if (empty)
            pages.push_back({pad.vertex(), nullptr});
    }
    return pages;
}

keypad_grid_t::~keypad_grid_t() = default;
void keypad_grid_t::set_search_mode(int) {}
void keypad_grid_t::set_search_group(int) {}
void keypad_grid_t::set_direct_call(void*) {}

keypad_page_services_t& keypad_page_services()
{
    static keypad_page_services_t services;
    return services;
}

bool is_ip_plant(const doc::document_t& document)
{
    const std::wstring title = document.get_system_title();
    for (const wchar_t* candidate : ip_plant_titles)
        if (title == translate(candidate))
            return true;
    return false;
}

void keypad_dialog_t::build(gui::widget_factory_t& factory)
{
    this->prepare(*node_);
    property_node_t<node_keyboard_t>::build(factory);
}

// ---- page ------------------------------------------------------------------------------------------

node_keyboard_t::properties_t::properties_t() = default;
node_keyboard_t::properties_t::~properties_t() = default;

void node_keyboard_t::properties_t::prepare(const node_keyboard_t& node)
{
    model_ = node.model_;
    lidra_ = model_ == keypad_model_lidra;
}

bool node_keyboard_t::properties_t::is_ip_keypad(const doc::document_t& document) const
{
    return (model_ == keypad_model_base_keys || model_ == keypad_model_additional) && is_ip_plant(document);
}

void node_keyboard_t::properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    node_named_properties_t::add_controls(container, document);
    container << gui::skip_empty_rows;
    ip_keypad_ = is_ip_keypad(document);
    const bool virtual_page = model_ == keypad_model_page_5 || model_ == keypad_model_page_10;
    auto heading = [&container](const wchar_t* text) {
        container << gui::push_context << gui::full_width << translate(text) << gui::pop_context << gui::newline;
    };
    auto add_grid = [this, &container] {
        if (auto& make = keypad_page_services().make_grid)
            grid_ = make(container, model_);
        container << gui::newline;
    };
    if (lidra_) {
        heading(L"Lidra Layout Settings");
        selection_box_.caption = translate(L"Function selection mode");
        container << gui::push_context << gui::width(288) << selection_box_ << gui::pop_context << gui::newline;
        heading(L"Home Page layout");
        add_grid();
        direct_call_label_.caption = translate(L"Direct Call Selection:");
        search_type_label_.caption = translate(L"Search Type:");
        container << direct_call_label_ << direct_call_combo_ << gui::newline;
        container << gui::push_context << gui::width(144) << gui::height(26) << search_type_label_
                  << search_type_combo_ << gui::pop_context << gui::newline;
    } else if (virtual_page) {
        heading(L"Buttons layout");
        add_grid();
        if (grid_) {
            grid_->set_selection_mode(true);
            grid_->set_function_mode(1);
        }
    } else {
        container << gui::push_context << gui::full_width
                  << (std::wstring(translate(L"Clicking on a button will change its type.")) + L"\n" +
                      translate(L"To change a button user enter selection mode") + L"\n" +
                      translate(L"and click on the button"))
                  << gui::pop_context << gui::newline;
        selection_box_.caption = translate(L"User selection mode");
        container << gui::push_context << gui::width(288) << selection_box_ << gui::pop_context << gui::newline;
        if (ip_keypad_) {
            function_label_.caption = translate(L"Buttons Configuration:");
            container << function_label_ << function_combo_ << gui::newline;
            show_slot(selection_box_, false);
        }
        heading(L"Buttons layout");
        add_grid();
    }
    if (!virtual_page && selection_box_.widget)
        selection_box_->set_callback([this] { on_selection_mode_toggled(); });
    if (ip_keypad_) {
        if (function_combo_.widget)
            function_combo_->set_callback([this] { on_buttons_configuration_changed(); });
        if (grid_)
            grid_->set_function_mode(0);
    }
    if (!lidra_)
        return;
    layout_label_.caption = translate(L"Virtual Keyboard Layout:");
    group_label_.caption = translate(L"Search Group Type:");
    message_box_.caption = translate(L"Homepage Text Message");
    warning_label_.caption = translate(L"Warning: after programming, check the message on the Lidra device.");
    container << layout_label_ << gui::push_context << gui::width(216) << layout_combo_ << gui::pop_context
              << gui::newline;
    container << group_label_ << group_combo_ << gui::newline;
    container << gui::push_context << gui::width(288) << message_box_ << gui::pop_context << gui::newline;
    container << gui::push_context << gui::size(432, 52) << warning_label_ << gui::pop_context << gui::newline;
    if (!message_edit_.widget)
        message_edit_.widget = container.factory().make_memo(false, true);
    container << gui::push_context << gui::height(130) << static_cast<gui::object_t*>(message_edit_.widget)
              << gui::pop_context << gui::newline;
    if (direct_call_combo_.widget)
        direct_call_combo_->set_callback([this] { on_direct_call_changed(); });
    if (message_box_.widget)
        message_box_->set_callback([this] { on_homepage_toggled(); });
}

void node_keyboard_t::properties_t::show(node_keyboard_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_named_properties_t::show(node, document, vertex);
    const bool ip = is_ip_keypad(document);
    if (ip)
        gui::combo_handler_t(button_functions).fill(function_combo_.widget, node.button_function_);
    if (grid_)
        grid_->show_keys(document, vertex, node);
    if (lidra_) {
        fill_direct_calls(document, vertex);
        select_from_state();
        gui::combo_handler_t(search_types).fill(search_type_combo_.widget, node.search_type_);
        gui::combo_handler_t(keyboard_layouts).fill(layout_combo_.widget, node.keyboard_layout_);
        gui::combo_handler_t(search_groups).fill(group_combo_.widget, node.search_group_);
        bind_handlers(document, vertex);
        enable_rows(document, vertex);
        settle_homepage_message();
    }
    if (ip)
        tell_function_mode();
}

void node_keyboard_t::properties_t::apply(node_keyboard_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_named_properties_t::apply(copy, document, vertex);
    const bool ip = is_ip_keypad(document);
    if (ip)
        copy.button_function_ = gui::combo_handler_t(button_functions).get_value(function_combo_.widget);
    if (grid_) {
        // The grid writes the key pads in one step; the home-page message typed on the page
        // goes with them.
        if (lidra_)
            grid_->set_homepage_message(typed_homepage_message());
        grid_->apply_keys(document, vertex, copy);
    }
    if (lidra_) {
        apply_direct_call(document, vertex);
        select_from_state();
        copy.search_type_ = gui::combo_handler_t(search_types).get_value(search_type_combo_.widget);
        copy.keyboard_layout_ = gui::combo_handler_t(keyboard_layouts).get_value(layout_combo_.widget);
        copy.search_group_ = gui::combo_handler_t(search_groups).get_value(group_combo_.widget);
        // The message is only checked here: the record keeps it, not the node.
        const std::wstring text = gui::widget_text(message_edit_.widget);
        std::wstring error = homepage_message_check(text);
        if (error.empty() && !text.empty())
            error = doc::duplicate_validator_t{&document.plant_, doc::name_getter(), vertex, nullptr, {}, false}(text);
        if (!error.empty())
            doc::details::report_refused_value(text, error);
        bind_handlers(document, vertex);
        enable_rows(document, vertex);
        settle_homepage_message();
    }
    if (ip)
        tell_function_mode();
}

void node_keyboard_t::properties_t::select_from_state()
{
    const lidra_layout_state_t& state = lidra_layout_state();
    if (state.direct_call && direct_call_combo_.widget)
        direct_call_combo_->select_data(state.direct_call_target);
}

void node_keyboard_t::properties_t::bind_handlers(doc::document_t& document, vertex_handle_t vertex)
{
    if (search_type_combo_.widget)
        search_type_combo_->set_callback([this, &document, vertex] {
            on_search_type_changed();
            enable_rows(document, vertex);
        });
    if (layout_combo_.widget)
        layout_combo_->set_callback([this, &document, vertex] {
            int layout = 0;
            if (!layout_combo_.widget || !gui::get_chosen_value(*layout_combo_.widget, layout) || layout == 0)
                return;
            if (auto& build = keypad_page_services().build_virtual_pages)
                build(document, vertex, layout);
        });
    if (group_combo_.widget)
        group_combo_->set_callback([this] { on_search_group_changed(); });
    // The record's search type and group win over the node's.
    const lidra_layout_state_t& state = lidra_layout_state();
    if (state.search_type >= 0 && state.search_type <= search_virtual_keyboard && search_type_combo_.widget) {
        search_type_combo_->select(state.search_type);
        if (state.search_type == search_group_search && group_combo_.widget)
            group_combo_->select(state.search_group);
    }
}

int node_keyboard_t::properties_t::derived_layout(const plant_t& plant, vertex_handle_t keypad)
{
    if (!keypad || !plant.contains(keypad))
        return -1;
    int count = 0;
    const vertex_data_t* last = nullptr;
    for (const virtual_keyboard_page_t& entry : virtual_keyboard_pages(plant, keypad))
        if (entry.page) {
            ++count;
            last = &plant.data(entry.page);
        }
    if (count == 0)
        return -1;
    const auto* page = dynamic_cast<const node_keyboard_t*>(last);
    return page && page->model_ == keypad_model_page_5 ? 2 * count - 1 : 2 * count;
}

void node_keyboard_t::properties_t::enable_rows(doc::document_t& document, vertex_handle_t vertex)
{
    const int selection = search_type_combo_.widget ? search_type_combo_->get_selected_index() : -1;
    const bool layout = selection == search_virtual_keyboard;
    const bool group = selection == search_group_search;
    enable_keypad_widget(layout_label_.widget, layout);
    enable_keypad_widget(layout_combo_.widget, layout);
    enable_keypad_widget(group_label_.widget, group);
    enable_keypad_widget(group_combo_.widget, group);
    if (layout && layout_combo_.widget)
        layout_combo_->select(derived_layout(document.plant_, vertex));
}

void node_keyboard_t::properties_t::settle_homepage_message()
{
    lidra_layout_state_t& state = lidra_layout_state();
    if (state.homepage_message.empty() && message_box_.widget && message_box_->is_checked())
        state.homepage_message = gui::widget_text(message_edit_.widget);
    if (gui::widget_text(message_edit_.widget).find_first_of(doc::char_validator_t::forbidden_free_chars()) != std::wstring::npos) {
        message_edit_->set_text(std::wstring());
        state.homepage_message.clear();
    }
    const bool has_message = !state.homepage_message.empty();
    if (message_box_.widget)
        message_box_->set_checked(has_message);
    enable_keypad_widget(message_edit_.widget, has_message);
    enable_keypad_widget(warning_label_.widget, has_message);
    if (has_message && message_edit_.widget)
        message_edit_->set_text(state.homepage_message);
    if (grid_)
        grid_->set_homepage_message(std::wstring(state.homepage_message));
}

std::wstring node_keyboard_t::properties_t::typed_homepage_message() const
{
    if (!message_box_.widget || !message_box_->is_checked())
        return std::wstring();
    const std::wstring text = gui::widget_text(message_edit_.widget);
    if (text.find_first_of(doc::char_validator_t::forbidden_free_chars()) != std::wstring::npos)
        return std::wstring();
    return text;
}

void node_keyboard_t::properties_t::tell_function_mode()
{
    if (!grid_)
        return;
    const int selection = function_combo_.widget ? function_combo_->get_selected_index() : -1;
    grid_->set_function_mode(selection);
    grid_->set_selection_mode(selection != 0);
}

// ---- change handlers -------------------------------------------------------------------------------

void node_keyboard_t::properties_t::on_selection_mode_toggled()
{
    const bool on = selection_box_.widget && selection_box_->is_checked();
    if (grid_) {
        grid_->set_selection_mode(on);
        grid_->set_function_mode(on ? 1 : 0);
    }
}

void node_keyboard_t::properties_t::on_buttons_configuration_changed()
{
    int value = 0;
    if (!function_combo_.widget || !gui::get_chosen_value(*function_combo_.widget, value))
        return;
    if (grid_) {
        grid_->set_function_mode(value);
        grid_->set_selection_mode(value != 0);
    }
}

void node_keyboard_t::properties_t::on_search_type_changed()
{
    int value = 0;
    if (!search_type_combo_.widget || !gui::get_chosen_value(*search_type_combo_.widget, value))
        return;
    lidra_layout_state().search_type = value;
    if (grid_)
        grid_->set_search_mode(value >= 1 && value <= search_virtual_keyboard ? value : 0);
}

void node_keyboard_t::properties_t::on_search_group_changed()
{
    int value = 0;
    if (!group_combo_.widget || !gui::get_chosen_value(*group_combo_.widget, value))
        return;
    lidra_layout_state().search_group = value;
    if (grid_)
        grid_->set_search_group(value);
}

void node_keyboard_t::properties_t::on_direct_call_changed()
{
    lidra_layout_state_t& state = lidra_layout_state();
    // "<None>" (no item data) chooses no target.
    if (direct_call_combo_.widget && direct_call_combo_->get_selected_index() >= 0 &&
        direct_call_combo_->get_selected_data()) {
        state.direct_call = 1;
        state.direct_call_target = direct_call_combo_->get_selected_data();
        if (grid_)
            grid_->set_direct_call(state.direct_call_target);
    } else {
        state.direct_call = 0;
        state.direct_call_word = 0;
    }
}

void node_keyboard_t::properties_t::on_homepage_toggled()
{
    const bool on = message_box_.widget && message_box_->is_checked();
    enable_keypad_widget(message_edit_.widget, on);
    enable_keypad_widget(warning_label_.widget, on);
    if (!on)
        lidra_layout_state().homepage_message.clear();
}

// ---- direct call ------------------------------------------------------------------------------------

namespace {

// The users a Lidra keypad may call directly: the node on its category-45 pad.
typename_pred_t direct_call_candidates()
{
    typename_pred_t pred;
    for (const wchar_t* key : {L"user-ip", L"generic-and", L"user_marlo", L"user-kestro", L"porter_group",
                               L"porter_sip", L"sip_gw_ext"})
        pred.add(key);
    return pred;
}

} // namespace

void node_keyboard_t::properties_t::fill_direct_calls(doc::document_t& document, vertex_handle_t vertex)
{
    if (!direct_call_combo_.widget)
        return;
    pad_links_t links(document.plant_, vertex, block_ip_e);
    make_module_link_chooser(document, links, direct_call_candidates(), vertex).fill(*direct_call_combo_.widget);
}

void node_keyboard_t::properties_t::apply_direct_call(doc::document_t& document, vertex_handle_t vertex)
{
    if (!direct_call_combo_.widget)
        return;
    pad_links_t links(document.plant_, vertex, block_ip_e);
    make_module_link_chooser(document, links, direct_call_candidates(), vertex).apply(*direct_call_combo_.widget);
}

void install_keypad_page() { install_page_maker<node_keyboard_t, keypad_dialog_t>(); }

} // namespace plant
