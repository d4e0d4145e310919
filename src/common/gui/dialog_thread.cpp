#include "gui/dialog_thread.hpp"

#include "base/assert.hpp"

#include "gui/dispatch.hpp"

namespace gui {

dialog_thread_base_t::dialog_thread_base_t(widget_factory_t* parent)
    : dialog_thread_base_t(parent, 1)
{
}

dialog_thread_base_t::dialog_thread_base_t(widget_factory_t* parent, int kind)
    : dialog_base_t(parent, kind), worker_(std::make_unique<thrd::command_list_t>())
{
}

dialog_thread_base_t::dialog_thread_base_t(widget_factory_t* parent, modeless_t)
    : dialog_base_t(own_window, make_thread_dialog_factory(parent)),
      worker_(std::make_unique<thrd::command_list_t>())
{
}

dialog_thread_base_t::~dialog_thread_base_t()
{
    stop_worker();
    // The window may outlive this object (a modeless window is destroyed by the toolkit):
    // nothing of ours may run from it any more.
    widget_factory_t& window = factory();
    window.set_close_handler(std::function<bool()>());
    if (const int id = notifier_id_.load())
        window.remove_handler(id);
    // Wait for the running command: it may still post until it returns.
    if (!worker_->is_worker_thread())
        worker_->join();
    worker_.reset();
    gui_calls_.clear();
}

void dialog_thread_base_t::stop_worker()
{
    closing_.store(1);
    worker_->clear();
    worker_->close();
}

void dialog_thread_base_t::end_worker()
{
    stop_worker();
    LZ_ASSERT(!worker_->is_worker_thread());
    worker_->join();
}

void dialog_thread_base_t::build(widget_factory_t& factory)
{
    factory.set_close_handler([this] { return on_close_request(); });
    notifier_id_.store(factory.add_handler([this] { drain(); }));
    // Calls posted before the drain was registered could not wake the GUI thread.
    if (!gui_calls_.empty())
        factory.notify(notifier_id_.load());
    build_content(container_);
}

bool dialog_thread_base_t::on_close_request()
{
    if (refuse_close())
        return true;
    stop_worker();
    return false;
}

void dialog_thread_base_t::drain()
{
    while (!is_closing()) {
        gui_call_t call;
        if (!gui_calls_.try_pop(call))
            break;
        invoke_callback(call);
    }
}

void dialog_thread_base_t::post_to_worker(std::function<void()> command)
{
    if (is_closing() || !command)
        return;
    // Checked again when the command starts: a post racing with the close must not run.
    worker_->add_function([this, command = std::move(command)] {
        if (!is_closing())
            command();
    });
}

void dialog_thread_base_t::post_to_gui(gui_call_t call)
{
    if (is_closing() || !call)
        return;
    gui_calls_.push(std::move(call));
    if (const int id = notifier_id_.load())
        container_.factory().notify(id);
}

void dialog_thread_t::build(widget_factory_t& factory)
{
    dialog_thread_base_t::build(factory);
    start(container_, parameter_);
}

} // namespace gui
