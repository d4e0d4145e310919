#include "views/templates_view.hpp"

#include <exception>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "devtypes/template_page.hpp"
#include "gui/menus.hpp"
#include "gui/widget_factory.hpp"
#include "shell/options.hpp"

namespace doc {

namespace {

const wchar_t* const template_types[] = {
    L"devroot",   L"users",      L"area",       L"block_ossel",        L"block_plim",        L"block_tarn",
    L"server_sip", L"brakka-sip", L"brakka-loc", L"user-ip",            L"block-ip",          L"sub-ip",
    L"sip_gw_dev", L"sip_gw_blk", L"kestro_7_ip_master", L"kestro_7_ip_slave", L"voskel_ip_wifi_master",
    L"voskel_ip_slave"};

constexpr int ctrl_modifier = 2;

} // namespace

std::unique_ptr<plant::visible_type_list_cond_t> view_templates_t::make_rule()
{
    auto rule = std::make_unique<plant::visible_type_list_cond_t>();
    for (const wchar_t* key : template_types)
        rule->add(key);
    rule->add_condition(plant::plimplate_camera_e);
    rule->add_condition(plant::plate_jw16e_e);
    return rule;
}

gui::image_list_t* view_templates_t::make_image_list(gui::widget_factory_t& factory, const document_t& document)
{
    gui::image_list_t* list = factory.make_image_list(L"Graphics", 0);
    if (!list)
        return nullptr;
    if (const device_type_ref_t* table = document.get_device_types())
        for (; table->key; ++table) {
            device_type_factory_t make = nullptr;
            if (!find_device_type(table->key, make) || !make)
                continue;
            const std::wstring icon = make()->get_icon();
            list->add(icon);
            list->add(gui::make_icon_name(icon, L"master"));
        }
    return list;
}

view_templates_t::view_templates_t(document_t& document, gui::widget_factory_t* parent)
    : document_(document), alive_(std::make_shared<bool>(true))
{
    wrapper_ = std::make_unique<gui::view_std_tree_wrapper_t>(
        document, std::make_unique<plant::tree_walker_visible_t>(plant::tree_categories(), make_rule()));
    if (parent)
        panel_.reset(parent->make_splitter(false, 1.0));
    if (panel_) {
        std::weak_ptr<bool> alive = alive_;
        parent->add_page(panel_.get(), get_name(), get_icon(), [this, alive] {
            if (auto living = alive.lock(); living && *living)
                document_.set_active_view(this);
        });
        wrapper_->set_tree(panel_->make_tree());
        side_.reset(panel_->make_splitter(true, 1.0));
        if (side_) {
            empty_pane_.reset(side_->make_panel());
            page_pane_.reset(side_->make_panel());
        }
        if (gui::tree_t* tree = wrapper_->tree()) {
            tree->set_selection_callback([this](gui::tree_item_t* item) { on_select(item); });
            tree->set_expand_callback([this](gui::tree_item_t* item) { wrapper_->refresh_item(item, 1); });
            tree->set_right_click_callback([this](gui::tree_item_t* item) { on_item_menu(item); });
            if (gui::image_list_t* images = make_image_list(*panel_, document_))
                tree->set_image_list(images);
        }
    }
    wrapper_->add_item(nullptr, plant::find_root_node(document_.plant_), 1);
}

view_templates_t::~view_templates_t()
{
    *alive_ = false;
    page_.reset();
    page_data_.reset();
    accelerators_.reset();
    wrapper_.reset();
    empty_pane_.reset();
    page_pane_.reset();
    side_.reset();
    panel_.reset();
}

std::shared_ptr<view_templates_t> view_templates_t::create(document_t& document, gui::widget_factory_t* parent)
{
    return std::make_shared<view_templates_t>(document, parent);
}

std::shared_ptr<view_templates_t> view_templates_t::create_if_enabled(document_t& document,
                                                                      gui::widget_factory_t* parent)
{
    if (!opt::enable_panelsmith.value)
        return nullptr;
    return create(document, parent);
}

std::wstring view_templates_t::get_name() const { return translate(L"Templates view"); }
std::wstring view_templates_t::get_icon() const { return L"users.png"; }

void view_templates_t::activate(void* menu)
{
    auto* target = static_cast<gui::menu_item_t*>(menu);
    if (panel_)
        panel_->show(target != nullptr);
    if (!target)
        return;
    target->clear();
    document_t& document = document_;
    const int undo = target->add_item(translate(L"Undo\tCtrl+Z"), [&document] { document.undo(document); }, L"undo.png");
    const int redo = target->add_item(translate(L"Redo\tCtrl+Y"), [&document] { document.redo(document); }, L"redo.png");
    accelerators_.reset(panel_ ? panel_->make_accelerator() : nullptr);
    if (!accelerators_)
        return;
    accelerators_->add(ctrl_modifier, 'Z', undo);
    accelerators_->add(ctrl_modifier, 'Y', redo);
    accelerators_->apply();
}

void view_templates_t::refresh(const touched_list_t& touched)
{
    if (!touched.empty()) {
        debug_line_t line;
        line.put_string(from_utf8(describe_vertex(document_.plant_, touched.front())).c_str());
    }
    wrapper_->apply_changes(touched);
}

void view_templates_t::on_select(gui::tree_item_t* item)
{
    const plant::plant_t& plant = document_.plant_;
    const vertex_handle_t vertex = gui::find_item_value(item);
    boost::shared_ptr<plant::vertex_data_t> data;
    if (vertex && plant.contains(vertex))
        data = plant.get_vertex_data(vertex);
    if (data && data == page_data_)
        return;
    if (page_ && page_vertex_ && plant.contains(page_vertex_)) {
        try {
            page_->apply();
            document_.end_transaction(document_, true, true);
            page_.reset();
        } catch (const document_keep_editing_t&) {
            // Refused input: no message, no end of the transaction; the next page replaces it.
        } catch (const document_exception_t& error) {
            msg_box_t(mb_ok_e) << error.message(document_);
        } catch (const std::exception& error) {
            document_.end_transaction(document_, false, true);
            msg_box_t(mb_ok_e) << from_utf8(error.what());
        }
    }
    page_data_ = data;
    if (auto* node = dynamic_cast<plant::node_t*>(data.get())) {
        template_page_t* made = page_pane_ ? node->create_template_dialog(*page_pane_) : nullptr;
        if (made != page_.get())
            page_.reset(made);
    }
    if (page_)
        page_->show(document_, vertex);
    page_vertex_ = vertex;
}

void view_templates_t::on_item_menu(gui::tree_item_t* item)
{
    if (!item || !panel_)
        return;
    std::unique_ptr<gui::menu_item_t> menu(panel_->make_menu(std::wstring()));
    if (!menu)
        return;
    menu->add_item(translate(L"Expand"), [this, item] { wrapper_->expand_to_depth(item, 6); }, L"expand.png");
    menu->add_item(translate(L"Collapse"), [this, item] { wrapper_->collapse_recursive(item); }, L"collapse.png");
    menu->popup();
}

} // namespace doc
