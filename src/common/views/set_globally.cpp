#include "views/set_globally.hpp"

#include <algorithm>
#include <memory>
#include <tuple>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/categories.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/root_node.hpp"
#include "core/transaction.hpp"
#include "devtypes/user_nodes.hpp"
#include "gui/menus.hpp"
#include "views/device_menu.hpp"
#include "shell/dialog_general.hpp"

namespace gui {

sip_account_services_t& sip_account_services()
{
    static sip_account_services_t services;
    return services;
}

namespace details {

namespace {

const wchar_t* const user_types[] = {L"user_marlo", L"user-ip", L"sip_gw_ext", L"gsm_user", nullptr};
const wchar_t* const block_types[] = {L"block_plim", L"block_tarn", L"block-ip", L"sip_gw_dev", L"sip_gw_blk", nullptr};
const wchar_t* const sip_types[] = {L"generic-sip",       L"generic-ios", L"receiver-ip",     L"quib-ip", L"tarsk-ip",
                                    L"kestro_7_ip_slave", L"wenli_ip",    L"voskel_ip_slave", nullptr};

bool in_list(const wchar_t* const* list, const std::wstring& key)
{
    for (; *list; ++list)
        if (key == *list)
            return true;
    return false;
}

// The text parsed as a decimal number up to its first non-digit (empty: 0).
std::uint32_t parse_start(const std::wstring& text)
{
    std::uint32_t value = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        value = value * 10 + static_cast<std::uint32_t>(c - L'0');
    }
    return value;
}

int width_of(const std::wstring& text) { return static_cast<int>(text.size()); }

const std::wstring& parameter(const parameter_list_t& parameters, std::size_t index)
{
    static const std::wstring empty;
    return index < parameters.size() ? parameters[index] : empty;
}

const global_set_scheme_t name_schemes[] = {
    {L"Block, number",
     L"Gets the block name followed by an increasing number",
     &apply_block_number,
     {{L"Starting number", L"1", &is_digits_only}, {nullptr, nullptr, nullptr}}},
    {L"Prefix, number",
     L"Gets the prefix followed by an increasing number",
     &apply_prefix_number,
     {{L"Prefix", L"User", &accept_any_text}, {L"Starting number", L"1", &is_digits_only}}},
    {nullptr, nullptr, nullptr, {}},
};

const global_set_scheme_t call_code_schemes[] = {
    {L"Number",
     L"Increases the number starting from the one specified",
     &apply_call_code_number,
     {{L"Starting number", L"100", &is_digits_only}, {nullptr, nullptr, nullptr}}},
    {L"Block/User",
     L"Increases the codes starting from those specified. The number of digits of the user code must have the "
     L"same size of 'Block call code length' specified in the root of the plant.",
     &apply_block_user_code,
     {{L"Block code start", L"1", &is_digits_only}, {L"User code start", L"", &is_digits_only}}},
    {nullptr, nullptr, nullptr, {}},
};

const global_set_scheme_t sip_schemes[] = {
    {L"Number",
     L"Increases the number starting from the one specified, must have 5 digits",
     &apply_sip_account_number,
     {{L"Starting number", L"00100", &is_digits_only}, {nullptr, nullptr, nullptr}}},
    {nullptr, nullptr, nullptr, {}},
};

const global_set_feature_t features[] = {
    {L"Name", name_schemes},
    {L"Call code", call_code_schemes},
    {L"SIP Username", sip_schemes},
    {nullptr, nullptr},
};

using value_pair_t = std::pair<std::u16string, plant::vertex_handle_t>;

// Sorts the pairs by value (UTF-16 units, then vertex id) and refuses the first two equal
// neighbours.
void refuse_duplicates(const plant::plant_t& plant, std::vector<value_pair_t>& pairs, const std::wstring& label)
{
    auto id_of = [&plant](plant::vertex_handle_t vertex) { return plant.get_vertex_id(vertex); };
    std::sort(pairs.begin(), pairs.end(), [&](const value_pair_t& a, const value_pair_t& b) {
        return std::make_tuple(a.first, id_of(a.second)) < std::make_tuple(b.first, id_of(b.second));
    });
    auto twin = std::adjacent_find(pairs.begin(), pairs.end(),
                                   [](const value_pair_t& a, const value_pair_t& b) { return a.first == b.first; });
    if (twin == pairs.end())
        return;
    doc::throw_document_exception(format_t(translate(L"Cannot complete operation: %1 and %2 have same %3")) %
                                  plant.data(twin->second).get_name() % plant.data((twin + 1)->second).get_name() %
                                  label);
}

std::wstring short_call_code(const plant::vertex_data_t& data)
{
    return static_cast<const plant::node_user_marlo_t&>(data).get_short_call_code();
}

} // namespace

const global_set_feature_t* global_set_features() { return features; }

bool is_digits_only(const std::wstring& text)
{
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

bool accept_any_text(const std::wstring&) { return true; }

std::wstring type_key_of(const plant::vertex_data_t& data) { return doc::vertex_type_key(&data); }

void recursive_processor_t::process(doc::document_t& document, plant::vertex_handle_t vertex,
                                    plant::vertex_data_t& data)
{
    const std::wstring key = type_key_of(data);
    if (in_list(user_types, key))
        on_user(document, vertex, data);
    else if (in_list(block_types, key))
        on_block(document, vertex, data);
    else if (in_list(sip_types, key))
        on_sip_device(document, vertex, data);
}

void recursive_user_processor_t::on_user(doc::document_t& document, plant::vertex_handle_t vertex,
                                         plant::vertex_data_t& data)
{
    if (!dynamic_cast<plant::node_named_t*>(&data))
        return;
    document.run_command(std::make_shared<doc::command_value_update_t<plant::node_named_t, std::wstring>>(
        vertex, [](plant::node_named_t& node, std::wstring name) { return node.set_name(std::move(name)); },
        make_name()));
}

std::wstring recursive_user_prefix_processor_t::make_name() { return prefix_ + L" " + next_number(); }

std::wstring recursive_user_prefix_processor_t::next_number() { return std::to_wstring(number_++); }

void recursive_block_processor_number_t::on_block(doc::document_t&, plant::vertex_handle_t, plant::vertex_data_t& data)
{
    prefix_ = data.get_name();
    number_ = start_;
}

void recursive_call_code_processor_t::check(const plant::plant_t& plant)
{
    check_unique_marlo_user_values(plant, &short_call_code, translate(L"call code"));
}

void recursive_call_code_processor_t::on_user(doc::document_t& document, plant::vertex_handle_t vertex,
                                              plant::vertex_data_t&)
{
    update_call_code(document, vertex, format_number(code_++, 10, width_));
}

void recursive_block_code_processor_t::check(const plant::plant_t& plant)
{
    check_unique_marlo_user_values(plant, &short_call_code, translate(L"call code"));
}

void recursive_block_code_processor_t::on_block(doc::document_t&, plant::vertex_handle_t, plant::vertex_data_t&)
{
    ++block_;
    user_ = user_start_;
}

void recursive_block_code_processor_t::on_user(doc::document_t& document, plant::vertex_handle_t vertex,
                                               plant::vertex_data_t&)
{
    update_call_code(document, vertex, format_number(block_, 10, block_width_) + format_number(user_++, 10, user_width_));
}

void recursive_sip_account_processor_t::check(const plant::plant_t& plant)
{
    check_unique_sip_receiver_values(
        plant, [](const plant::vertex_data_t& data) { return static_cast<const plant::node_addressable_t&>(data).format_address(); },
        translate(L"SIP Username"));
}

void recursive_sip_account_processor_t::on_sip_device(doc::document_t& document, plant::vertex_handle_t vertex,
                                                      plant::vertex_data_t& data)
{
    const sip_account_services_t& services = sip_account_services();
    auto* node = dynamic_cast<plant::node_addressable_t*>(&data);
    if (!node || !services.takes_account || !services.set_account || !services.takes_account(data))
        return;
    const std::wstring number = format_number(account_++ % 100000u, 10, 5);
    services.set_account(document, vertex, node->format_address().substr(0, 6) + number);
}

void process_recursive(doc::document_t& document, plant::vertex_handle_t vertex, recursive_processor_t& processor)
{
    // The data is looked up for each vertex as it is reached: a change made by the
    // processor replaces nothing but values inside the same node.
    processor.process(document, vertex, document.plant_.data(vertex));
    plant::vertex_list_t children;
    plant::collect_child_nodes(document.plant_, vertex, plant::tree_categories(), children);
    for (plant::vertex_handle_t child : children)
        process_recursive(document, child, processor);
}

void apply_block_number(doc::document_t& document, plant::vertex_handle_t vertex, const parameter_list_t& parameters)
{
    // Users met before any block (the walk starts on a sub-block, an area or a users
    // folder) carry the name of the node the tool was opened on, numbered from the start.
    recursive_block_processor_number_t processor(document.plant_.data(vertex).get_name(),
                                                 parse_start(parameter(parameters, 0)));
    process_recursive(document, vertex, processor);
}

void apply_prefix_number(doc::document_t& document, plant::vertex_handle_t vertex, const parameter_list_t& parameters)
{
    recursive_user_prefix_processor_t processor(parameter(parameters, 0), parse_start(parameter(parameters, 1)));
    process_recursive(document, vertex, processor);
}

void apply_call_code_number(doc::document_t& document, plant::vertex_handle_t vertex,
                            const parameter_list_t& parameters)
{
    const std::wstring& start = parameter(parameters, 0);
    recursive_call_code_processor_t processor(parse_start(start), width_of(start));
    process_recursive(document, vertex, processor);
    processor.check(document.plant_);
}

void apply_block_user_code(doc::document_t& document, plant::vertex_handle_t vertex,
                           const parameter_list_t& parameters)
{
    const std::wstring& block = parameter(parameters, 0);
    const std::wstring& user = parameter(parameters, 1);
    recursive_block_code_processor_t processor(parse_start(block), width_of(block), parse_start(user), width_of(user));
    process_recursive(document, vertex, processor);
    processor.check(document.plant_);
}

void apply_sip_account_number(doc::document_t& document, plant::vertex_handle_t vertex,
                              const parameter_list_t& parameters)
{
    recursive_sip_account_processor_t processor(parse_start(parameter(parameters, 0)));
    process_recursive(document, vertex, processor);
    processor.check(document.plant_);
}

void check_unique_marlo_user_values(const plant::plant_t& plant, const value_getter_t& getter,
                                    const std::wstring& label)
{
    std::vector<value_pair_t> pairs;
    plant::for_each_vertex(plant, [&](plant::vertex_handle_t vertex) {
        const plant::vertex_data_t& data = plant.data(vertex);
        if (!dynamic_cast<const plant::node_user_marlo_t*>(&data))
            return;
        const std::wstring value = getter(data);
        if (!value.empty())
            pairs.emplace_back(to_utf16(value), vertex);
    });
    refuse_duplicates(plant, pairs, label);
}

void check_unique_sip_receiver_values(const plant::plant_t& plant, const value_getter_t& getter,
                                      const std::wstring& label)
{
    const sip_account_services_t& services = sip_account_services();
    if (!services.in_duplicate_check)
        return;
    std::vector<value_pair_t> pairs;
    plant::for_each_vertex(plant, [&](plant::vertex_handle_t vertex) {
        const plant::vertex_data_t& data = plant.data(vertex);
        if (!dynamic_cast<const plant::node_addressable_t*>(&data) || !services.in_duplicate_check(data))
            return;
        const std::wstring value = getter(data);
        if (!value.empty())
            pairs.emplace_back(to_utf16(value), vertex);
    });
    refuse_duplicates(plant, pairs, label);
}

void update_call_code(doc::document_t& document, plant::vertex_handle_t vertex, const std::wstring& code)
{
    if (!dynamic_cast<plant::node_user_marlo_t*>(&document.plant_.data(vertex)))
        return;
    document.run_command(std::make_shared<doc::command_value_update_t<plant::node_user_marlo_t, std::wstring>>(
        vertex, [](plant::node_user_marlo_t& user, std::wstring value) { return user.exchange_call_code(std::move(value)); },
        code));
}

std::wstring root_code_start(const plant::plant_t& plant)
{
    plant::vertex_handle_t root = plant::find_root_node(plant);
    auto* node = root ? dynamic_cast<const plant::node_root_t*>(&plant.data(root)) : nullptr;
    if (!node || node->size_ < 1 || node->size_ > 7)
        return std::wstring();
    return std::wstring(static_cast<std::size_t>(node->size_ - 1), L'0') + L"1";
}

parameter_list_t make_parameter_list(const plant::plant_t& plant, const global_set_scheme_t& scheme,
                                     const std::wstring texts[2])
{
    parameter_list_t parameters;
    for (int i = 0; i < 2; ++i) {
        const global_set_param_t& spec = scheme.parameters[i];
        if (!spec.label)
            continue;
        if (!spec.validator(texts[i]))
            doc::throw_document_exception(std::wstring(translate(L"Invalid value specified for")) + L" " +
                                          translate(spec.label));
        parameters.push_back(texts[i].empty() ? root_code_start(plant) : texts[i]);
    }
    return parameters;
}

bool run_global_set(doc::document_t& document, plant::vertex_handle_t vertex, const global_set_scheme_t* scheme,
                    const std::wstring texts[2])
{
    try {
        doc::transaction_t transaction(document);
        if (!scheme)
            doc::throw_document_exception(translate(L"No scheme specified"));
        scheme->apply(document, vertex, make_parameter_list(document.plant_, *scheme, texts));
        transaction.commit();
        return true;
    } catch (const doc::document_exception_t& error) {
        msg_box_t(mb_ok_e) << error.message(document);
    } catch (const std::exception& error) {
        msg_box_t(mb_ok_e) << from_utf8(error.what());
    }
    return false;
}

} // namespace details

// ---- menu entry ------------------------------------------------------------------------------

void add_set_globally_entry(menu_item_t& menu, doc::document_t& document, plant::vertex_handle_t vertex)
{
    if (!doc::offers_set_globally(document.plant_, vertex))
        return;
    menu.add_item(translate(L"Set globally"), [&document, vertex] { show_set_globally_dialog(document, vertex); },
                  L"globalset.png");
}

void show_set_globally_dialog(doc::document_t& document, plant::vertex_handle_t vertex)
{
    dialog_global_set_t dialog(document, vertex, dialog_parent());
    dialog.show_modal();
}

// ---- dialog ----------------------------------------------------------------------------------

dialog_global_set_t::dialog_global_set_t(doc::document_t& document, plant::vertex_handle_t vertex,
                                         widget_factory_t* parent)
    : dialog_base_t(parent), document_(document), vertex_(vertex)
{
}

void dialog_global_set_t::build(widget_factory_t& factory)
{
    invoker_.attach(factory);
    container_t& c = container();
    ok_.caption = translate(L"OK");
    cancel_.caption = translate(L"Cancel");
    c << push_context << size(288, 52) << translate(L"Select the feature you want to set and its scheme") << newline
      << pop_context;
    c << translate(L"Feature") << feature_ << newline;
    c << translate(L"Scheme") << scheme_ << newline;
    for (int i = 0; i < 2; ++i)
        c << labels_[i] << edits_[i] << newline;
    c << push_context << size(288, 104) << description_ << newline << pop_context;
    c << push_context << size(78, 28) << ok_ << gui::mode(2) << cancel_ << newline << pop_context;

    feature_->set_callback([this] { on_feature_changed(); });
    scheme_->set_callback([this] { on_scheme_changed(); });
    ok_->set_callback([this] { on_ok(); });
    cancel_->set_callback([this] { end(0); });

    std::vector<textlist_item_t> items;
    for (const details::global_set_feature_t* row = details::global_set_features(); row->text; ++row)
        items.push_back({translate(row->text), const_cast<details::global_set_feature_t*>(row)});
    feature_->set_items(items);
    feature_->select(0);
    invoker_.post([this] { on_feature_changed(); });
}

void dialog_global_set_t::on_feature_changed()
{
    scheme_->clear();
    auto* feature = static_cast<const details::global_set_feature_t*>(feature_->get_selected_data());
    if (!feature)
        return;
    std::vector<textlist_item_t> items;
    for (const details::global_set_scheme_t* row = feature->schemes; row->name; ++row)
        items.push_back({translate(row->name), const_cast<details::global_set_scheme_t*>(row)});
    scheme_->set_items(items);
    scheme_->select(0);
    show_scheme(feature->schemes);
}

void dialog_global_set_t::on_scheme_changed()
{
    if (auto* scheme = static_cast<const details::global_set_scheme_t*>(scheme_->get_selected_data()))
        show_scheme(scheme);
}

void dialog_global_set_t::show_scheme(const details::global_set_scheme_t* scheme)
{
    for (int i = 0; i < 2; ++i) {
        const details::global_set_param_t& spec = scheme->parameters[i];
        labels_[i]->show(spec.label != nullptr);
        edits_[i]->show(spec.label != nullptr);
        if (spec.label)
            labels_[i]->set_text(translate(spec.label));
        if (!spec.default_text)
            continue;
        const std::wstring start = details::root_code_start(document_.plant_);
        if (spec.label && std::wstring(spec.label) == L"User code start" && !start.empty())
            edits_[i]->set_text(start);
        else
            edits_[i]->set_text(translate(spec.default_text));
    }
    description_->set_text(translate(scheme->description));
    // Rows shown or hidden: the dialog is laid out and sized again.
    if (is_built())
        factory().set_client_size(container().compute_layout());
}

void dialog_global_set_t::on_ok()
{
    std::wstring texts[2];
    for (int i = 0; i < 2; ++i)
        if (edits_[i]->is_visible())
            texts[i] = edits_[i]->get_text();
    details::run_global_set(document_, vertex_,
                            static_cast<const details::global_set_scheme_t*>(scheme_->get_selected_data()), texts);
    end(1);
}

} // namespace gui
