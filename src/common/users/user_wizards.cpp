#include "users/user_wizards.hpp"

#include <algorithm>
#include <memory>

#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "core/transaction.hpp"
#include "core/wizard_proposals.hpp"
#include "devtypes/count_refusal.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/unique_check.hpp"
#include "devtypes/user_nodes.hpp"
#include "devtypes/validation.hpp"

namespace plant {

AbstractSipUsernameSuffixClass::~AbstractSipUsernameSuffixClass() = default;

bool AbstractSipUsernameSuffixClass::is_valid_suffix(const std::wstring& suffix)
{
    return suffix.size() == 5 &&
           std::all_of(suffix.begin(), suffix.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

void AbstractSipUsernameSuffixClass::check_suffix(const std::wstring& suffix)
{
    if (!is_valid_suffix(suffix))
        doc::throw_document_exception(translate_string(L"SIP Username field must have *exactly* five digits"));
}

std::wstring AbstractSipUsernameSuffixClass::set_sip_username_suffix(const std::wstring& suffix)
{
    check_suffix(suffix);
    return exchange_sip_username_suffix(suffix);
}

void AbstractSipUsernameSuffixClass::validate_suffix(std::wstring suffix)
{
    check_suffix(suffix);
    exchange_sip_username_suffix(std::move(suffix));
}

} // namespace plant

namespace gui {

using plant::vertex_handle_t;

namespace {

inline constexpr wchar_t user_wizard_receiver_ip[] = L"receiver-ip";
inline constexpr wchar_t user_wizard_gsm_title[] = L"GSM block Plant";

bool user_wizard_is_digit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// Non-empty and decimal digits only.
bool user_wizard_all_digits(const std::wstring& text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), user_wizard_is_digit);
}

// Gives the vertex's named node a new name through an undoable update.
void user_wizard_rename(doc::document_t& document, vertex_handle_t vertex, const std::wstring& name)
{
    using command_t = doc::command_value_update_t<plant::node_named_t, std::wstring>;
    document.run_command(std::make_shared<command_t>(
        vertex, [](plant::node_named_t& node, std::wstring value) { return node.set_name(std::move(value)); }, name));
}

// Links the new node under the parent's pad of the category; a full pad is refused.
void user_wizard_attach(doc::document_t& document, vertex_handle_t parent, vertex_handle_t vertex, int category)
{
    if (!document.attach_to_pad(parent, vertex, static_cast<plant::category_t>(category)))
        throw doc::exception_connect_t(document.plant_, parent, vertex);
}

} // namespace

// ---- numbering and lookups ---------------------------------------------------------------

std::wstring increment_value_text(const std::wstring& text, bool keep_zeros)
{
    const std::wstring next = increment_description(text);
    if (!keep_zeros || !user_wizard_all_digits(text) || text[0] != L'0')
        return next;
    // Digits only: the value plus one, without its zeros; the text's own zeros fill up
    // its former length.
    const std::size_t keep = text.size() > next.size() ? text.size() - next.size() : 0;
    return text.substr(0, keep) + next;
}

std::wstring device_type_display_name(const std::wstring& key)
{
    doc::device_type_factory_t factory = nullptr;
    if (!doc::find_device_type(key, factory) || !factory)
        return std::wstring();
    doc::device_type_info_t* type = factory();
    return type ? type->get_display_name() : std::wstring();
}

receiver_table_t& receiver_types_for(const std::wstring& unit_key)
{
    static receiver_table_t marlo{0,
                                  {L"wr300",        L"jqa",     L"ub350",    L"ebt300",       L"ro300",     L"drassa",
                                   L"drassaxl",     L"drassakx", L"belto",   L"pesk",         L"zaum-bas",  L"new_zaum-bas",
                                   L"quib",         L"umbrin",  L"tazo",     L"ulw",          L"ulx",       L"wenli",
                                   L"zaum-bld",     L"new_zaum-bld", L"vosk", L"yq300",       L"yr300",     L"yr301",
                                   L"yr310",        L"vb300",   L"oqf-wze",  L"halvex_7_tarn", L"vosk_wifi"}};
    static receiver_table_t ip{0,
                               {user_wizard_receiver_ip, L"generic-ios", L"generic-sip", L"quib-ip", L"tarsk-ip",
                                L"kestro_7_ip_slave", L"wenli_ip", L"voskel_ip_slave"}};
    static receiver_table_t none;
    if (unit_key == L"user_marlo")
        return marlo;
    if (unit_key == L"user-ip")
        return ip;
    none.keys.clear();
    return none;
}

std::wstring sip_prefix_for(const std::wstring& receiver_key)
{
    if (receiver_key == L"generic-ios")
        return L"007001";
    if (receiver_key == L"wenli_ip" || receiver_key == L"quib-ip" || receiver_key == L"tarsk-ip" ||
        receiver_key == L"kestro_7_ip_slave" || receiver_key == L"voskel_ip_slave")
        return L"004012";
    if (receiver_key == L"generic-sip")
        return L"007000";
    return std::wstring();
}

doc::node_init_t& user_node_init(const std::wstring& first_name)
{
    static doc::node_init_t record = [&] {
        doc::node_init_t first;
        first.name = first_name;
        return first;
    }();
    static const bool kept = doc::keep_per_plant(record);
    (void)kept;
    return record;
}

doc::node_init_t& users_node_init(const std::wstring& first_name)
{
    static doc::node_init_t record = [&] {
        doc::node_init_t first;
        first.name = first_name;
        return first;
    }();
    static const bool kept = doc::keep_per_plant(record);
    (void)kept;
    return record;
}

doc::node_init_t& gsm_users_node_init()
{
    static doc::node_init_t record;
    static const bool kept = doc::keep_per_plant(record);
    (void)kept;
    return record;
}

// ---- edit_value_t<int> -------------------------------------------------------------------

edit_value_t<int>::edit_value_t(edit_t* inner) : inner_(inner) {}
edit_value_t<int>::~edit_value_t() { delete inner_; }

int edit_value_t<int>::get_value() { return doc::parse_decimal_int(inner_->get_text()); }

int edit_value_t<int>::get_value_or(int fallback)
{
    try {
        return get_value();
    } catch (const doc::conversion_error_t&) {
        return fallback;
    }
}

void edit_value_t<int>::set_value(int value) { inner_->set_text(std::to_wstring(value)); }

void edit_value_t<int>::detach_native() { inner_->detach_native(); }
std::wstring edit_value_t<int>::get_text() { return inner_->get_text(); }
void edit_value_t<int>::set_text(const std::wstring& text) { inner_->set_text(text); }
void edit_value_t<int>::set_focus() { inner_->set_focus(); }
std::pair<int, int> edit_value_t<int>::get_selection() { return inner_->get_selection(); }
void edit_value_t<int>::set_selection(const std::pair<int, int>& range) { inner_->set_selection(range); }
bool edit_value_t<int>::is_visible() { return inner_->is_visible(); }
void edit_value_t<int>::show(bool visible) { inner_->show(visible); }
bool edit_value_t<int>::is_enabled() { return inner_->is_enabled(); }
void edit_value_t<int>::enable(bool enabled) { inner_->enable(enabled); }
void edit_value_t<int>::set_tooltip(const std::wstring& text) { inner_->set_tooltip(text); }
void edit_value_t<int>::set_callback(callback_t function) { inner_->set_callback(std::move(function)); }
void edit_value_t<int>::fire() { inner_->fire(); }
geo::rect_t<int> edit_value_t<int>::get_rect() { return inner_->get_rect(); }
void edit_value_t<int>::set_rect(const geo::rect_t<int>& rect) { inner_->set_rect(rect); }
geo::point_t<int> edit_value_t<int>::get_best_size(int width) { return inner_->get_best_size(width); }

// ---- dialog_user_wizard_t --------------------------------------------------------------------

dialog_user_wizard_t::dialog_user_wizard_t(const wchar_t* unit_key) : unit_key_(unit_key) {}
dialog_user_wizard_t::~dialog_user_wizard_t() = default;

doc::node_init_t& dialog_user_wizard_t::node_init() { return user_node_init(device_type_display_name(unit_key_)); }

void dialog_user_wizard_t::store_description()
{
    if (description_edit_.widget)
        node_init().name = description_edit_->get_text();
}

bool dialog_user_wizard_t::run(doc::document_t& document)
{
    document_ = &document;
    return dialog_wizard_t::run(document);
}

bool dialog_user_wizard_t::is_gsm_title(const std::wstring& title) const
{
    return title == translate_string(user_wizard_gsm_title);
}

std::wstring dialog_user_wizard_t::first_receiver_key(const std::wstring& title) const
{
    if (is_gsm_title(title))
        return std::wstring();
    const receiver_table_t& table = receiver_types_for(unit_key_);
    return table.keys.empty() ? std::wstring() : std::wstring(table.keys.front());
}

void dialog_user_wizard_t::create_controls(widget_factory_t& factory)
{
    const std::wstring name = device_type_display_name(unit_key_);
    container_ << static_cast<std::wstring>(format_t(L"%1") % name) << newline;
    container_ << translate(L"Description") << description_edit_ << newline;
    container_ << static_cast<std::wstring>(format_t(translate(L"How many Unit?")) % name);
    unit_count_edit_ = new edit_value_t<int>(factory.make_edit(false));
    unit_count_edit_->set_value(1);
    container_ << static_cast<object_t*>(unit_count_edit_) << newline;
    container_ << translate(L"Call code:") << call_code_edit_ << newline;
    // The unit record of this wizard (a group page's own record is another one).
    doc::node_init_t& record = dialog_user_wizard_t::node_init();
    description_edit_->set_text(record.name);
    call_code_edit_->set_text(record.extra1);

    receiver_table_t& table = receiver_types_for(unit_key_);
    if (table.keys.empty() || is_gsm_title(title_))
        return;
    add_separator_line(container_);
    container_ << translate(L"Receiver type:") << receiver_type_combo_ << newline;
    receiver_type_combo_->clear();
    offered_receivers_.assign(1, nullptr);
    receiver_type_combo_->append(translate(L"None"), 0);
    for (const wchar_t* key : table.keys) {
        if (!key || !document_ || !doc::is_device_type_allowed(*document_, key))
            continue;
        doc::device_type_factory_t factory_of_type = nullptr;
        if (!doc::find_device_type(key, factory_of_type) || !factory_of_type || !factory_of_type())
            continue;
        doc::device_type_info_t* type = factory_of_type();
        receiver_type_combo_->append(type->get_display_name(), static_cast<int>(offered_receivers_.size()));
        offered_receivers_.push_back(type);
    }
    // A position chosen where more types were offered falls back to "None".
    if (table.position < 0 || table.position >= static_cast<int>(offered_receivers_.size()))
        table.position = 0;
    receiver_type_combo_->select(table.position);
    container_ << translate(L"Receiver name:") << receiver_name_edit_ << newline;
    if (table.keys.front() == std::wstring(user_wizard_receiver_ip)) {
        sip_label_.caption = translate(L"SIP Username");
        container_ << sip_label_ << push_context << width(57) << sip_prefix_edit_ << width(77) << sip_suffix_edit_
                   << pop_context << newline;
        sip_prefix_edit_->enable(false);
        sip_suffix_edit_->set_text(record.extra3);
    }
    receiver_name_edit_->set_text(record.extra2);
    receiver_type_combo_->set_callback([this] { on_receiver_type_changed(); });
    on_receiver_type_changed();
}

void dialog_user_wizard_t::on_receiver_type_changed()
{
    if (!receiver_type_combo_.widget)
        return;
    const std::wstring first = first_receiver_key(title_);
    int position = receiver_type_combo_->get_selected_index();
    if (position < 0 || position >= static_cast<int>(offered_receivers_.size()))
        position = 0;
    receiver_types_for(unit_key_).position = position;
    const bool ip = first == user_wizard_receiver_ip;
    if (position != 0) {
        if (receiver_name_edit_.widget)
            receiver_name_edit_->enable(true);
        if (ip && sip_suffix_edit_.widget) {
            const std::wstring key = offered_receivers_[position]->get_type_key();
            sip_suffix_edit_->enable(key != user_wizard_receiver_ip);
            sip_prefix_edit_->set_text(sip_prefix_for(key));
        }
    } else {
        if (receiver_name_edit_.widget)
            receiver_name_edit_->enable(false);
        if (ip && sip_suffix_edit_.widget) {
            sip_suffix_edit_->enable(false);
            sip_prefix_edit_->set_text(std::wstring());
        }
    }
}

void dialog_user_wizard_t::enable_unit_rows(bool enabled)
{
    if (unit_count_edit_)
        unit_count_edit_->enable(enabled);
    for (edit_slot_t* slot : {&description_edit_, &call_code_edit_})
        if (slot->widget)
            (*slot)->enable(enabled);
    if (!is_gsm_title(title_) && receiver_name_edit_.widget)
        receiver_name_edit_->enable(enabled);
    if (sip_suffix_edit_.widget)
        sip_suffix_edit_->enable(enabled);
    if (receiver_type_combo_.widget)
        receiver_type_combo_->enable(enabled);
}

int dialog_user_wizard_t::get_number_or_one() { return unit_count_edit_ ? unit_count_edit_->get_value_or(1) : 1; }

doc::node_init_t dialog_user_wizard_t::planned_record(doc::document_t& document, bool first_build)
{
    doc::node_init_t record = dialog_user_wizard_t::node_init();
    const std::wstring title = document.get_system_title();
    const bool gsm = is_gsm_title(title);
    const std::wstring description = description_edit_.widget ? description_edit_->get_text() : record.name;
    const std::wstring code = call_code_edit_.widget ? call_code_edit_->get_text() : record.extra1;
    const bool receiver_name_row = !gsm && receiver_name_edit_.widget;
    const bool sip_row = first_receiver_key(title) == user_wizard_receiver_ip && sip_suffix_edit_.widget;
    if (record.name.empty())
        record.name = description;
    if (record.extra1.empty())
        record.extra1 = code;
    if (receiver_name_row && record.extra2.empty())
        record.extra2 = receiver_name_edit_->get_text();
    if (sip_row && record.extra3.empty())
        record.extra3 = sip_suffix_edit_->get_text();
    if (plant::is_alnum_codes_enabled(document.plant_) &&
        user_wizard_all_digits(code) != user_wizard_all_digits(record.extra1))
        record.extra1 = code;
    if (first_build) {
        record.name = description;
        record.extra1 = code;
        if (receiver_name_row)
            record.extra2 = receiver_name_edit_->get_text();
        if (sip_row)
            record.extra3 = sip_suffix_edit_->get_text();
    }
    return record;
}

std::vector<std::wstring> dialog_user_wizard_t::planned_call_codes(doc::document_t& document, bool first_build,
                                                                   int count)
{
    std::vector<std::wstring> codes;
    std::wstring code = planned_record(document, first_build).extra1;
    if (code.empty())
        return codes;
    for (int i = 0; i < count; ++i) {
        codes.push_back(code);
        code = increment_value_text(code, true);
    }
    return codes;
}

void dialog_user_wizard_t::check_call_codes(doc::document_t& document, const std::vector<std::wstring>& codes)
{
    for (const std::wstring& code : codes) {
        const std::wstring error = doc::unique_call_code_check(document.plant_, nullptr).check(code);
        if (!error.empty())
            doc::throw_document_exception(error);
    }
}

void dialog_user_wizard_t::build(doc::document_t& document, void* target, doc::build_source_t& rule)
{
    const int link = rule.accepts(target);
    if (link == 0)
        return;
    doc::transaction_t part(document, doc::transaction_t::part_e);
    build_units(document, target, rule, link, true);
}

void dialog_user_wizard_t::build_units(doc::document_t& document, void* target, doc::build_source_t& rule, int link,
                                       bool check_codes)
{
    doc::device_type_info_t* type = rule.get_device_type();
    if (!type)
        return;
    const int count = get_number_or_one();
    const std::wstring title = document.get_system_title();

    // The call code's form first: nothing is made for a refused code.
    if (call_code_edit_.widget) {
        const doc::char_validator_t validator{
            {1, 8}, plant::is_alnum_codes_enabled(document.plant_) ? doc::char_upper_e : doc::char_digits_e};
        const std::wstring error = validator(call_code_edit_->get_text());
        if (!error.empty())
            doc::throw_document_exception(error);
    }
    const bool first_build = last_parent_ == nullptr || last_parent_ == target;
    if (check_codes && count > 0)
        check_call_codes(document, planned_call_codes(document, first_build, count));

    doc::node_init_t& record = dialog_user_wizard_t::node_init();
    record = planned_record(document, first_build && count > 0);
    if (count > 0 && last_parent_ == nullptr)
        last_parent_ = target;

    // Units without receiver types (the SIP gateway's extensions among them) have no SIP row.
    const std::wstring first = first_receiver_key(title);
    doc::device_type_info_t* receiver_type = nullptr;
    std::shared_ptr<doc::build_source_t> receiver_rule;
    unsigned int left = 0;
    if (receiver_type_combo_.widget) {
        int position = receiver_type_combo_->get_selected_index();
        if (position < 0 || position >= static_cast<int>(offered_receivers_.size()))
            position = 0;
        receiver_types_for(unit_key_).position = position;
        receiver_type = offered_receivers_[position];
        if (receiver_type)
            receiver_rule = document_rule_for(document, receiver_type->get_type_key());
        if (receiver_rule)
            left = receiver_rule->get_capacity(target);
    }

    for (int i = 0; i < count; ++i) {
        vertex_handle_t unit = type->create_node(document, record);
        if (!unit)
            continue;
        user_wizard_attach(document, target, unit, link);
        document.flag_vertex(unit, true, true);
        increment_description(record);
        if (dynamic_cast<plant::node_user_marlo_t*>(&document.plant_.data(unit)) && !record.extra1.empty()) {
            using command_t = doc::command_value_update_t<plant::node_user_marlo_t, std::wstring>;
            document.run_command(std::make_shared<command_t>(
                unit,
                [](plant::node_user_marlo_t& node, std::wstring value) {
                    return node.exchange_call_code(std::move(value));
                },
                record.extra1));
            record.extra1 = increment_value_text(record.extra1, true);
        }
        if (!receiver_rule || left == 0)
            continue;
        const int receiver_link = receiver_rule->accepts(unit);
        if (receiver_link == 0)
            continue;
        doc::node_init_t receiver_record;
        receiver_record.name = receiver_type->get_display_name();
        vertex_handle_t receiver = receiver_type->create_node(document, receiver_record);
        if (!receiver)
            continue;
        user_wizard_attach(document, unit, receiver, receiver_link);
        if (dynamic_cast<plant::node_named_t*>(&document.plant_.data(receiver)) && !record.extra2.empty() &&
            receiver_name_edit_.widget && !receiver_name_edit_->get_text().empty()) {
            user_wizard_rename(document, receiver, record.extra2);
            record.extra2 = increment_value_text(record.extra2, true);
        }
        if (first == user_wizard_receiver_ip && !record.extra3.empty() && sip_suffix_edit_.widget &&
            !sip_suffix_edit_->get_text().empty()) {
            if (dynamic_cast<plant::AbstractSipUsernameSuffixClass*>(&document.plant_.data(receiver))) {
                plant::AbstractSipUsernameSuffixClass::check_suffix(record.extra3);
                using command_t = doc::command_value_update_t<plant::AbstractSipUsernameSuffixClass, std::wstring>;
                document.run_command(std::make_shared<command_t>(
                    receiver,
                    [](plant::AbstractSipUsernameSuffixClass& node, std::wstring value) {
                        return node.exchange_sip_username_suffix(std::move(value));
                    },
                    record.extra3));
                record.extra3 = increment_value_text(record.extra3, true);
            }
        }
        --left;
    }
}

void dialog_user_wizard_t::attach_to_own_user_visible_pad(doc::document_t& document, void* group)
{
    if (vertex_handle_t pad = document.plant_.find_pad(group, plant::user_visible_e))
        document.add_edge(pad, group, 0, plant::attach_color_e, nullptr);
}

// ---- dialog_users_wizard_t -----------------------------------------------------------------------

dialog_users_wizard_t::dialog_users_wizard_t(const wchar_t* group_key, const wchar_t* unit_key)
    : dialog_user_wizard_t(unit_key), group_key_(group_key)
{
}
dialog_users_wizard_t::~dialog_users_wizard_t() = default;

doc::node_init_t& dialog_users_wizard_t::node_init() { return users_node_init(device_type_display_name(group_key_)); }

void dialog_users_wizard_t::store_description()
{
    if (group_description_edit_.widget)
        node_init().name = group_description_edit_->get_text();
}

void dialog_users_wizard_t::create_group_rows(widget_factory_t& factory)
{
    container_ << static_cast<std::wstring>(format_t(L"%1") % device_type_display_name(group_key_)) << newline;
    container_ << translate(L"Description") << group_description_edit_ << newline;
    container_ << translate(L"How many?");
    // Editable: a typed count is read too.
    if (!group_count_combo_.widget)
        group_count_combo_.widget = factory.make_combo(false);
    container_ << group_count_combo_ << newline;
    group_count_combo_->clear();
    for (int i = 1; i <= 128; ++i)
        group_count_combo_->append(std::to_wstring(i), i);
    group_count_combo_->enable(true);
    group_count_combo_->select(0);
    if (!add_units_check_.widget)
        add_units_check_.widget = factory.make_checkbox(translate(L"Add units"), [this] {
            enable_unit_rows(add_units_check_->is_checked());
        });
    container_ << add_units_check_ << newline;
    add_units_check_->set_checked(true);
    add_separator_line(container_);
    group_description_edit_->set_text(dialog_users_wizard_t::node_init().name);
}

void dialog_users_wizard_t::create_controls(widget_factory_t& factory)
{
    create_group_rows(factory);
    dialog_user_wizard_t::create_controls(factory);
}

int dialog_users_wizard_t::get_count()
{
    if (!group_count_combo_.widget)
        return 1;
    const int index = group_count_combo_->get_selected_index();
    if (index >= 0)
        return index + 1;
    const std::wstring text = group_count_combo_->get_text();
    // Digits up to the first other character; too many digits count as no number.
    unsigned long long value = 0;
    for (wchar_t c : text) {
        if (!user_wizard_is_digit(c))
            break;
        value = value * 10 + static_cast<unsigned long long>(c - L'0');
        if (value > 0x7FFFFFFFull)
            return -1;
    }
    return value == 0 ? -1 : static_cast<int>(value);
}

void dialog_users_wizard_t::after_link(doc::document_t& document, void*, void* vertex)
{
    attach_to_own_user_visible_pad(document, vertex);
}

void dialog_users_wizard_t::build(doc::document_t& document, void* target, doc::build_source_t& rule)
{
    doc::transaction_t part(document, doc::transaction_t::part_e);
    build_groups(document, target, rule);
}

void dialog_users_wizard_t::build_groups(doc::document_t& document, void* target, doc::build_source_t& rule)
{
    const int link = rule.accepts(target);
    if (link == 0)
        return;
    const unsigned int count = std::min(rule.get_capacity(target), static_cast<unsigned int>(get_count()));
    if (count > 128) {
        show_invalid_count(translate(L"How many?"), 1, 128);
        return;
    }
    const bool add_units = add_units_check_.widget && add_units_check_->is_checked();
    std::shared_ptr<doc::build_source_t> unit_rule;
    if (add_units) {
        unit_rule = document_rule_for(document, unit_key_);
        // Every code the run hands out, across its groups, is checked before anything is made.
        if (unit_rule && count > 0 && get_number_or_one() > 0)
            check_call_codes(document, planned_call_codes(document, last_parent_ == nullptr,
                                                          static_cast<int>(count) * get_number_or_one()));
    }
    doc::device_type_info_t* group_type = rule.get_device_type();
    doc::node_init_t& group_record = node_init();
    const std::wstring group_text = group_description_edit_.widget ? group_description_edit_->get_text() : group_record.name;
    for (unsigned int i = 0; i < count; ++i) {
        if (group_record.name.empty())
            group_record.name = group_text;
        if (i == 0 && (last_group_parent_ == nullptr || last_group_parent_ == target)) {
            group_record.name = group_text;
            if (last_group_parent_ == nullptr)
                last_group_parent_ = target;
        }
        vertex_handle_t group = group_type ? group_type->create_node(document, group_record) : nullptr;
        if (group) {
            user_wizard_attach(document, target, group, link);
            document.flag_vertex(group, true, true);
            after_link(document, target, group);
            if (add_units && unit_rule) {
                const int unit_link = unit_rule->accepts(group);
                if (unit_link != 0)
                    build_units(document, group, *unit_rule, unit_link, false);
            }
        }
        increment_description(group_record);
    }
}

// ---- dialog_gsm_users_wizard_t -----------------------------------------------------------------

dialog_gsm_users_wizard_t::dialog_gsm_users_wizard_t() : dialog_user_wizard_t(L"gsm_user"), group_key_(L"users") {}
dialog_gsm_users_wizard_t::~dialog_gsm_users_wizard_t() = default;

void dialog_gsm_users_wizard_t::create_controls(widget_factory_t& factory)
{
    const std::wstring name = device_type_display_name(group_key_);
    if (!add_units_check_.widget)
        add_units_check_.widget = factory.make_checkbox(translate(L"Add units"), [this] {
            enable_unit_rows(add_units_check_->is_checked());
        });
    container_ << name + L":" << group_description_edit_ << newline;
    container_ << add_units_check_ << newline;
    add_separator_line(container_);
    add_units_check_->set_checked(true);
    group_description_edit_->set_text(name);
    dialog_user_wizard_t::create_controls(factory);
}

void dialog_gsm_users_wizard_t::after_link(doc::document_t& document, void*, void* vertex)
{
    attach_to_own_user_visible_pad(document, vertex);
}

void dialog_gsm_users_wizard_t::build(doc::document_t& document, void* target, doc::build_source_t& rule)
{
    const int link = rule.accepts(target);
    if (link == 0)
        return;
    doc::transaction_t part(document, doc::transaction_t::part_e);
    doc::device_type_info_t* type = rule.get_device_type();
    if (!type)
        return;
    const bool add_units = add_units_check_.widget && add_units_check_->is_checked();
    std::shared_ptr<doc::build_source_t> unit_rule = add_units ? document_rule_for(document, unit_key_) : nullptr;
    if (unit_rule)
        check_call_codes(document, planned_call_codes(document, last_parent_ == nullptr, get_number_or_one()));
    doc::node_init_t& record = gsm_users_node_init();
    if (group_description_edit_.widget)
        record.name = group_description_edit_->get_text();
    vertex_handle_t group = type->create_node(document, record);
    if (!group)
        return;
    user_wizard_attach(document, target, group, link);
    after_link(document, target, group);
    if (unit_rule) {
        const int unit_link = unit_rule->accepts(group);
        if (unit_link != 0)
            build_units(document, group, *unit_rule, unit_link, false);
    }
    increment_description(record);
}

std::shared_ptr<doc::build_source_t> document_rule_for(doc::document_t& document, const std::wstring& key)
{
    if (doc::build_source_t* registered = doc::find_registered_handler(document, key))
        return std::shared_ptr<doc::build_source_t>(std::shared_ptr<void>(), registered);
    if (key.empty() || !doc::is_device_type_allowed(document, key))
        return nullptr;
    doc::device_type_factory_t factory = nullptr;
    doc::device_type_info_t* type = doc::find_device_type(key, factory) && factory ? factory() : nullptr;
    return type ? std::shared_ptr<doc::build_source_t>(type->make_dragndrop_handler(document)) : nullptr;
}

// ---- factory -------------------------------------------------------------------------------------

doc::build_wizard_t* make_user_wizard(const std::wstring& key)
{
    if (key == L"user_marlo" || key == L"gsm_user")
        return new dialog_user_wizard_t(L"user_marlo");
    if (key == L"users")
        return new dialog_users_wizard_t(L"users", L"user_marlo");
    if (key == L"gsm_users")
        return new dialog_gsm_users_wizard_t();
    return nullptr;
}

} // namespace gui
