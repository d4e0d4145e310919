#include "gui/dialog.hpp"

#include <mutex>

#include "base/assert.hpp"

namespace gui {

namespace {

struct makers_t {
    std::mutex mutex;
    dialog_factory_maker_t dialog;
    thread_dialog_factory_maker_t thread_dialog;
    frame_factory_maker_t frame;
};

makers_t& makers()
{
    static makers_t m;
    return m;
}

template <class M>
M exchange_maker(M& slot, M maker)
{
    std::lock_guard<std::mutex> lock(makers().mutex);
    M previous = std::move(slot);
    slot = std::move(maker);
    return previous;
}

template <class M>
M get_maker(const M& slot)
{
    std::lock_guard<std::mutex> lock(makers().mutex);
    return slot;
}

} // namespace

dialog_factory_maker_t set_dialog_factory_maker(dialog_factory_maker_t maker)
{
    return exchange_maker(makers().dialog, std::move(maker));
}

thread_dialog_factory_maker_t set_thread_dialog_factory_maker(thread_dialog_factory_maker_t maker)
{
    return exchange_maker(makers().thread_dialog, std::move(maker));
}

frame_factory_maker_t set_frame_factory_maker(frame_factory_maker_t maker)
{
    return exchange_maker(makers().frame, std::move(maker));
}

widget_factory_t* make_dialog_factory(widget_factory_t* parent, int kind)
{
    const auto maker = get_maker(makers().dialog);
    LZ_ASSERT(maker);
    widget_factory_t* window = maker(parent, kind);
    LZ_ASSERT(window != nullptr);
    return window;
}

widget_factory_t* make_thread_dialog_factory(widget_factory_t* parent)
{
    const auto maker = get_maker(makers().thread_dialog);
    LZ_ASSERT(maker);
    widget_factory_t* window = maker(parent);
    LZ_ASSERT(window != nullptr);
    return window;
}

widget_factory_t* make_frame_factory(widget_factory_t* parent)
{
    const auto maker = get_maker(makers().frame);
    LZ_ASSERT(maker);
    widget_factory_t* window = maker(parent);
    LZ_ASSERT(window != nullptr);
    return window;
}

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
