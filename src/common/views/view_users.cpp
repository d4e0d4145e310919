#include "views/view_users.hpp"

#include <utility>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "gui/menus.hpp"
#include "gui/widget_factory.hpp"
#include "shell/status_msg.hpp"
#include "views/devices_view.hpp"

namespace doc {

using plant::category_t;

namespace {

constexpr int ctrl_modifier = 2;
// The depth "Expand" opens.
constexpr int expand_depth = 6;

// The link toggles: per link category the texts and icons that restore and delete.
struct toggle_row_t {
    category_t category;
    const wchar_t* restore_text;
    const wchar_t* restore_icon;
    const wchar_t* delete_text;
    const wchar_t* delete_icon;
};

const toggle_row_t toggle_rows[] = {
    {plant::user_group_e, L"Restore call", L"call.png", L"Delete call", L"calldel.png"},
    {plant::user_visible_e, L"Restore index visibility", L"index.png", L"Hide from index", L"indexdel.png"},
    {plant::badge_reader_e, L"Allow access", L"key.png", L"Deny access", L"keydel.png"},
    {plant::selfact_e, L"Enable activation", L"camera.png", L"Disable activation", L"cameradel.png"},
    {plant::none_e, nullptr, nullptr, nullptr, nullptr},
};

const toggle_row_t* find_toggle_row(category_t category)
{
    for (const toggle_row_t* row = toggle_rows; row->category != plant::none_e; ++row)
        if (row->category == category)
            return row;
    return nullptr;
}

std::wstring tr(const wchar_t* text) { return translate_string(text); }

void status(const wchar_t* text) { status_msg_t(1) << translate_string(text); }

} // namespace

// ---- the rules of the trees ------------------------------------------------------------------

std::unique_ptr<plant::visible_type_list_cond_t> view_users_t::make_device_rule()
{
    auto rule = std::make_unique<plant::visible_type_list_cond_t>();
    for (const wchar_t* key :
         {L"devroot", L"plate_plim_a", L"plate_plim_va", L"plate_vrel_a", L"plate_vrel_av", L"corvane-2",
          L"corvane-4", L"corvane-a4", L"plate_tarn_a", L"plate_tarn_av", L"hxt-01", L"hxvt-01", L"hxt-08",
          L"hxvt-08", L"nuvelmulti", L"users", L"area", L"block_ossel", L"block_plim", L"block_tarn", L"camerasel",
          L"qmb01", L"camera", L"server_sip", L"brakka-sip", L"brakka-loc", L"module-ojw16e", L"plate-can-rfid",
          L"plate-na-can", L"plate_ip_a", L"plate_ip_av", L"plate-modra-av", L"plate-modra-a", L"plate-modra-lite",
          L"plate-modzefra-av", L"plate-modzefra-a", L"plate-pavrov", L"plate-pavroa", L"plate-pavrov-plus",
          L"plate-modip-av", L"plate-modip-a", L"plate-kelvane", L"user-ip", L"porter_sip", L"porter_group",
          L"block-ip", L"sub-ip", L"kestro_7_ip_master", L"user-kestro", L"sip_gw_dev", L"sip_gw_blk", L"plate-gsm",
          L"voskel_ip_wifi_master"})
        rule->add(key);
    rule->add_condition(plant::plimplate_camera_e);
    rule->add_condition(plant::plate_jw16e_e);
    return rule;
}

std::unique_ptr<plant::visible_types_list_t> view_users_t::make_user_rule()
{
    auto rule = std::make_unique<plant::visible_types_list_t>();
    for (const wchar_t* key :
         {L"devroot", L"users", L"nuvelmulti", L"block_ossel", L"block_plim", L"block_tarn", L"server_sip",
          L"brakka-sip", L"brakka-loc", L"porter_sip", L"porter_group", L"area", L"badge", L"pilka_multi_user",
          L"badge_group", L"user_marlo", L"porter-tarn", L"block-ip", L"sub-ip", L"kestro_7_ip_master",
          L"user-kestro", L"user-ip", L"sip_gw_dev", L"sip_gw_blk", L"sip_ata", L"sip_gw_ext", L"plate_plim_a",
          L"plate_plim_va", L"plate_vrel_a", L"plate_vrel_av", L"hxvt-08", L"hxt-08", L"plate_ip_a", L"plate_ip_av",
          L"plate-modzefra-av", L"plate-modzefra-a", L"plate-modip-av", L"plate-modip-a", L"plate-kelvane",
          L"plate-gsm", L"gsm_users", L"gsm_user", L"gsm_user_code", L"gsm_user_telephone", L"gsm_user_plate",
          L"voskel_ip_wifi_master"})
        rule->add(key);
    return rule;
}

std::unique_ptr<plant::visible_types_list_t> view_users_t::make_group_rule()
{
    auto rule = std::make_unique<plant::visible_types_list_t>();
    for (const wchar_t* key : {L"block_plim", L"block_tarn", L"users", L"area", L"block-ip", L"sub-ip", L"porter_sip",
                               L"server_sip", L"brakka-sip", L"brakka-loc", L"devroot"})
        rule->add(key);
    return rule;
}

// ---- construction ------------------------------------------------------------------------------

view_users_t::view_users_t(document_t& document, gui::widget_factory_t* parent, const plant::category_mask_t& mask)
    : document_(document), mask_(mask), alive_(std::make_shared<bool>(true))
{
    const plant::category_mask_t& tree = plant::tree_categories();
    device_wrapper_ = std::make_unique<gui::view_std_tree_wrapper_t>(
        document, std::make_unique<plant::tree_walker_visible_t>(tree, make_device_rule()));
    user_wrapper_ = std::make_unique<gui::view_std_tree_wrapper_t>(
        document, std::make_unique<plant::tree_walker_visible_t>(tree, make_user_rule()));
    unit_wrapper_ = std::make_unique<gui::view_user_tree_wrapper_t>(document, mask);
    connect_ = std::make_unique<dragndrop_handler_connect_t>(document, mask);
    build(parent);
    vertex_handle_t root = plant::find_root_node(document.plant_);
    user_wrapper_->add_item(nullptr, root, 1);
    device_wrapper_->add_item(nullptr, root, 1);
}

std::shared_ptr<view_users_t> view_users_t::create(document_t& document, gui::widget_factory_t* parent)
{
    return std::make_shared<view_users_t>(document, parent, unit_link_categories());
}

view_users_t::~view_users_t()
{
    *alive_ = false;
    accelerators_.reset();
    connect_.reset();
    active_ = nullptr;
    unit_wrapper_.reset();
    user_wrapper_.reset();
    device_wrapper_.reset();
    box_.reset();
    page_.reset();
}

void view_users_t::build(gui::widget_factory_t* parent)
{
    if (!parent)
        return;
    page_.reset(parent->make_splitter(false, 0.5));
    if (!page_)
        return;
    std::weak_ptr<bool> alive = alive_;
    parent->add_page(page_.get(), get_name(), get_icon(), [this, alive] {
        if (auto living = alive.lock(); living && *living)
            document_.set_active_view(this);
    });
    gui::tree_t* device_tree = page_->make_tree();
    device_wrapper_->set_tree(device_tree);
    box_.reset(page_->make_splitter(true, 0.5));
    gui::tree_t* user_tree = box_ ? box_->make_tree() : nullptr;
    gui::tree_t* unit_tree = box_ ? box_->make_tree() : nullptr;
    user_wrapper_->set_tree(user_tree);
    unit_wrapper_->set_tree(unit_tree);

    if (device_tree) {
        device_tree->set_selection_callback([this](gui::tree_item_t* item) { on_device_selected(item); });
        device_tree->set_expand_callback([this](gui::tree_item_t* item) { device_wrapper_->refresh_item(item, 1); });
        device_tree->set_right_click_callback([this](gui::tree_item_t* item) { device_tree_context_menu(item); });
    }
    if (user_tree) {
        user_tree->set_expand_callback([this](gui::tree_item_t* item) { user_wrapper_->refresh_item(item, 1); });
        user_tree->set_drag_callbacks([this](gui::tree_item_t* item) { begin_user_drag(item); },
                                      [this](gui::tree_item_t*) { connect_->set_root(nullptr); }, nullptr);
        user_tree->set_right_click_callback([this](gui::tree_item_t* item) { user_tree_context_menu(item); });
    }
    bind_unit_tree();

    if (gui::image_list_t* images = view_tree_t::make_image_list(*page_, document_)) {
        if (user_tree)
            user_tree->set_image_list(images->clone());
        if (device_tree)
            device_tree->set_image_list(images);
        else
            delete images;
    }
    if (unit_tree) {
        if (gui::image_list_t* images = gui::view_user_tree_wrapper_t::build_images(*page_, document_))
            unit_tree->set_image_list(images);
    }
}

void view_users_t::bind_unit_tree()
{
    gui::tree_t* tree = unit_wrapper_->tree();
    if (!tree)
        return;
    tree->set_expand_callback([this](gui::tree_item_t* item) { unit_wrapper_->expand(item, true); });
    tree->set_drag_callbacks(nullptr, [this](gui::tree_item_t* item) { unit_drop(item); },
                             [this](gui::tree_item_t* item) { return unit_accepts(item); });
    tree->set_right_click_callback([this](gui::tree_item_t* item) { unit_tree_context_menu(item); });
}

// ---- view_t ----------------------------------------------------------------------------------

std::wstring view_users_t::get_name() const { return translate_string(L"Unit view"); }

std::wstring view_users_t::get_icon() const { return L"users.png"; }

void view_users_t::activate(void* menu)
{
    auto* target = static_cast<gui::menu_item_t*>(menu);
    if (page_)
        page_->show(target != nullptr);
    if (!target)
        return;
    target->clear();
    document_t& document = document_;
    const int undo = target->add_item(tr(L"Undo\tCtrl+Z"), [&document] { document.undo(document); }, L"undo.png");
    const int redo = target->add_item(tr(L"Redo\tCtrl+Y"), [&document] { document.redo(document); }, L"redo.png");
    accelerators_.reset(page_ ? page_->make_accelerator() : nullptr);
    if (accelerators_) {
        accelerators_->add(ctrl_modifier, 'Z', undo);
        accelerators_->add(ctrl_modifier, 'Y', redo);
        accelerators_->apply();
    }
}

void view_users_t::refresh(const touched_list_t& touched)
{
    const plant::plant_t& plant = document_.plant_;
    if (!touched.empty() && get_debug_level() > 0) {
        debug_line_t line;
        line.put_ascii("Unit view refresh: ");
        line.put_ascii(describe_vertex(plant, touched.front()).c_str());
    }
    user_wrapper_->apply_changes(touched);
    device_wrapper_->apply_changes(touched);
    if (active_ != unit_wrapper_.get())
        return;
    gui::tree_t* tree = unit_wrapper_->tree();
    if (!tree)
        return;
    gui::tree_item_t* top = tree->get_first_child(nullptr);
    if (top && !plant.contains(gui::get_item_pair(top).first))
        top = nullptr;
    if (tree->get_first_child(top)) {
        unit_wrapper_->model().rebuild_link_lists(plant);
        unit_wrapper_->refresh(touched);
    } else {
        unit_wrapper_->expand(top, true);
    }
}

void view_users_t::notify(int code)
{
    if (code == 0 && active_) {
        active_->clear();
        active_ = nullptr;
    }
}

// ---- selection and drops -------------------------------------------------------------------------

void view_users_t::on_device_selected(gui::tree_item_t* item)
{
    if (active_) {
        active_->clear();
        active_ = nullptr;
    }
    const plant::plant_t& plant = document_.plant_;
    vertex_handle_t v = gui::find_item_value(item);
    if (!v || !plant.contains(v))
        return;
    const auto groups = make_group_rule();
    const bool group = groups->accepts(plant, v);
    if (!plant.find_pad(v, plant::selfact_e) && !plant.find_pad(v, plant::user_visible_e) && !group &&
        !plant.find_pad(v, plant::badge_reader_e) && !plant.find_pad(v, plant::user_group_e)) {
        status(L"No details for this object");
        return;
    }
    bind_unit_tree();
    if (group)
        unit_wrapper_->set_root(v, std::make_unique<plant::tree_walker_selfact_list_t>(plant, v), plant::selfact_e);
    else
        unit_wrapper_->set_root(v, nullptr, plant::none_e);
    active_ = unit_wrapper_.get();
    status(L"Connections to the current plate or camera");
}

void view_users_t::begin_user_drag(gui::tree_item_t* item) { connect_->set_root(gui::find_item_value(item)); }

bool view_users_t::unit_accepts(gui::tree_item_t* item)
{
    if (!item)
        return false;
    return connect_->accepts(gui::get_item_pair(item).first) != 0;
}

void view_users_t::unit_drop(gui::tree_item_t* item)
{
    if (!item)
        return;
    complete_unit_drop(document_, *connect_, gui::get_item_pair(item).first, unit_wrapper_->root());
}

// ---- context menus -------------------------------------------------------------------------------

void view_users_t::popup(std::vector<entry_t> entries)
{
    if (!page_ || entries.empty())
        return;
    std::unique_ptr<gui::menu_item_t> menu(page_->make_menu(std::wstring()));
    if (!menu)
        return;
    for (entry_t& entry : entries)
        menu->add_item(entry.label, std::move(entry.action), entry.image);
    menu->popup();
}

void view_users_t::add_privacy_visibility_entries(gui::tree_item_t* item, std::vector<entry_t>& out)
{
    const plant::plant_t& plant = document_.plant_;
    vertex_handle_t v = gui::find_item_value(item);
    if (!v || !plant.contains(v))
        return;
    if (offers_unit_privacy(plant, v)) {
        out.push_back({tr(L"Add unit privacy"), L"privacy-on.png", [this, v] { set_unit_privacy(v, true); }});
        out.push_back({tr(L"Remove unit privacy"), L"privacy-off.png", [this, v] { set_unit_privacy(v, false); }});
    }
    if (offers_visibility_rules(plant, v)) {
        if (plant.find_pad(v, plant::user_visible_e))
            out.push_back({tr(L"Remove visibility rules"), L"visibility-off.png", [this, v] { toggle_visibility_rules(v); }});
        else
            out.push_back({tr(L"Add visibility rules"), L"visibility-on.png", [this, v] { toggle_visibility_rules(v); }});
    }
}

std::vector<view_users_t::entry_t> view_users_t::upper_tree_entries(gui::view_tree_wrapper_t& wrapper,
                                                                    gui::tree_item_t* item)
{
    std::vector<entry_t> out;
    if (!item)
        return out;
    out.push_back({tr(L"Expand"), L"expand.png", [&wrapper, item] { wrapper.expand_to_depth(item, expand_depth); }});
    out.push_back({tr(L"Collapse"), L"collapse.png", [&wrapper, item] { wrapper.collapse_recursive(item); }});
    add_privacy_visibility_entries(item, out);
    return out;
}

void view_users_t::device_tree_context_menu(gui::tree_item_t* item) { popup(upper_tree_entries(*device_wrapper_, item)); }

void view_users_t::user_tree_context_menu(gui::tree_item_t* item) { popup(upper_tree_entries(*user_wrapper_, item)); }

std::vector<view_users_t::entry_t> view_users_t::unit_tree_entries(gui::tree_item_t* item)
{
    std::vector<entry_t> out;
    if (!item)
        return out;
    const plant::plant_t& plant = document_.plant_;
    gui::view_user_tree_wrapper_t& unit = *unit_wrapper_;
    out.push_back({tr(L"Expand"), L"expand.png", [&unit, item] { unit.expand_to_depth(item, expand_depth); }});
    out.push_back({tr(L"Collapse"), L"collapse.png", [&unit, item] { unit.collapse_recursive(item); }});
    out.push_back({std::wstring(), std::wstring(), nullptr});

    const auto [v, c] = gui::get_item_pair(item);
    if (!plant.contains(v))
        return out;
    if (const toggle_row_t* row = find_toggle_row(c)) {
        if (unit.link_allowed(plant, v, c)) {
            const bool off = c != plant::selfact_e && unit.model().is_unlinked(plant, v, c);
            if (off) {
                out.push_back({tr(row->restore_text), row->restore_icon, [this, v, c] { add_link(v, c); }});
            } else {
                out.push_back({tr(L"Enable all"), row->restore_icon, [this, v, c] { add_link(v, c); }});
                out.push_back({tr(row->delete_text), row->delete_icon, [this, v, c] { remove_link(v, c); }});
            }
        } else if (unit.root() && plant.find_pad(unit.root(), c) == v) {
            // The category item: empties the category.
            vertex_handle_t top = plant::find_root_node(plant);
            out.push_back({tr(row->delete_text), row->delete_icon, [this, top, c] { remove_link(top, c); }});
        }
    }
    plant::tree_walker_selfact_list_t* walker = unit.selfact_walker();
    if (walker && c == plant::selfact_e && plant.data(v).type() == plant::node_e && plant.find_pad(v, plant::selfact_e)) {
        out.push_back({tr(L"Move up"), L"arrowup.png", [this, walker, v] { move_activation(*walker, v, true); }});
        out.push_back({tr(L"Move down"), L"arrowdn.png", [this, walker, v] { move_activation(*walker, v, false); }});
        out.push_back({std::wstring(), std::wstring(), nullptr});
        out.push_back({tr(L"Disable activation"), L"cameradel.png", [this, v] { remove_link(v, plant::selfact_e); }});
    }
    return out;
}

void view_users_t::unit_tree_context_menu(gui::tree_item_t* item) { popup(unit_tree_entries(item)); }

// ---- actions -------------------------------------------------------------------------------------

void view_users_t::add_link(vertex_handle_t vertex, category_t category)
{
    vertex_handle_t root = unit_wrapper_->root();
    run_unit_action(document_, [&] { doc::add_link(document_, root, vertex, category); });
}

void view_users_t::remove_link(vertex_handle_t vertex, category_t category)
{
    vertex_handle_t root = unit_wrapper_->root();
    run_unit_action(document_, [&] { doc::remove_link(document_, root, vertex, category); });
}

void view_users_t::set_unit_privacy(vertex_handle_t vertex, bool on)
{
    run_unit_action(document_, [&] {
        set_privacy_recursive(document_, vertex, on);
        update_server_nodes(document_);
    });
}

void view_users_t::toggle_visibility_rules(vertex_handle_t vertex)
{
    if (active_ == unit_wrapper_.get()) {
        active_->clear();
        active_ = nullptr;
    }
    run_unit_action(document_, [&] {
        doc::toggle_visibility_rules(document_, vertex);
        update_server_nodes(document_);
    });
}

void view_users_t::move_activation(const plant::tree_walker_selfact_list_t& walker, vertex_handle_t vertex, bool up)
{
    run_unit_action(document_, [&] { doc::move_activation(document_, walker.list(), vertex, up); });
}

void install_unit_view()
{
    view_services().make_users_view = [](document_t& document, caption_sink_t* frame) -> view_ptr_t {
        return view_users_t::create(document, frame ? frame->get_widget_factory() : nullptr);
    };
}

} // namespace doc
