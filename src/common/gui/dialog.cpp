#include "gui/dialog.hpp"

#include <utility>

#include "base/assert.hpp"
#include "gui/hook.hpp"

namespace gui {

namespace {

struct makers_t {
    hook_t<dialog_factory_maker_t> dialog;
    hook_t<thread_dialog_factory_maker_t> thread_dialog;
    hook_t<frame_factory_maker_t> frame;
};

makers_t& makers()
{
    static makers_t m;
    return m;
}

// A window made through the installed maker; no maker, or no window made, is an error.
template <class M, class... A>
widget_factory_t* make_with(const hook_t<M>& hook, A... arguments)
{
    const M maker = hook.get();
    LZ_ASSERT(maker);
    widget_factory_t* window = maker(arguments...);
    LZ_ASSERT(window != nullptr);
    return window;
}

} // namespace

dialog_factory_maker_t set_dialog_factory_maker(dialog_factory_maker_t maker)
{
    return makers().dialog.exchange(std::move(maker));
}

thread_dialog_factory_maker_t set_thread_dialog_factory_maker(thread_dialog_factory_maker_t maker)
{
    return makers().thread_dialog.exchange(std::move(maker));
}

frame_factory_maker_t set_frame_factory_maker(frame_factory_maker_t maker)
{
    return makers().frame.exchange(std::move(maker));
}

widget_factory_t* make_dialog_factory(widget_factory_t* parent, int kind)
{
    return make_with(makers().dialog, parent, kind);
}

widget_factory_t* make_thread_dialog_factory(widget_factory_t* parent)
{
    return make_with(makers().thread_dialog, parent);
}

widget_factory_t* make_frame_factory(widget_factory_t* parent) { return make_with(makers().frame, parent); }

dialog_base_t::dialog_base_t(widget_factory_t* parent, int kind) : container_(make_dialog_factory(parent, kind)) {}

dialog_base_t::dialog_base_t(own_window_t, widget_factory_t* window) : container_(window)
{
    LZ_ASSERT(window != nullptr);
}

dialog_base_t::~dialog_base_t() = default;

int dialog_base_t::show_modal()
{
    // A second run would stream the same widget slots again.
    LZ_ASSERT(!built_);
    built_ = true;
    build(container_.factory());
    return container_.show();
}

void dialog_base_t::end(int result) { container_.factory().end(result); }

} // namespace gui
