#include "devtypes/buildwizards.hpp"

#include <algorithm>
#include <limits>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/transaction.hpp"
#include "devtypes/count_refusal.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/user_nodes.hpp"

namespace gui {

using plant::vertex_handle_t;

namespace {

bool is_decimal_digit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// The decimal text of the run's value plus one, without leading zeros: "009" -> "10",
// "99" -> "100". Any length: a long run does not wrap around.
std::wstring next_number_text(std::wstring digits)
{
    const std::size_t first = digits.find_first_not_of(L'0');
    digits.erase(0, first == std::wstring::npos ? digits.size() : first);
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != L'9') {
            ++digits[i];
            return digits;
        }
        digits[i] = L'0';
    }
    return L"1" + digits;
}

// The decimal number `text` starts with (read up to its first character that is not a digit);
// false when it does not start with a digit or the number does not fit in 32 bits.
bool parse_count(const std::wstring& text, std::uint32_t& value)
{
    // The digits from the first character on: "2 panels" and "12x" read as 2 and 12.
    if (text.empty() || text[0] < L'0' || text[0] > L'9')
        return false;
    std::uint64_t result = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        result = result * 10 + static_cast<std::uint64_t>(c - L'0');
        if (result > std::numeric_limits<std::uint32_t>::max())
            return false;
    }
    value = static_cast<std::uint32_t>(result);
    return true;
}

// The node's own pad of the category, or null.
vertex_handle_t own_pad(const plant::plant_t& plant, vertex_handle_t node, plant::category_t category)
{
    return plant.find_pad(node, category);
}

// Hangs the new panel on the parent's pad of the category (colour 0, no update
// strategy): only a physical node, only once.
void connect_through(doc::document_t& document, vertex_handle_t parent, vertex_handle_t vertex,
                     plant::category_t category)
{
    plant::plant_t& plant = document.plant_;
    vertex_handle_t pad = own_pad(plant, parent, category);
    if (!pad)
        return;
    auto* physical = dynamic_cast<plant::node_physical_t*>(&plant.data(vertex));
    if (!physical)
        return;
    plant::edge_handle_t existing;
    if (plant::find_edge(plant, pad, vertex, existing))
        return;
    // A full pad stays as it is: no edge past its degree.
    if (!plant::can_attach_to_pad(plant, pad))
        return;
    if (category == plant::video_in_e) {
        const bool ossel_parent = doc::is_block_ossel_key(doc::vertex_type_key(&plant.data(parent)));
        if (!physical->get_programming_protocol(plant, vertex) && !ossel_parent)
            return;
    }
    document.add_edge(pad, vertex, 0, plant::attach_color_e, nullptr);
}

} // namespace

// ---- helpers ---------------------------------------------------------------------------------

void add_separator_line(container_t& container)
{
    container << push_context << full_width << static_cast<object_t*>(container.factory().make_line()) << newline
              << pop_context;
}

std::wstring increment_description(const std::wstring& text)
{
    // The longest display name of a registered type that the text starts with marks the
    // start of the search (registration order across files is not fixed, so the longest
    // name, not the last registered one, is kept).
    std::size_t skip = 0;
    for (const auto& entry : doc::device_type_registry()) {
        doc::device_type_info_t* type = entry.factory_ ? entry.factory_() : nullptr;
        if (!type)
            continue;
        const std::wstring name = type->get_display_name();
        if (name.size() > skip && text.compare(0, name.size(), name) == 0)
            skip = name.size();
    }
    std::size_t last = std::wstring::npos;
    for (std::size_t i = text.size(); i-- > skip;) {
        if (is_decimal_digit(text[i])) {
            last = i;
            break;
        }
    }
    if (last == std::wstring::npos)
        return text + L" 1";
    // The run reaches back over the whole text, the skipped name included.
    std::size_t first = last;
    while (first > 0 && is_decimal_digit(text[first - 1]))
        --first;
    return text.substr(0, first) + next_number_text(text.substr(first, last + 1 - first)) + text.substr(last + 1);
}

void increment_description(doc::node_init_t& init)
{
    init.name = increment_description(init.name);
    init.identifier.clear();
}

namespace {

// The order of a new GSM telephone user; other nodes are left as they are.
bool set_gsm_phone_user_order(plant::vertex_data_t& data, const std::wstring& order)
{
    auto* user = dynamic_cast<plant::node_gsm_phone_user_t*>(&data);
    if (!user)
        return false;
    user->order_ = order;
    return true;
}

wizard_services_t make_wizard_services()
{
    wizard_services_t services;
    services.set_phone_user_order = &set_gsm_phone_user_order;
    return services;
}

} // namespace

