#pragma once
// Containers: the streamed description of a window's content.
//
// A window's build code streams items into its container in reading order: widget slots
// (the widget is created by the container's factory the first time its slot is streamed),
// layout manipulators and format properties:
//
//   c << gui::push_context << gui::size(640, 480) << edit_ << gui::newline
//     << gui::height(26) << combo_ << gui::newline << gui::pop_context;
//
// When the window is shown the container replays the items through a fresh formatter,
// places every visible widget and sizes the window to the result.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gui/aspects.hpp"
#include "gui/formatter.hpp"
#include "gui/widget_factory.hpp"

namespace gui {

// An object that changes the layout state instead of being placed.
class object_streamer_t : public object_t {
public:
    virtual void apply(formatter_base_t& formatter) {}
};

template <class T>
class object_streamer_imp_t : public object_streamer_t {
public:
    explicit object_streamer_imp_t(T value) : value_(value) {}
    static object_streamer_imp_t* create(T value) { return new object_streamer_imp_t(value); }
    void apply(formatter_base_t& formatter) override;
    const T& value() const { return value_; }

private:
    T value_;
};

template <>
inline void object_streamer_imp_t<manipulator_t>::apply(formatter_base_t& formatter)
{
    value_(formatter);
}

template <>
inline void object_streamer_imp_t<details::format_property_t<int>>::apply(formatter_base_t& formatter)
{
    if (auto* f = dynamic_cast<formatter_t*>(&formatter))
        value_.apply(*f);
}

template <>
inline void object_streamer_imp_t<details::format_property_t<geo::point_t<int>>>::apply(
    formatter_base_t& formatter)
{
    if (auto* f = dynamic_cast<formatter_t*>(&formatter))
        value_.apply(*f);
}

// A window's member that names one widget before it exists. The widget belongs to the
// container it is streamed into; the slot's pointer is valid while that container lives.
template <class W>
struct widget_slot_t {
    W* widget = nullptr;
    // The caption given to the factory for captioned widgets (or a picture's file name).
    std::wstring caption;

    widget_slot_t() = default;
    explicit widget_slot_t(std::wstring caption_) : caption(std::move(caption_)) {}
    W* operator->() const { return widget; }
};

using label_slot_t = widget_slot_t<label_t>;
using edit_slot_t = widget_slot_t<edit_t>;
using combo_slot_t = widget_slot_t<combo_t>;
using button_slot_t = widget_slot_t<button_t>;
using checkbox_slot_t = widget_slot_t<checkbox_t>;
using bitmap_slot_t = widget_slot_t<bitmap_t>;

class container_t : public object_t {
public:
    // Takes ownership of the factory (the window the container fills).
    explicit container_t(widget_factory_t* factory);
    ~container_t() override;

    widget_factory_t& factory() const { return *factory_; }

    // Takes ownership of the object and appends it. Adding an object that is already in
    // the container appends it again under the same ownership.
    virtual container_t& add(object_t* object);
    // Lays out, sets the window's client size, shows the window and returns what its
    // `show` returns (for a modal dialog the code given to `end`).
    virtual int show();
    // Places every visible widget; returns (widest row, final cursor y) in pixels.
    virtual geo::point_t<int> compute_layout();

    container_t& add_manipulator(manipulator_t manipulator);
    container_t& add_property(const details::format_property_t<int>& property);
    container_t& add_property(const details::format_property_t<geo::point_t<int>>& property);
    // Create the slot's widget on the first streaming (an edit: single-line, not password;
    // a combo: read-only; a label, button or check box: with a copy of the caption and no
    // callback), then append it.
    container_t& add_label(label_slot_t& slot);
    container_t& add_edit(edit_slot_t& slot);
    container_t& add_combo(combo_slot_t& slot);
    container_t& add_button(button_slot_t& slot);
    container_t& add_checkbox(checkbox_slot_t& slot);
    // Appends a new label with the text; no slot keeps it.
    container_t& add_label_text(const std::wstring& text);

    const std::vector<std::shared_ptr<object_t>>& objects() const { return objects_; }

private:
    std::unique_ptr<widget_factory_t> factory_;
    std::vector<std::shared_ptr<object_t>> objects_;
    std::unordered_map<const object_t*, std::size_t> index_;
};

// Hides one row of a page: its label and its editor (a null one is skipped).
void hide_row(object_t* label, object_t* editor);
template <class L, class E>
void hide_row(widget_slot_t<L>& label, widget_slot_t<E>& editor)
{
    hide_row(label.widget, editor.widget);
}
// Lays the container out again and sizes its window to the result (a scrolled window takes
// it as its virtual size); nothing without a container.
void relayout_container(container_t* container);
// After a label's text changed: the label takes the height its text needs at its width, the
// container's widgets below it move by the difference, and the window's client height
// changes by as much. Nothing when the label's size is not measured.
void fit_label_height(container_t& container, label_t& label);

inline container_t& operator<<(container_t& c, manipulator_t m) { return c.add_manipulator(m); }
inline container_t& operator<<(container_t& c, const details::format_property_t<int>& p) { return c.add_property(p); }
inline container_t& operator<<(container_t& c, const details::format_property_t<geo::point_t<int>>& p)
{
    return c.add_property(p);
}
inline container_t& operator<<(container_t& c, label_slot_t& s) { return c.add_label(s); }
inline container_t& operator<<(container_t& c, edit_slot_t& s) { return c.add_edit(s); }
inline container_t& operator<<(container_t& c, combo_slot_t& s) { return c.add_combo(s); }
inline container_t& operator<<(container_t& c, button_slot_t& s) { return c.add_button(s); }
inline container_t& operator<<(container_t& c, checkbox_slot_t& s) { return c.add_checkbox(s); }
// Any other widget (or a slot's widget created by the window itself): appended as is.
inline container_t& operator<<(container_t& c, object_t* object) { return c.add(object); }
inline container_t& operator<<(container_t& c, const std::wstring& label_text) { return c.add_label_text(label_text); }
inline container_t& operator<<(container_t& c, const wchar_t* label_text) { return c.add_label_text(label_text); }

} // namespace gui
