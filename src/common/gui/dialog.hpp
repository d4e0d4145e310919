#pragma once
// Dialogs: a window whose content a derived class streams into the dialog's container in
// `build`; `show_modal` lays it out, sizes the window and runs it until a handler calls
// `end`. Handlers end with 1 to accept and 0 to cancel; callers treat any non-zero result
// as accepted.
//
// The windows come from window makers the toolkit port installs at start-up (tests install
// the headless ones, see headless_factory.hpp).
#include <functional>

#include "gui/container.hpp"
#include "gui/widget_factory.hpp"

namespace gui {

// ---- window makers --------------------------------------------------------------------

// A modal dialog window (parent factory or null; kind 1 keeps the close box, any other
// value disables it). Deleting the factory destroys the window.
using dialog_factory_maker_t = std::function<widget_factory_t*(widget_factory_t* parent, int kind)>;
// A modeless dialog window: `show` returns 1 at once, `end` asks it to close.
using thread_dialog_factory_maker_t = std::function<widget_factory_t*(widget_factory_t* parent)>;
// A top-level frame.
using frame_factory_maker_t = std::function<widget_factory_t*(widget_factory_t* parent)>;

// Each setter returns the maker installed before.
dialog_factory_maker_t set_dialog_factory_maker(dialog_factory_maker_t maker);
thread_dialog_factory_maker_t set_thread_dialog_factory_maker(thread_dialog_factory_maker_t maker);
frame_factory_maker_t set_frame_factory_maker(frame_factory_maker_t maker);

// Make a window through the installed maker; without one (or when it makes nothing) they
// fail with an assertion.
widget_factory_t* make_dialog_factory(widget_factory_t* parent, int kind = 1);
widget_factory_t* make_thread_dialog_factory(widget_factory_t* parent);
widget_factory_t* make_frame_factory(widget_factory_t* parent);

// ---- dialog_base_t ------------------------------------------------------------------------

// Tag of the constructor that takes a window made by the caller (a panel inside a parent).
struct own_window_t {};
inline constexpr own_window_t own_window{};

class dialog_base_t {
public:
    // A new modal dialog window, hidden and empty.
    explicit dialog_base_t(widget_factory_t* parent, int kind = 1);
    // The given window (owned from now on), e.g. a panel made by a parent factory; its
    // `show` decides what show_modal returns (1 at once for a panel).
    dialog_base_t(own_window_t, widget_factory_t* window);
    // Destroys the widgets, then the window.
    virtual ~dialog_base_t();
    dialog_base_t(const dialog_base_t&) = delete;
    dialog_base_t& operator=(const dialog_base_t&) = delete;

    // Creates the widgets through the factory and streams the content into the container.
    virtual void build(widget_factory_t& factory) = 0;
    // Builds, lays out, sizes and runs the window; returns the value given to `end` (or
    // closed_result when the window was closed). Called at most once per dialog.
    virtual int show_modal();
    // Ends the modal run with the result.
    virtual void end(int result);

    container_t& container() { return container_; }
    widget_factory_t& factory() { return container_.factory(); }
    bool is_built() const { return built_; }

protected:
    container_t container_;

private:
    bool built_ = false;
};

} // namespace gui
