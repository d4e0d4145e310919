#include "tree.hpp"

#include <random>
#include <utility>

#include <wx/colour.h>

#include "wxport/wx_menus.hpp"
#include "widgets.hpp"

namespace gui::wx {

// ---- the drag in progress ------------------------------------------------------------------------

namespace {

struct drag_state_t {
    std::string token;           // empty while no drag runs
    MyTreeCtrl* source = nullptr;
    bool delivered = false;
};

drag_state_t& drag_state()
{
    static drag_state_t state;
    return state;
}

std::string new_token()
{
    static std::random_device device;
    static std::mt19937_64 generator(
        (static_cast<std::uint64_t>(device()) << 32) ^ device() ^ static_cast<std::uint64_t>(wxGetProcessId()));
    static const char digits[] = "0123456789abcdef";
    std::string token;
    for (int word = 0; word < 2; ++word) {
        std::uint64_t value = generator();
        for (int i = 0; i < 16; ++i, value >>= 4)
            token += digits[value & 0xF];
    }
    return token;
}

MyTreeCtrl::drag_runner_t& drag_runner()
{
    static MyTreeCtrl::drag_runner_t runner;
    return runner;
}

} // namespace

const wxDataFormat& tree_drag_t::format()
{
    static const wxDataFormat format("application/x-lumozefra-tree-drag");
    return format;
}

std::string tree_drag_t::begin(MyTreeCtrl* source)
{
    drag_state_t& state = drag_state();
    state.token = new_token();
    state.source = source;
    state.delivered = false;
    return state.token;
}

void tree_drag_t::end() { drag_state().token.clear(); }

bool tree_drag_t::take_drop(const std::string& token)
{
    drag_state_t& state = drag_state();
    if (state.token.empty() || token != state.token || state.delivered)
        return false;
    state.delivered = true;
    return true;
}

bool tree_drag_t::active() { return !drag_state().token.empty(); }
std::string tree_drag_t::token() { return drag_state().token; }
MyTreeCtrl* tree_drag_t::source() { return drag_state().source; }
bool tree_drag_t::delivered() { return drag_state().delivered; }

void tree_drag_t::forget_source(MyTreeCtrl* tree)
{
    if (drag_state().source == tree)
        drag_state().source = nullptr;
}

// ---- the tree control -----------------------------------------------------------------------------

wxIMPLEMENT_DYNAMIC_CLASS(MyTreeCtrl, wxTreeCtrl);

wxBEGIN_EVENT_TABLE(MyTreeCtrl, wxTreeCtrl)
    EVT_RIGHT_DOWN(MyTreeCtrl::on_right_down)
    EVT_KEY_DOWN(MyTreeCtrl::on_key_down)
    EVT_LEFT_DOWN(MyTreeCtrl::on_left_down)
    EVT_TREE_BEGIN_DRAG(tree_id, MyTreeCtrl::on_begin_drag)
    EVT_TREE_END_DRAG(tree_id, MyTreeCtrl::on_end_drag)
    EVT_TREE_SEL_CHANGED(tree_id, MyTreeCtrl::on_selection_changed)
    EVT_TREE_ITEM_EXPANDED(tree_id, MyTreeCtrl::on_expanded)
    EVT_TREE_ITEM_GETTOOLTIP(tree_id, MyTreeCtrl::on_tooltip)
    EVT_MOTION(MyTreeCtrl::on_motion)
wxEND_EVENT_TABLE()

MyTreeCtrl::MyTreeCtrl(wxWindow* parent, long style)
    : wxTreeCtrl(parent, tree_id, wxDefaultPosition, wxDefaultSize, style, wxDefaultValidator, "treeCtrl"),
      drag_data_(tree_drag_t::format())
{
}

MyTreeCtrl::~MyTreeCtrl() { tree_drag_t::forget_source(this); }

MyTreeCtrl::drag_runner_t MyTreeCtrl::set_drag_runner(drag_runner_t runner)
{
    std::swap(drag_runner(), runner);
    return runner;
}

bool MyTreeCtrl::call(const tree_item_callback_t& callback, MyTreeCtrl* tree, const wxTreeItemId& id)
{
    if (!callback)
        return false;
    const tree_item_callback_t keep = callback;  // the callback may replace itself
    if (!id.IsOk()) {
        invoke_callback([&keep] { keep(nullptr); });
        return false;
    }
    auto* item = dynamic_cast<wx_tree_item_t*>(tree->GetItemData(id));
    return invoke_callback([&keep, item] { keep(item); });
}

wxTreeItemId MyTreeCtrl::item_at(int x, int y)
{
    int flags = 0;
    const wxTreeItemId id = HitTest(wxPoint(x, y), flags);
    if (id.IsOk() && (flags & (wxTREE_HITTEST_ONITEMICON | wxTREE_HITTEST_ONITEMLABEL)))
        return id;
    return wxTreeItemId();
}

void MyTreeCtrl::begin_drag(const wxTreeItemId& item)
{
    drag_flag_ = true;
    if (!call(begin_drag_, this, item))
        return;
    const std::string token = tree_drag_t::begin(this);
    drag_data_.SetData(token.size(), token.data());
    if (!drop_source_)
        drop_source_ = std::make_unique<wxDropSource>(drag_data_, this);
    if (drag_runner())
        drag_runner()(*this, *drop_source_);
    else
        drop_source_->DoDragDrop(wxDrag_CopyOnly);
    tree_drag_t::end();
}

wxDragResult MyTreeCtrl::drag_over(int x, int y)
{
    drag_flag_ = true;
    if (!tree_drag_t::active() || !accept_)
        return wxDragNone;
    const wxTreeItemId id = item_at(x, y);
    if (!id.IsOk())
        return wxDragNone;
    auto* item = dynamic_cast<wx_tree_item_t*>(GetItemData(id));
    const tree_accept_callback_t keep = accept_;
    bool accepted = false;
    invoke_callback([&] { accepted = keep(item); });
    return accepted ? wxDragCopy : wxDragNone;
}

bool MyTreeCtrl::drop(int x, int y, const std::string& token)
{
    drag_flag_ = false;
    if (!tree_drag_t::take_drop(token))
        return false;
    const wxTreeItemId id = item_at(x, y);
    if (!id.IsOk() || !drop_)
        return false;
    return call(drop_, this, id);
}

void MyTreeCtrl::on_right_down(wxMouseEvent& event)
{
    int flags = 0;
    const wxTreeItemId id = HitTest(event.GetPosition(), flags);
    call(right_click_, this, id);
}

bool MyTreeCtrl::handle_key(int key_code, int modifiers)
{
    const bool menu_key = (key_code == WXK_MENU || key_code == WXK_WINDOWS_MENU) && modifiers == wxMOD_NONE;
    const bool shift_f10 = key_code == WXK_F10 && modifiers == wxMOD_SHIFT;
    const bool delete_key = (key_code == WXK_DELETE || key_code == WXK_NUMPAD_DELETE) && modifiers == wxMOD_NONE;
    if (!menu_key && !shift_f10 && !delete_key)
        return false;
    const wxTreeItemId selected = GetSelection();
    if (!selected.IsOk())
        return menu_key || shift_f10;
    if (delete_key) {
        if (!delete_key_)
            return false;
        call(delete_key_, this, selected);
        return true;
    }
    // The menu opens below the selected item, as a click on it would open it there.
    wxRect bounds;
    if (!IsVisible(selected))
        EnsureVisible(selected);
    wxPoint at = GetBoundingRect(selected, bounds, true) ? bounds.GetBottomLeft() : wxPoint(0, 0);
    set_keyboard_popup_position(ClientToScreen(at));
    call(right_click_, this, selected);
    set_keyboard_popup_position(wxDefaultPosition);
    return true;
}

void MyTreeCtrl::on_key_down(wxKeyEvent& event)
{
    if (!handle_key(event.GetKeyCode(), event.GetModifiers()))
        event.Skip();
}

void MyTreeCtrl::on_begin_drag(wxTreeEvent& event) { begin_drag(event.GetItem()); }

// The tree's own end of a drag: delivered only for a running drag of this tree whose drop
// has not been delivered by the drop target.
void MyTreeCtrl::on_end_drag(wxTreeEvent& event)
{
    if (tree_drag_t::source() != this || !tree_drag_t::take_drop(tree_drag_t::token()))
        return;
    call(drop_, this, event.GetItem());
}

// The control can show an item as selected without a selection event (the first item of a
// tree filled before it was shown); a click on it then changes nothing in the control's
// eyes. Such a click reports the item once, so its page opens like any other's.
void MyTreeCtrl::on_left_down(wxMouseEvent& event)
{
    const wxTreeItemId id = item_at(event.GetPosition().x, event.GetPosition().y);
    if (id.IsOk() && id == GetSelection() && id != reported_) {
        reported_ = id;
        call(selection_, this, id);
    }
    event.Skip();
}

void MyTreeCtrl::on_selection_changed(wxTreeEvent& event)
{
    reported_ = event.GetItem();
    call(selection_, this, event.GetItem());
}

void MyTreeCtrl::on_expanded(wxTreeEvent& event) { call(expanded_, this, event.GetItem()); }

void MyTreeCtrl::on_tooltip(wxTreeEvent& event)
{
    if (!event.GetItem().IsOk())
        return;
    auto* item = dynamic_cast<wx_tree_item_t*>(GetItemData(event.GetItem()));
    if (item && !item->get_tooltip().empty())
        event.SetToolTip(to_wx(item->get_tooltip()));
}

// The toolkit asks for item tooltips only on some platforms; elsewhere the control shows
// the tooltip of the item under the mouse.
void MyTreeCtrl::on_motion(wxMouseEvent& event)
{
    event.Skip();
    int flags = 0;
    const wxTreeItemId id = HitTest(event.GetPosition(), flags);
    if (id == tooltip_item_)
        return;
    tooltip_item_ = id;
    auto* item = id.IsOk() ? dynamic_cast<wx_tree_item_t*>(GetItemData(id)) : nullptr;
    if (item && !item->get_tooltip().empty())
        SetToolTip(to_wx(item->get_tooltip()));
    else
        UnsetToolTip();
}

MyTreeCtrl::wxMyDropTarget::wxMyDropTarget(MyTreeCtrl* tree)
    : tree_(tree), data_(new wxCustomDataObject(tree_drag_t::format()))
{
    SetDataObject(data_);
}

wxDragResult MyTreeCtrl::wxMyDropTarget::OnEnter(wxCoord x, wxCoord y, wxDragResult) { return tree_->drag_over(x, y); }

wxDragResult MyTreeCtrl::wxMyDropTarget::OnDragOver(wxCoord x, wxCoord y, wxDragResult)
{
    return tree_->drag_over(x, y);
}

// Only a drag of this process gets as far as the data.
bool MyTreeCtrl::wxMyDropTarget::OnDrop(wxCoord, wxCoord) { return tree_drag_t::active(); }

wxDragResult MyTreeCtrl::wxMyDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult suggested)
{
    if (!GetData())
        return wxDragNone;
    const std::string token(static_cast<const char*>(data_->GetData()), data_->GetSize());
    return tree_->drop(x, y, token) ? suggested : wxDragNone;
}

