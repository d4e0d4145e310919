#include "users/block_wizards.hpp"

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/plant.hpp"
#include "core/transaction.hpp"
#include "core/wizard_proposals.hpp"
#include "devtypes/dragndrop.hpp"

namespace gui {

namespace {

// The most blocks one IP block page offers, and the last entry of the Tarn count.
constexpr int block_wizard_max_blocks = 16;
constexpr int block_wizard_max_tarn_blocks = 63;

bool block_wizard_contains(const std::wstring& text, const wchar_t* part)
{
    return text.find(translate_string(part)) != std::wstring::npos;
}

// The count of the block combo: the chosen position plus 1; a typed text that matches no
// entry read as a decimal number (-1 when it is not one, or is 0).
int block_wizard_count_of(combo_t& combo)
{
    const int index = combo.get_selected_index();
    if (index >= 0)
        return index + 1;
    const std::wstring text = combo.get_text();
    unsigned long long value = 0;
    bool digits = false;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        digits = true;
        value = value * 10 + static_cast<unsigned long long>(c - L'0');
        if (value > 0x7FFFFFFFull)
            return -1;
    }
    if (!digits || value == 0)
        return -1;
    return static_cast<int>(value);
}

void block_wizard_attach(doc::document_t& document, void* parent, void* vertex, int category)
{
    if (!document.attach_to_pad(parent, vertex, static_cast<plant::category_t>(category)))
        throw doc::exception_connect_t(document.plant_, parent, vertex);
}

} // namespace

// ---- dialog_block_base_wizard_t ------------------------------------------------------------

dialog_block_base_wizard_t::dialog_block_base_wizard_t(family_e family)
    : dialog_users_wizard_t(family == ip_e ? doc::typeinfo::sub_ip : doc::typeinfo::users,
                            family == ip_e ? doc::typeinfo::user_ip : doc::typeinfo::user_marlo)
{
}
dialog_block_base_wizard_t::~dialog_block_base_wizard_t() = default;

void dialog_block_base_wizard_t::create_controls(widget_factory_t& factory)
{
    const std::wstring proposed = block_node_init().name;
    const bool plim_block = block_wizard_contains(proposed, L"Block Zefra");
    const std::wstring name = device_type_display_name(plim_block ? doc::typeinfo::block_plim : block_key_);
    container_ << static_cast<std::wstring>(format_t(translate(L"%1")) % name) << newline;
    container_ << translate(L"Description") << block_description_edit_ << newline;
    if (!plim_block && (title_ == translate_string(L"Zefra Multi server") ||
                        title_ == translate_string(L"Plate IP serverless"))) {
        block_count_label_.caption = translate(L"How many?");
        container_ << block_count_label_;
        if (!block_count_combo_.widget)
            block_count_combo_.widget = factory.make_combo(false);
        container_ << block_count_combo_ << newline;
        block_count_label_->show(true);
        block_count_combo_->clear();
        for (int i = 1; i <= block_wizard_max_blocks; ++i)
            block_count_combo_->append(std::to_wstring(i), i);
        block_count_combo_->enable(true);
        block_count_combo_->select(0);
    }
    add_separator_line(container_);
    block_description_edit_->set_text(block_node_init().name);
    dialog_users_wizard_t::create_controls(factory);
}

void dialog_block_base_wizard_t::store_description()
{
    if (block_description_edit_.widget)
        block_node_init().name = block_description_edit_->get_text();
}

int dialog_block_base_wizard_t::get_block_count()
{
    // A page without the row makes one block.
    if (!block_count_combo_.widget)
        return 1;
    return block_wizard_count_of(*block_count_combo_.widget);
}

void dialog_block_base_wizard_t::build(doc::document_t& document, void* target, doc::build_source_t& rule)
{
    doc::transaction_t part(document, doc::transaction_t::part_e);
    build_devices(document, target, rule);
}

