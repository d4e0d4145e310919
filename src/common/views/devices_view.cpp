#include "views/devices_view.hpp"

#include <algorithm>
#include <exception>
#include <utility>

#include "base/assert.hpp"
#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "core/nodes.hpp"
#include "devtypes/dragndrop.hpp"
#include "devtypes/field_binding.hpp"
#include "devtypes/property_page.hpp"
#include "gui/menus.hpp"
#include "gui/widget_factory.hpp"
#include "programming/background_update.hpp"
#include "shell/config.hpp"
#include "shell/options.hpp"
#include "views/device_commands.hpp"

namespace doc {

namespace {

// The width the palette and property column starts with.
constexpr int side_column_width = 444;
// The drag poll period in milliseconds.
constexpr int drag_poll_period = 1000;
// The Delete key of the accelerator tables.
constexpr int delete_key = 65537;
constexpr int ctrl_modifier = 2;

// The drag state of the last poll, shared by every devices view.
bool& last_drag_state()
{
    static bool state = false;
    return state;
}

// Every item below `item` (the top level for null), children before their parent.
void collect_items(gui::tree_t& tree, gui::tree_item_t* item, std::vector<gui::tree_item_t*>& out)
{
    for (gui::tree_item_t* child : tree.get_children(item)) {
        collect_items(tree, child, out);
        out.push_back(child);
    }
}

// What a box says when the apply of a page failed with an exception that is no document
// error: a fault of the program says what to do, anything else its own reason.
std::wstring page_failure_text(const std::exception& error)
{
    if (stdext::is_internal_fault(error))
        return stdext::internal_fault_message(translate(L"Saving the page's values"), error);
    return from_utf8(error.what());
}

void show_error(const std::wstring& text)
{
    msg_box_t box(mb_ok_e);
    box << text;
}

// Sets the flag for its scope.
class page_applying_guard_t {
public:
    explicit page_applying_guard_t(bool& flag) : flag_(flag), previous_(flag) { flag_ = true; }
    ~page_applying_guard_t() { flag_ = previous_; }
    page_applying_guard_t(const page_applying_guard_t&) = delete;
    page_applying_guard_t& operator=(const page_applying_guard_t&) = delete;

private:
    bool& flag_;
    bool previous_;
};

} // namespace

devices_view_services_t& devices_view_services()
{
    static devices_view_services_t services;
    return services;
}

int get_debug_level() { return opt::debug_level.value; }

// ---- construction ------------------------------------------------------------------------------

view_tree_t::view_tree_t(document_t& document, gui::widget_factory_t* parent)
    : document_(document), alive_(std::make_shared<bool>(true))
{
    wrapper_ = std::make_unique<gui::view_tree_wrapper_t>(
        document, std::make_unique<plant::tree_walk_categories_t>(plant::tree_categories()));
    build_panes(parent);
    wrapper_->add_item(nullptr, plant::find_root_node(document_.plant_), 1);
    // With "smart_update" set now, a change flags a device that carries a programming
    // signature only when a background check finds that programming would send it something
    // else; the document owns the handler from here on.
    if (cfg::get_config()->smart_update) {
        std::weak_ptr<bool> alive = alive_;
        document_.set_update_handler(
            std::make_shared<net::update_handler_background_t>([this, alive](std::uint32_t vertex_id) {
                if (auto living = alive.lock(); living && *living)
                    redecorate_vertex(vertex_id);
            }));
    }
    if (outer_) {
        timer_.reset(outer_->make_timer());
        if (timer_) {
            timer_->set_callback([this] { poll_drag_state(); });
            timer_->start(drag_poll_period);
        }
    }
}

std::shared_ptr<view_tree_t> view_tree_t::create(document_t& document, gui::widget_factory_t* parent)
{
    return std::make_shared<view_tree_t>(document, parent);
}

view_tree_t::~view_tree_t()
{
    *alive_ = false;
    devices_view_services().close_discovery(document_);
    timer_.reset();
    page_.reset();
    shown_data_.reset();
    wrapper_.reset();
    accelerators_.reset();
    palette_owner_.reset();
    palette_ = nullptr;
    properties_.reset();
    inner_.reset();
    outer_.reset();
}

void view_tree_t::build_panes(gui::widget_factory_t* parent)
{
    if (!parent)
        return;
    outer_.reset(parent->make_splitter(false, 1.0));
    if (!outer_)
        return;
    std::weak_ptr<bool> alive = alive_;
    parent->add_page(outer_.get(), get_name(), get_icon(), [this, alive] {
        if (auto living = alive.lock(); living && *living)
            document_.set_active_view(this);
    });
    gui::tree_t* tree = outer_->make_tree();
    wrapper_->set_tree(tree);
    inner_.reset(outer_->make_splitter(true, 0.5));
    if (inner_) {
        palette_owner_.reset(inner_->make_tree());
        palette_ = palette_owner_.get();
        properties_.reset(inner_->make_panel());
    }
    if (tree) {
        tree->set_selection_callback([this](gui::tree_item_t* item) { on_selection_changed(item); });
        tree->set_right_click_callback([this](gui::tree_item_t* item) { show_context_menu(item); });
        // Delete in the tree deletes as the menu's Ctrl+Delete does; the key stays the edit
        // field's own while the property page has the focus.
        tree->set_delete_key_callback([this](gui::tree_item_t* item) {
            if (item)
                delete_item(item);
        });
        tree->set_drag_callbacks(nullptr, [this](gui::tree_item_t* item) { connect_to_item(item); },
                                 [this](gui::tree_item_t* item) { return can_drop(item); });
        tree->set_expand_callback([this](gui::tree_item_t* item) { wrapper_->refresh_item(item, 1); });
    }
    fill_palette();
    const int width = parent->get_client_size().x;
    const geo::rect_t<int> bounds = outer_->get_rect();
    int sash = width - side_column_width;
    const int limit = bounds.width;
    if (limit > 0)
        sash = std::min(sash, limit);
    // A parent narrower than the column still gets a sash: the toolkit keeps it inside.
    if (width > 0)
        outer_->set_sash_position(sash);
}

// ---- view_t ----------------------------------------------------------------------------------

std::wstring view_tree_t::get_name() const { return translate(L"Devices view"); }
std::wstring view_tree_t::get_icon() const { return L"structure.png"; }

void view_tree_t::activate(void* menu)
{
    auto* target = static_cast<gui::menu_item_t*>(menu);
    if (outer_)
        outer_->show(target != nullptr);
    if (!target)
        return;
    fill_menu(target);
    // Leaving the view closed the page of the selection; the tree still shows the item
    // selected, so coming back shows its page again.
    if (gui::tree_item_t* item = selected_item(); item && item != selected_)
        on_selection_changed(item);
}

gui::tree_item_t* view_tree_t::selected_item() const
{
    // The tree can show an item selected that the view was not told about (the first item of
    // a tree filled before it was shown, the selection kept while another view was shown).
    gui::tree_t* tree = plant_tree();
    gui::tree_item_t* shown = tree ? tree->get_selected_item() : nullptr;
    return shown ? shown : selected_;
}

void view_tree_t::refresh(const touched_list_t& touched)
{
    wrapper_->apply_touched(touched);
    resync_page();
}

void view_tree_t::notify(int code)
{
    if (code == 0)
        on_selection_changed(nullptr);
}

void view_tree_t::set_drag_source(dragndrop_handler_t* handler, gui::tree_item_t* item)
{
    drag_handler_ = handler;
    drag_item_ = item;
}

// ---- menu ------------------------------------------------------------------------------------

void view_tree_t::fill_menu(gui::menu_item_t* menu)
{
    menu->clear();
    menu_entries_.clear();
    auto add = [&](const wchar_t* label, const wchar_t* icon, gui::callback_t action) {
        const std::wstring text = translate(label);
        const int id = menu->add_item(text, std::move(action), icon);
        menu_entries_.push_back({text, id});
        return id;
    };
    auto separator = [&] {
        menu->add_item(std::wstring(), nullptr, std::wstring());
        menu_entries_.push_back({std::wstring(), 0});
    };
    // Actions on the selection do nothing without one.
    auto on_selected = [this](void (view_tree_t::*command)(gui::tree_item_t*)) {
        return [this, command] {
            if (gui::tree_item_t* item = selected_item())
                (this->*command)(item);
        };
    };
    document_t& document = document_;
    // An entry whose service the program does not have is shown disabled.
    auto bound = [&document](const lz::hook_t<void(document_t&)>& service) {
        return service ? gui::callback_t([service, &document] { service(document); }) : gui::callback_t();
    };
    const int undo = add(L"Undo\tCtrl+Z", L"undo.png", [this] { this->undo(); });
    const int redo = add(L"Redo\tCtrl+Y", L"redo.png", [this] { this->redo(); });
    separator();
    const int cut = add(L"Cut\tCtrl+X", L"cut.png", on_selected(&view_tree_t::cut_item));
    const int copy = add(L"Copy\tCtrl+C", L"copy.png", on_selected(&view_tree_t::copy_item));
    const int paste = add(L"Paste\tCtrl+V", L"paste.png", on_selected(&view_tree_t::paste_item));
    const int erase = add(L"Delete\tCtrl+DEL", L"delete.png", on_selected(&view_tree_t::delete_item));
    if (get_debug_level() > 0) {
        separator();
        add(L"Rinse", L"rinse.png", bound(devices_view_services().rinse));
    }
    separator();
    const int expand = add(L"Expand\tCtrl++", L"expand.png", [this] {
        if (gui::tree_item_t* item = selected_item())
            wrapper_->expand_to_depth(item, 6);
    });
    const int collapse = add(L"Collapse\tCtrl+-", L"collapse.png", [this] {
        if (gui::tree_item_t* item = selected_item())
            wrapper_->collapse_recursive(item);
    });
    const int find = add(L"Find\tCtrl+F", L"find.png", [this] { open_find(); });
    const bool bus_plant = is_device_type_allowed(document_, L"block_plim") || is_device_type_allowed(document_, L"block_tarn");
    const bool ossel_plant = document_offers_block_ossel(document_);
    if (bus_plant && !ossel_plant) {
        separator();
        add(L"Set plant password", L"lock.png", bound(devices_view_services().set_plant_password));
    }
    accelerators_.reset(outer_ ? outer_->make_accelerator() : nullptr);
    int logs = 0;
    if (ossel_plant)
        logs = add(L"Collect logs\tCtrl+L", L"", bound(devices_view_services().collect_logs));
    if (!accelerators_)
        return;
    if (logs)
        accelerators_->add(ctrl_modifier, 'L', logs);
    accelerators_->add(ctrl_modifier, 'Z', undo);
    accelerators_->add(ctrl_modifier, 'Y', redo);
    accelerators_->add(ctrl_modifier, 'C', copy);
    accelerators_->add(ctrl_modifier, 'X', cut);
    accelerators_->add(ctrl_modifier, 'V', paste);
    accelerators_->add(ctrl_modifier, '+', expand);
    accelerators_->add(ctrl_modifier, '-', collapse);
    accelerators_->add(ctrl_modifier, 'F', find);
    accelerators_->add(ctrl_modifier, delete_key, erase);
    accelerators_->apply();
}

// ---- selection and property page ---------------------------------------------------------------

void view_tree_t::on_selection_changed(gui::tree_item_t* item)
{
    selected_ = item;
    mark_palette(item);
    const plant::plant_t& plant = document_.plant_;
    const vertex_handle_t vertex = gui::find_item_value(item);
    boost::shared_ptr<plant::vertex_data_t> data;
    if (vertex && plant.contains(vertex))
        data = plant.get_vertex_data(vertex);
    if (data == shown_data_)
        return;
    if (page_ && page_vertex_ && plant.contains(page_vertex_)) {
        try {
            apply_page();
            {
                // The page goes now: the refresh of the commit must not show it again.
                page_applying_guard_t guard(applying_page_);
                document_.end_transaction(document_, true, true);
            }
            page_.reset();
        } catch (const document_keep_editing_t& refused) {
            // The page keeps the entered values and its node, and the tree shows that node
            // selected again before the box says why, so the installer corrects the value
            // on the node the page and the tree both show.
            reselect_page_node();
            show_error(from_utf8(refused.what()));
            return;
        } catch (const document_exception_t& error) {
            // message() rolls the open transaction back first.
            show_error(error.message(document_));
        } catch (const std::exception& error) {
            document_.end_transaction(document_, false, true);
            show_error(page_failure_text(error));
        }
    }
    shown_data_ = data;
    page_vertex_ = nullptr;
    // A pad, an item without vertex or a vertex that left the plant shows no page.
    auto* node = dynamic_cast<plant::node_t*>(data.get());
    page_.reset(node && properties_ ? node->create_property_dialog(*properties_) : nullptr);
    if (page_ && vertex) {
        page_->show(document_, vertex);
        page_vertex_ = vertex;
    }
}

void view_tree_t::apply_page()
{
    // A page the user did not touch writes nothing: its values are the node's.
    if (!page_ || !page_vertex_ || !document_.plant_.contains(page_vertex_) || !page_->touched())
        return;
    page_applying_guard_t guard(applying_page_);
    // A value another node already holds keeps the page open on its node.
    duplicates_keep_page_t keep;
    page_->apply();
}

void view_tree_t::reselect_page_node()
{
    gui::tree_t* tree = plant_tree();
    if (!tree || !page_vertex_)
        return;
    gui::tree_item_t* item = wrapper_->find_item(page_vertex_);
    if (!item)
        item = wrapper_->reveal_item(page_vertex_);
    if (!item)
        return;
    // The selection event of this change finds the page's node shown and keeps the page.
    selected_ = item;
    mark_palette(item);
    tree->ensure_item_visible(item);
    tree->select_item(item);
}

bool view_tree_t::commit_page()
{
    if (!page_ || !page_vertex_ || !document_.plant_.contains(page_vertex_))
        return true;
    try {
        apply_page();
        document_.end_transaction(document_, true, true);
    } catch (const document_keep_editing_t& refused) {
        show_error(from_utf8(refused.what()));
        return false;
    } catch (const document_exception_t& error) {
        // As when the selection moves: the page's changes are dropped, the command goes on.
        show_error(error.message(document_));
    } catch (const std::exception& error) {
        document_.end_transaction(document_, false, true);
        show_error(page_failure_text(error));
    }
    // Committing put a copy of the node on the vertex: the page is shown from it.
    resync_page();
    return true;
}

void view_tree_t::resync_page()
{
    if (applying_page_ || !page_ || !page_vertex_)
        return;
    const plant::plant_t& plant = document_.plant_;
    if (!plant.contains(page_vertex_)) {
        // Its node left the plant (an undone addition, a deletion): nothing to apply.
        page_.reset();
        page_vertex_ = nullptr;
        shown_data_.reset();
        return;
    }
    boost::shared_ptr<plant::vertex_data_t> data = plant.get_vertex_data(page_vertex_);
    if (data && page_->shows(*data))
        return;
    const vertex_handle_t vertex = page_vertex_;
    shown_data_ = data;
    page_.reset();
    page_vertex_ = nullptr;
    auto* node = dynamic_cast<plant::node_t*>(data.get());
    page_.reset(node && properties_ ? node->create_property_dialog(*properties_) : nullptr);
    if (page_) {
        page_->show(document_, vertex);
        page_vertex_ = vertex;
    }
}

void view_tree_t::undo() { step(true); }
void view_tree_t::redo() { step(false); }

void view_tree_t::step(bool undo)
{
    if (!commit_page())
        return;
    if (undo)
        document_.undo(document_);
    else
        document_.redo(document_);
    // The refresh of the step showed the page again when the step changed its node; a step
    // that failed halfway is covered too.
    resync_page();
}

bool view_tree_t::can_drop(gui::tree_item_t* item)
{
    if (!drag_handler_)
        return false;
    const vertex_handle_t vertex = gui::find_item_value(item);
    if (!vertex || !document_.plant_.contains(vertex))
        return false;
    if (drag_handler_->accepts(vertex) != 0) {
        refused_handler_ = nullptr;
        refused_vertex_ = nullptr;
        return true;
    }
    // The status bar says why, once per item the drag passes over.
    if (drag_handler_ != refused_handler_ || vertex != refused_vertex_) {
        refused_handler_ = drag_handler_;
        refused_vertex_ = vertex;
        devices_view_context_t context;
        context.document = &document_;
        explain_refused_drop(context, *drag_handler_, vertex);
    }
    return false;
}

void view_tree_t::redecorate_vertex(std::uint32_t vertex_id)
{
    const plant::plant_t& plant = document_.plant_;
    const vertex_handle_t vertex = plant.find_vertex(vertex_id);
    if (!vertex || !plant.contains(vertex))
        return;
    // Not an undo step of its own: undoing the change that the check found takes the flag too.
    document_.set_edited_in_last_step(vertex, &plant.data(vertex), true);
    for (gui::tree_item_t* item : wrapper_->find_items(vertex))
        wrapper_->decorate_item(item, plant, vertex);
}

void view_tree_t::poll_drag_state()
{
    bool state = palette_ && palette_->take_drag_flag();
    if (!state && plant_tree())
        state = plant_tree()->take_drag_flag();
    if (state == last_drag_state())
        return;
    last_drag_state() = state;
    reset_highlighting();
}

void view_tree_t::reset_highlighting()
{
    document_.refresh_all_views();
    std::vector<gui::tree_item_t*> items;
    if (gui::tree_t* tree = plant_tree()) {
        collect_items(*tree, nullptr, items);
        for (gui::tree_item_t* item : items) {
            tree->set_item_colour(item, 0);
            tree->set_item_bold(item, false);
        }
    }
    if (palette_) {
        items.clear();
        collect_items(*palette_, nullptr, items);
        for (gui::tree_item_t* item : items)
            palette_->set_item_bold(item, false);
    }
}

// ---- the views of a document -------------------------------------------------------------------

void install_plant_views()
{
    view_services().make_tree_view = [](document_t& document, caption_sink_t* frame) -> view_ptr_t {
        return view_tree_t::create(document, frame ? frame->get_widget_factory() : nullptr);
    };
    // The devices view gives each document the background handler when "smart_update" is set:
    // its whole plant copy is then made while the plant is read, not at the first commit. The
    // plant's type index, which the first device page asks, is made there too.
    document_file_services().prepare_loaded = [](document_t& document) {
        document.plant_.make_type_index();
        if (cfg::get_config()->smart_update)
            net::update_handler_background_t::prepare_loaded_copy(document.plant_);
    };
}

} // namespace doc
