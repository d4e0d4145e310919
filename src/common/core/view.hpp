#pragma once
// What shows a document: the view base class, the window that receives the document's
// caption, the selector that switches views, the per-document type records, and the
// log texts of vertices and edges.
//
// The core does not know the GUI layer: the main window hands the document a
// caption_sink_t (implemented by the toolkit side around its frame), and the plant views
// are made through view_services() hooks that the views layer installs at start-up.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/hook.hpp"

namespace gui {
class widget_factory_t;
} // namespace gui

namespace plant {
class plant_t;
class edge_info_t;
} // namespace plant

namespace doc {

class document_t;
using vertex_handle_t = void*;
using touched_list_t = std::vector<vertex_handle_t>;

// ---- views ---------------------------------------------------------------------------------

// Everything that shows a document. Held by shared pointer in the document's view list;
// a view can hand out further shared pointers to itself.
class view_t : public std::enable_shared_from_this<view_t> {
public:
    view_t() = default;
    view_t(const view_t&) = delete;
    view_t& operator=(const view_t&) = delete;
    virtual ~view_t();

    // "Unnamed"; a view with an empty name never becomes the active view.
    virtual std::wstring get_name() const;
    // Icon file name; empty here.
    virtual std::wstring get_icon() const;
    // Shows the view in the given parent (the document's view parent), or hides it (null).
    virtual void activate(void* parent);
    // Re-reads the vertices changed since the last refresh, in order of change.
    virtual void refresh(const touched_list_t& touched);
    // A notification code (the document passes 0 before deactivating a view).
    virtual void notify(int code);
    // Where the view shows its status texts (the main window's status targets).
    virtual void set_status_targets(void* a, void* b);
};

using view_ptr_t = std::shared_ptr<view_t>;

// The main window as the document sees it: it receives the caption and is the parent of
// the plant views.
class caption_sink_t {
public:
    virtual ~caption_sink_t();
    virtual void set_title(const std::wstring& title) = 0;
    // The window as widget factory, handed to the view factories; null here.
    virtual gui::widget_factory_t* get_widget_factory();
};

// A control that chooses between views (a notebook's tabs): attach_view registers on it
// a function that makes the view the active one when it is chosen.
class view_selector_t {
public:
    virtual ~view_selector_t();
    virtual void add_choice(const view_ptr_t& view, std::function<void()> on_chosen) = 0;
};

// Factories of the plant views and the status line, installed by the later layers.
struct view_services_t {
    // The devices view of a document (null: none).
    lz::hook_t<view_ptr_t(document_t& document, caption_sink_t* parent_frame)> make_tree_view;
    // The users-and-calls view of a document (null: none).
    lz::hook_t<view_ptr_t(document_t& document, caption_sink_t* parent_frame)> make_users_view;
    // Shows a text in the status line (and the log). Fall-back: nothing.
    lz::hook_t<void(const std::wstring& text)> status_message;
};

view_services_t& view_services();

// ---- type records --------------------------------------------------------------------------

// Base of the per-document records the views register for a device type.
class typeinfo_record_t {
public:
    virtual ~typeinfo_record_t();
};

// ---- log texts -----------------------------------------------------------------------------

// A vertex for trace lines, e.g. "Panel(7-0x55d0c0)", or for a nameless pad
// "(<plimplates_e> degree <2> 8-0x55d1a0)"; "unexisting55d0c0" for a vertex that is not in
// the plant, "null0" for the null handle.
std::string describe_vertex(const plant::plant_t& plant, vertex_handle_t vertex);
// describe_vertex(u) " - " describe_vertex(v) " (" colour name " " extra ")".
std::string describe_edge(const plant::plant_t& plant, vertex_handle_t u, vertex_handle_t v,
                          const plant::edge_info_t& info);
// "green" (0), "red" (1), "blue" (2), else the number.
std::string edge_color_name(int color);

} // namespace doc
