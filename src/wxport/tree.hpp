#pragma once
// Trees: the tree wrapper, its items, the tree control and its drop target.
//
// Drag and drop: a drag that starts in a tree carries a token of its own, unique to the
// drag and unguessable from outside, in a private data format. A tree takes a drop only
// while a drag of this process runs and only when the dropped token is that drag's token,
// so a drag from another application, or one left over from an earlier drag, never reaches
// the drop callback; each drag's drop is delivered once.
#include <functional>
#include <memory>
#include <string>

#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/treectrl.h>

#include "adapters.hpp"
#include "image_list.hpp"

namespace gui::wx {

class MyTreeCtrl;

class wx_tree_item_t : public tree_item_t, public wxTreeItemData {
public:
    wx_tree_item_t(MyTreeCtrl* tree, const wxTreeItemId& id, tree_item_data_t* data) : tree_(tree), data_(data)
    {
        SetId(id);
    }
    ~wx_tree_item_t() override { delete data_; }

    void set_tooltip(const std::wstring& text) override { tooltip_ = text; }
    // Other data deletes the previous data; the same pointer again keeps it.
    void set_data(tree_item_data_t* data) override
    {
        if (data == data_)
            return;
        delete data_;
        data_ = data;
    }
    tree_item_data_t* get_data() override { return data_; }
    const std::wstring& get_tooltip() const { return tooltip_; }
    // The control the item lives in.
    MyTreeCtrl* tree() const { return tree_; }

private:
    MyTreeCtrl* tree_;
    tree_item_data_t* data_;
    std::wstring tooltip_;
};

// The drag now in progress in this process (at most one: the toolkit runs drags modally).
struct tree_drag_t {
    // The private data format of tree drags.
    static const wxDataFormat& format();
    // Starts a drag from `source`; returns its token.
    static std::string begin(MyTreeCtrl* source);
    // The drag has ended (dropped or not); later drops with its token are refused.
    static void end();
    // True once for the running drag with this token (the drop is then delivered).
    static bool take_drop(const std::string& token);
    // A drag of this process is running.
    static bool active();
    // The running drag's token (empty when none).
    static std::string token();
    // The tree the last drag started from, and whether its drop was delivered.
    static MyTreeCtrl* source();
    static bool delivered();
    static void forget_source(MyTreeCtrl* tree);
};

class MyTreeCtrl : public wxTreeCtrl {
public:
    // Only for the toolkit's class information.
    MyTreeCtrl() = default;
    MyTreeCtrl(wxWindow* parent, long style);
    ~MyTreeCtrl() override;

    // Runs a drag modally; the default hands the drop source to the toolkit. Tests replace
    // it to play the user.
    using drag_runner_t = std::function<void(MyTreeCtrl& tree, wxDropSource& source)>;
    static drag_runner_t set_drag_runner(drag_runner_t runner);

    class wxMyDropTarget : public wxDropTarget {
    public:
        explicit wxMyDropTarget(MyTreeCtrl* tree);
        wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult suggested) override;
        wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult suggested) override;
        bool OnDrop(wxCoord x, wxCoord y) override;
        wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult suggested) override;

    private:
        MyTreeCtrl* tree_;
        wxCustomDataObject* data_;
    };

    tree_item_callback_t selection_;
    tree_item_callback_t right_click_;
    tree_item_callback_t delete_key_;
    tree_item_callback_t expanded_;
    tree_item_callback_t begin_drag_;
    tree_item_callback_t drop_;
    tree_accept_callback_t accept_;
    bool drag_flag_ = false;
    wxMyDropTarget* drop_target_ = nullptr;  // owned by the window

    // The drag-and-drop steps, also reachable for tests.
    // Starts a drag at the item (begin callback, then the modal drag when the item is valid).
    void begin_drag(const wxTreeItemId& item);
    // The answer while a drag passes over (x, y): copy or none.
    wxDragResult drag_over(int x, int y);
    // A drop at (x, y) carrying `token`; true when the drop callback was called.
    bool drop(int x, int y, const std::string& token);
    // The item at a point when the point lies on an item's icon or label.
    wxTreeItemId item_at(int x, int y);
    // Calls an item callback with a toolkit item (see the tree contract); true when the
    // callback ran with a valid item.
    static bool call(const tree_item_callback_t& callback, MyTreeCtrl* tree, const wxTreeItemId& id);
    // A key pressed in the tree: true when it was the tree's own (context menu or delete).
    bool handle_key(int key_code, int modifiers);