wizard_services_t& wizard_services()
{
    static wizard_services_t services = make_wizard_services();
    return services;
}

doc::device_type_info_t* registered_type(const wchar_t* key) { return &doc::registered_device_type(key); }

void number_phone_user(doc::document_t& document, void* parent, void* vertex)
{
    auto& hook = wizard_services().set_phone_user_order;
    if (!hook || !parent || !vertex)
        return;
    const plant::plant_t& plant = document.plant_;
    std::size_t count = plant::get_child_nodes(plant, parent, plant::make_mask({plant::badge_group_e})).size();
    if (count == 0)
        count = plant::get_child_nodes(plant, parent, plant::make_mask({plant::gsm_badge_group_e})).size();
    hook(plant.data(vertex), std::to_wstring(count + 1));
}

void wire_new_plate(doc::document_t& document, void* parent, void* vertex)
{
    plant::plant_t& plant = document.plant_;
    if (plant.data(vertex).attach_categories().test(plant::video_in_e))
        connect_through(document, parent, vertex, plant::video_in_e);
    connect_through(document, parent, vertex, plant::osselchild_e);
    wizard_services().connect_to_ancestor(
        document, parent, vertex,
        plant::make_mask({plant::user_group_e, plant::selfact_e, plant::badge_reader_e, plant::user_visible_e}));
}

// ---- dialog_wizard_t -----------------------------------------------------------------------

dialog_wizard_t::dialog_wizard_t() : dialog_base_t(nullptr, 1) {}
dialog_wizard_t::~dialog_wizard_t() = default;

bool dialog_wizard_t::run(doc::document_t& document)
{
    title_ = document.get_system_title();
    factory().set_title(title_);
    return show_modal() != 0;
}

void dialog_wizard_t::build(widget_factory_t& factory)
{
    create_controls(factory);
    add_separator_line(container_);
    cancel_.caption = translate(L"Cancel");
    ok_.caption = translate(L"Ok");
    container_ << size(78, 28) << cancel_ << mode(2) << ok_ << newline;
    cancel_->set_callback([this] { end(0); });
    ok_->set_callback([this] { on_ok(); });
    // Cancel comes first in the row, yet Enter means "Ok".
    ok_->make_default();
}

void dialog_wizard_t::create_controls(widget_factory_t&) {}
void dialog_wizard_t::commit() {}

void dialog_wizard_t::on_ok()
{
    try {
        commit();
    } catch (...) {
        msg_box_t box(mb_ok_e);
        box << translate(L"Invalid value");
        box.show();
        return;
    }
    end(1);
}

// ---- dialog_description_base_t ----------------------------------------------------------------

dialog_description_base_t::dialog_description_base_t(doc::device_type_info_t* type) : device_type_(type) {}

void dialog_description_base_t::create_controls(widget_factory_t&)
{
    container_ << translate(L"Description:") << description_edit_ << newline;
    description_edit_->set_text(node_init().name);
}

void dialog_description_base_t::advance_description() { gui::increment_description(node_init()); }

std::wstring dialog_description_base_t::description_text()
{
    return description_edit_.widget ? description_edit_->get_text() : node_init().name;
}

void dialog_description_base_t::store_description() { node_init().name = description_text(); }

void dialog_description_base_t::build(doc::document_t& document, void* parent, doc::build_source_t& handler)
{
    const int category = handler.accepts(parent);
    if (category == 0)
        return;
    store_description();
    doc::device_type_info_t* type = handler.get_device_type();
    if (!type || !doc::is_type_offered(document, type))
        return;
    {
        doc::transaction_t transaction(document, doc::transaction_t::part_e);
        vertex_handle_t vertex = type->create_node(document, node_init());
        if (!vertex)
            return;
        before_link(document, parent, vertex);
        if (!document.attach_to_pad(parent, vertex, static_cast<plant::category_t>(category)))
            throw doc::exception_connect_t(document.plant_, parent, vertex);
        after_link(document, parent, vertex);
        document.flag_vertex(vertex, true, true);
    }
    advance_description();
}

// ---- dialog_description_value_base_t ----------------------------------------------------------

