#include "shell/gui_question.hpp"

#include <future>
#include <memory>

#include "shell/main_window.hpp"

namespace gui {

bool ask_on_gui_thread(std::function<bool()> question)
{
    // A job dropped unrun breaks the promise: the answer is no.
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> future = answer->get_future();
    if (!application_t::get_instance().post(
            [answer, question = std::move(question)] { answer->set_value(question()); }))
        return false;
    try {
        return future.get();
    } catch (const std::future_error&) {
        return false;
    }
}

} // namespace gui