private:
    void on_right_down(wxMouseEvent& event);
    void on_key_down(wxKeyEvent& event);
    void on_left_down(wxMouseEvent& event);
    void on_begin_drag(wxTreeEvent& event);
    void on_end_drag(wxTreeEvent& event);
    void on_selection_changed(wxTreeEvent& event);
    void on_expanded(wxTreeEvent& event);
    void on_tooltip(wxTreeEvent& event);
    void on_motion(wxMouseEvent& event);

    wxTreeItemId tooltip_item_;  // the item whose tooltip the control shows
    wxTreeItemId reported_;      // the last selection handed to the selection callback
    std::unique_ptr<wxDropSource> drop_source_;
    wxCustomDataObject drag_data_;

    wxDECLARE_DYNAMIC_CLASS(MyTreeCtrl);
    wxDECLARE_EVENT_TABLE();
};

class wx_tree_t : public tree_t,
                  public native_holder_t<MyTreeCtrl>,
                  public wx_aspect_visible_t<wx_tree_t, MyTreeCtrl>,
                  public wx_aspect_position_t<wx_tree_t, MyTreeCtrl>,
                  public wx_aspect_imagelist_t<wxTreeItemId, tree_item_t*> {
public:
    wx_tree_t(wxWindow* parent, long style);
    MyTreeCtrl* native() override { return control(); }
    // A tree cannot be detached: its wrapper always destroys the control.

    tree_item_t* add_item(tree_item_t* parent, tree_item_data_t* data) override;
    // Appended with its text and image: the control measures an item at every
    // SetItemText and SetItemImage (a device context each), a new one only when drawn.
    tree_item_t* add_labelled_item(tree_item_t* parent, tree_item_data_t* data, const std::wstring& text,
                                   const std::wstring& image) override;
    bool is_item_visible(tree_item_t* item) override;
    void delete_item(tree_item_t* item) override;
    void select_item(tree_item_t* item) override;
    tree_item_t* get_selected_item() override;
    void expand_item(tree_item_t* item, bool expand) override;
    void set_item_text(tree_item_t* item, const std::wstring& text) override;
    bool take_drag_flag() override;
    std::wstring get_item_text(tree_item_t* item) override;
    // 0x00BBGGRR.
    void set_item_colour(tree_item_t* item, unsigned colour) override;
    void set_item_bold(tree_item_t* item, bool bold) override;
    void delete_all_items() override;
    void ensure_item_visible(tree_item_t* item) override;
    void set_state_image_list(image_list_t* list) override;
    tree_item_t* get_first_child(tree_item_t* item) override;
    tree_item_t* get_next_sibling(tree_item_t* item) override;
    // Through the control's child cookie (its next-sibling step searches the parent's list).
    std::vector<tree_item_t*> get_children(tree_item_t* item) override;
    void set_selection_callback(tree_item_callback_t callback) override;
    void set_expand_callback(tree_item_callback_t callback) override;
    void set_right_click_callback(tree_item_callback_t callback) override;
    void set_delete_key_callback(tree_item_callback_t callback) override;
    void set_drag_callbacks(tree_item_callback_t begin, tree_item_callback_t drop,
                            tree_accept_callback_t accept) override;

    // The toolkit id of one of this tree's items (invalid for null or foreign items).
    wxTreeItemId id_of(tree_item_t* item);
    tree_item_t* item_of(const wxTreeItemId& id);

protected:
    void install_image_list(wx_image_list_t* list) override;
    bool to_native_item(tree_item_t* item, wxTreeItemId& native_item) override;
    void apply_item_image(const wxTreeItemId& native_item, int index) override;

private:
    // The new last child of `parent` (the root when null) with that text and image (-1:
    // image 0 when the list has one).
    tree_item_t* append_item(tree_item_t* parent, tree_item_data_t* data, const wxString& text, int image);

    wx_image_list_t* state_list_ = nullptr;
};

} // namespace gui::wx