dialog_description_value_base_t::dialog_description_value_base_t(doc::device_type_info_t* type, int max_count)
    : dialog_description_base_t(type), max_count_(max_count)
{
}

void dialog_description_value_base_t::create_controls(widget_factory_t& factory)
{
    dialog_description_base_t::create_controls(factory);
    if (!count_.widget)
        count_.widget = factory.make_combo(false);
    container_ << translate(L"How many?") << count_ << newline;
    count_->clear();
    for (int i = 1; i <= max_count_; ++i)
        count_->append(format_number(static_cast<std::uint32_t>(i), 10), i);
    count_->select(0);
    count_->enable(max_count_ >= 2);
}

void dialog_description_value_base_t::store_description() {}

std::uint32_t dialog_description_value_base_t::chosen_count()
{
    if (!count_.widget)
        return 1;
    const int index = count_->get_selected_index();
    if (index >= 0)
        return static_cast<std::uint32_t>(index) + 1;
    std::uint32_t typed = 0;
    if (!parse_count(count_->get_text(), typed) || typed == 0)
        return std::numeric_limits<std::uint32_t>::max();
    return typed;
}

void dialog_description_value_base_t::build(doc::document_t& document, void* parent, doc::build_source_t& handler)
{
    build_devices(document, parent, handler);
}

void dialog_description_value_base_t::build_devices(doc::document_t& document, void* parent,
                                                    doc::build_source_t& handler)
{
    dialog_description_base_t::store_description();
    const std::uint32_t capacity = handler.get_capacity(parent);
    const std::uint32_t n = std::min(capacity, chosen_count());
    if (n > static_cast<std::uint32_t>(std::max(max_count_, 0))) {
        show_invalid_count(translate(L"How many?"), 1, static_cast<std::uint32_t>(std::max(max_count_, 1)));
        return;
    }
    // A failed run leaves nothing (its transaction is rolled back): the description typed
    // is proposed again, not the ones of the devices undone.
    const doc::node_init_t typed = node_init();
    try {
        for (std::uint32_t i = 0; i < n; ++i)
            dialog_description_base_t::build(document, parent, handler);
    } catch (...) {
        node_init() = typed;
        throw;
    }
}

void dialog_description_value_base_t::add_group_rows(const doc::device_type_info_t& group_type,
                                                     edit_slot_t& group_edit, const doc::node_init_t& group)
{
    container_ << group_type.get_display_name() << group_edit << newline;
    container_ << (device_type_ ? device_type_->get_display_name() : std::wstring()) << newline;
    group_edit->set_text(group.name);
}

void dialog_description_value_base_t::build_chained(doc::document_t& document, void* parent,
                                                    doc::build_source_t& handler, doc::node_init_t& group,
                                                    edit_slot_t& group_edit)
{
    const int category = handler.accepts(parent);
    if (category == 0)
        return;
    if (group_edit.widget)
        group.name = group_edit->get_text();
    doc::device_type_info_t* group_type = handler.get_device_type();
    if (!group_type || !doc::is_type_offered(document, group_type))
        return;
    doc::transaction_t transaction(document, doc::transaction_t::part_e);
    const vertex_handle_t group_vertex = group_type->create_node(document, group);
    if (!group_vertex)
        return;
    const doc::node_init_t typed = group;
    try {
        if (!document.attach_to_pad(parent, group_vertex, static_cast<plant::category_t>(category)))
            throw doc::exception_connect_t(document.plant_, parent, group_vertex);
        if (std::unique_ptr<doc::build_wizard_t> fresh{group_type->make_build_wizard()})
            fresh->after_link(document, parent, group_vertex);
        gui::increment_description(group);
        if (device_type_)
            if (doc::build_source_t* members = doc::find_registered_handler(document, device_type_->get_type_key()))
                build_devices(document, group_vertex, *members);
        document.flag_vertex(group_vertex, true, true);
    } catch (...) {
        group = typed;
        throw;
    }
}

} // namespace gui

namespace doc {

dragndrop_record_t::dragndrop_record_t(std::unique_ptr<build_source_t> handler) : handler_(std::move(handler)) {}
dragndrop_record_t::~dragndrop_record_t() = default;

build_source_t* find_registered_handler(const document_t& document, const std::wstring& key)
{
    auto* record = dynamic_cast<dragndrop_record_t*>(document.find_typeinfo(key));
    return record ? record->handler() : nullptr;
}

} // namespace doc