// ---- the wrapper ------------------------------------------------------------------------------------

wx_tree_t::wx_tree_t(wxWindow* parent, long style) { hold(new MyTreeCtrl(parent, style)); }

wxTreeItemId wx_tree_t::id_of(tree_item_t* item)
{
    auto* own = dynamic_cast<wx_tree_item_t*>(item);
    if (!own || own->tree() != control())
        return wxTreeItemId();
    return own->GetId();
}

tree_item_t* wx_tree_t::item_of(const wxTreeItemId& id)
{
    if (!id.IsOk())
        return nullptr;
    return dynamic_cast<wx_tree_item_t*>(native()->GetItemData(id));
}

// Without a parent of this tree the item becomes the root; when the tree has a root
// already (it can have only one) the item becomes the root's last child.
tree_item_t* wx_tree_t::add_item(tree_item_t* parent, tree_item_data_t* data)
{
    return append_item(parent, data, wxEmptyString, -1);
}

tree_item_t* wx_tree_t::add_labelled_item(tree_item_t* parent, tree_item_data_t* data, const std::wstring& text,
                                          const std::wstring& image)
{
    // As set_item_image: no list, or a name the list does not hold, leaves image 0.
    wx_image_list_t* list = image_list();
    return append_item(parent, data, to_wx(text), list ? list->add(image) : -1);
}