void dialog_block_base_wizard_t::build_devices(doc::document_t& document, void* target, doc::build_source_t& rule)
{
    const int link = rule.accepts(target);
    if (link == 0)
        return;
    doc::transaction_t part(document, doc::transaction_t::part_e);
    store_description();
    doc::device_type_info_t* type = rule.get_device_type();
    doc::node_init_t& record = block_node_init();
    void* block = type ? type->create_node(document, record) : nullptr;
    if (!block)
        return;
    block_wizard_attach(document, target, block, link);
    document.flag_vertex(block, true, true);
    after_link(document, target, block);
    increment_description(record);
    if (add_units_check_.widget && add_units_check_->is_checked()) {
        server_key_ = doc::vertex_type_key(&document.plant_.data(target));
        if (auto group_rule = document_rule_for(document, group_key_))
            build_groups(document, block, *group_rule);
    }
}

// ---- the Tarn block wizard ------------------------------------------------------------------

doc::node_init_t& block_tarn_node_init()
{
    static doc::node_init_t record = [] {
        doc::node_init_t first;
        first.name = translate(L"Block Tarn");
        return first;
    }();
    static const bool kept = doc::keep_per_plant(record);
    (void)kept;
    return record;
}

int& remembered_tarn_block_count()
{
    static int count = 1;
    static const bool kept = doc::keep_per_plant(count);
    (void)kept;
    return count;
}

dialog_block_tarn_wizard_t::dialog_block_tarn_wizard_t()
    : dialog_users_wizard_t(doc::typeinfo::users, doc::typeinfo::user_marlo)
{
}
dialog_block_tarn_wizard_t::~dialog_block_tarn_wizard_t() = default;

void dialog_block_tarn_wizard_t::create_controls(widget_factory_t& factory)
{
    container_ << static_cast<std::wstring>(format_t(translate(L"%1:")) %
                                            device_type_display_name(doc::typeinfo::block_tarn))
               << newline;
    container_ << translate(L"Description:") << block_description_edit_ << newline;
    if (document_ && doc::is_device_type_allowed(*document_, doc::typeinfo::block_plim)) {
        container_ << translate(L"Number of blocks");
        if (!block_count_combo_.widget)
            block_count_combo_.widget = factory.make_combo(false);
        container_ << block_count_combo_ << newline;
    }
    add_separator_line(container_);
    if (block_count_combo_.widget) {
        block_count_combo_->clear();
        for (int i = 0; i <= block_wizard_max_tarn_blocks; ++i)
            block_count_combo_->append(std::to_wstring(i), i);
        block_count_combo_->select(remembered_tarn_block_count());
    }
    block_description_edit_->set_text(block_tarn_node_init().name);
    block_key_ = doc::typeinfo::block_tarn;
    dialog_users_wizard_t::create_controls(factory);
}

void dialog_block_tarn_wizard_t::build(doc::document_t& document, void* target, doc::build_source_t& rule)
{
    doc::transaction_t part(document, doc::transaction_t::part_e);
    doc::device_type_info_t* type = rule.get_device_type();
    doc::node_init_t& record = block_tarn_node_init();
    int& blocks = remembered_tarn_block_count();
    blocks = 1;
    // The entry's text is its position; -1 for a typed text that is no entry.
    if (block_count_combo_.widget)
        blocks = block_count_combo_->get_selected_index();
    if (block_description_edit_.widget)
        record.name = block_description_edit_->get_text();
    const bool add_units = add_units_check_.widget && add_units_check_->is_checked();
    // Compared unsigned: a typed count that is no entry (-1) runs while the target takes blocks.
    for (unsigned int i = 0; i < static_cast<unsigned int>(blocks); ++i) {
        const int link = rule.accepts(target);
        if (link == 0 || !type)
            break;
        void* block = type->create_node(document, record);
        if (!block)
            break;
        block_wizard_attach(document, target, block, link);
        increment_description(record);
        if (add_units)
            if (auto group_rule = document_rule_for(document, doc::typeinfo::users))
                build_groups(document, block, *group_rule);
    }
}

} // namespace gui