tree_item_t* wx_tree_t::append_item(tree_item_t* parent, tree_item_data_t* data, const wxString& text, int image)
{
    MyTreeCtrl* control = native();
    wxTreeItemId parent_id = id_of(parent);
    if (!parent_id.IsOk())
        parent_id = control->GetRootItem();
    // Image 0 only when the list has one: the toolkit draws whatever index an item names.
    if (image == -1) {
        const wxImageList* images = control->GetImageList();
        image = images && images->GetImageCount() > 0 ? 0 : -1;
    }
    const wxTreeItemId id = parent_id.IsOk() ? control->AppendItem(parent_id, text, image, -1)
                                             : control->AddRoot(text, image, -1);
    auto* item = new wx_tree_item_t(control, id, data);
    control->SetItemData(id, item);
    return item;
}

bool wx_tree_t::is_item_visible(tree_item_t* item)
{
    const wxTreeItemId id = id_of(item);
    return id.IsOk() && native()->IsVisible(id);
}

void wx_tree_t::delete_item(tree_item_t* item)
{
    const wxTreeItemId id = id_of(item);
    if (id.IsOk())
        native()->Delete(id);
}

void wx_tree_t::select_item(tree_item_t* item)
{
    const wxTreeItemId id = id_of(item);
    if (id.IsOk())
        native()->SelectItem(id);
}

tree_item_t* wx_tree_t::get_selected_item() { return item_of(native()->GetSelection()); }

void wx_tree_t::expand_item(tree_item_t* item, bool expand)
{
    const wxTreeItemId id = id_of(item);
    if (!id.IsOk())
        return;
    if (expand)
        native()->Expand(id);
    else
        native()->Collapse(id);
}

void wx_tree_t::set_item_text(tree_item_t* item, const std::wstring& text)
{
    const wxTreeItemId id = id_of(item);
    if (!id.IsOk())
        return;
    // An unchanged text costs the control no new layout and no redraw (a refresh of the
    // tree sets every item's text again).
    const wxString value = to_wx(text);
    if (native()->GetItemText(id) != value)
        native()->SetItemText(id, value);
}

bool wx_tree_t::take_drag_flag() { return std::exchange(native()->drag_flag_, false); }

std::wstring wx_tree_t::get_item_text(tree_item_t* item)
{
    const wxTreeItemId id = id_of(item);
    return id.IsOk() ? from_wx(native()->GetItemText(id)) : std::wstring();
}

void wx_tree_t::set_item_colour(tree_item_t* item, unsigned colour)
{
    const wxTreeItemId id = id_of(item);
    if (id.IsOk())
        native()->SetItemTextColour(id, wxColour(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
}

void wx_tree_t::set_item_bold(tree_item_t* item, bool bold)
{
    const wxTreeItemId id = id_of(item);
    if (id.IsOk())
        native()->SetItemBold(id, bold);
}

void wx_tree_t::delete_all_items() { native()->DeleteAllItems(); }

void wx_tree_t::ensure_item_visible(tree_item_t* item)
{
    const wxTreeItemId id = id_of(item);
    if (id.IsOk())
        native()->EnsureVisible(id);
}

void wx_tree_t::set_state_image_list(image_list_t* list)
{
    auto* own = dynamic_cast<wx_image_list_t*>(list);
    if (!own || own == state_list_)
        return;
    native()->AssignStateImageList(own);
    state_list_ = own;
}

tree_item_t* wx_tree_t::get_first_child(tree_item_t* item)
{
    MyTreeCtrl* control = native();
    if (!item)
        return item_of(control->GetRootItem());
    const wxTreeItemId id = id_of(item);
    if (!id.IsOk())
        return nullptr;
    wxTreeItemIdValue cookie;
    return item_of(control->GetFirstChild(id, cookie));
}

tree_item_t* wx_tree_t::get_next_sibling(tree_item_t* item)
{
    const wxTreeItemId id = id_of(item);
    return id.IsOk() ? item_of(native()->GetNextSibling(id)) : nullptr;
}

std::vector<tree_item_t*> wx_tree_t::get_children(tree_item_t* item)
{
    std::vector<tree_item_t*> children;
    MyTreeCtrl* control = native();
    if (!item) {
        if (tree_item_t* root = item_of(control->GetRootItem()))
            children.push_back(root);
        return children;
    }
    const wxTreeItemId id = id_of(item);
    if (!id.IsOk())
        return children;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId child = control->GetFirstChild(id, cookie); child.IsOk(); child = control->GetNextChild(id, cookie))
        if (tree_item_t* found = item_of(child))
            children.push_back(found);
    return children;
}

void wx_tree_t::set_selection_callback(tree_item_callback_t callback) { native()->selection_.swap(callback); }

void wx_tree_t::set_expand_callback(tree_item_callback_t callback) { native()->expanded_.swap(callback); }

void wx_tree_t::set_right_click_callback(tree_item_callback_t callback) { native()->right_click_.swap(callback); }
void wx_tree_t::set_delete_key_callback(tree_item_callback_t callback) { native()->delete_key_.swap(callback); }

// The drop target reads the control's current drop and accept callbacks, so a later call
// updates what it delivers to.
void wx_tree_t::set_drag_callbacks(tree_item_callback_t begin, tree_item_callback_t drop,
                                   tree_accept_callback_t accept)
{
    MyTreeCtrl* control = native();
    if (drop && !control->drop_target_) {
        control->drop_target_ = new MyTreeCtrl::wxMyDropTarget(control);
        control->SetDropTarget(control->drop_target_);
    }
    control->begin_drag_.swap(begin);
    control->drop_.swap(drop);
    control->accept_.swap(accept);
}

// The tree takes the list over: it deletes it with itself or when another list replaces it.
void wx_tree_t::install_image_list(wx_image_list_t* list) { native()->AssignImageList(list); }

bool wx_tree_t::to_native_item(tree_item_t* item, wxTreeItemId& native_item)
{
    native_item = id_of(item);
    return native_item.IsOk();
}

void wx_tree_t::apply_item_image(const wxTreeItemId& native_item, int index)
{
    if (native()->GetItemImage(native_item, wxTreeItemIcon_Normal) != index)
        native()->SetItemImage(native_item, index, wxTreeItemIcon_Normal);
}

tree_t* make_tree(wxWindow* parent) { return new wx_tree_t(parent, wxTR_HAS_BUTTONS | wxTR_LINES_AT_ROOT); }

} // namespace gui::wx
