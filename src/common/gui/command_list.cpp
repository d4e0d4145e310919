#include "gui/command_list.hpp"

#include "base/assert.hpp"
#include "base/text.hpp"

#include <cstdio>
#include <exception>
#include <string>

namespace thrd {

// What the worker uses. The worker thread holds its own reference, so a list that is
// destroyed from its own worker leaves the state alive until the worker has ended.
struct command_list_t::state_t {
    command_queue_t queue;
    mutable std::mutex current_mutex;
    command_ptr_t current;
    std::thread::id worker_id;
};

namespace {

// The worker goes on after a failed command; the failure goes to the debug trace while
// tracing is on, to stderr otherwise.
void report(const std::string& text)
{
    if (is_trace_enabled()) {
        debug_trace(from_utf8(text + "\n").c_str());
    } else {
        std::fprintf(stderr, "%s\n", text.c_str());
        std::fflush(stderr);
    }
}

void report_escaped(const char* what)
{
    report(std::string("command list: a command ended with an exception: ") + what);
}

void worker_loop(std::shared_ptr<command_list_t::state_t> state)
{
    for (;;) {
        command_ptr_t command;
        std::uint64_t clears = 0;
        if (!state->queue.pop_wait_taking(command, clears))
            return;
        command_ptr_t previous;
        {
            std::lock_guard<std::mutex> lock(state->current_mutex);
            // A clear between the pop and this point drops the command: it has not started.
            if (state->queue.cleared_since(clears)) {
                state->queue.release_taken();
                continue;
            }
            previous = std::move(state->current);
            state->current = command;
        }
        previous.reset();  // the previous command is released outside the lock
        try {
            command->execute();
        } catch (const std::exception& e) {
            report_escaped(e.what());
        } catch (...) {
            report_escaped("unknown exception");
        }
        state->queue.release_taken();
    }
}

} // namespace

command_list_t::command_list_t() : state_(std::make_shared<state_t>())
{
    thread_ = std::thread([state = state_] { worker_loop(state); });
    // Read by is_worker_thread only; every command is added after this, so the worker
    // sees the id through the queue's lock.
    state_->worker_id = thread_.get_id();
}

command_list_t::~command_list_t()
{
    if (!thread_.joinable())
        return;
    if (is_worker_thread()) {
        // Destroyed by one of its own commands: joining would wait for itself. The worker
        // keeps the state, runs what is still queued and ends by itself.
        report("command list: destroyed from its own worker thread");
        state_->queue.close();
        thread_.detach();
        return;
    }
    state_->queue.close();
    thread_.join();
}

void command_list_t::add_command(command_t* command)
{
    LZ_ASSERT(command != nullptr);
    add_command(command_ptr_t(command));
}

void command_list_t::add_command(command_ptr_t command)
{
    LZ_ASSERT(command != nullptr);
    state_->queue.push(std::move(command));
}

void command_list_t::add_function(std::function<void()> function)
{
    add_command(std::make_shared<command_funct_t>(std::move(function)));
}

void command_list_t::clear()
{
    state_->queue.clear();
}

void command_list_t::close()
{
    state_->queue.close();
}

void command_list_t::join()
{
    LZ_ASSERT(!is_worker_thread());
    state_->queue.close();
    if (thread_.joinable()) {
        thread_.join();
        state_->worker_id = std::thread::id();  // the id may be handed to a new thread
    }
}

command_queue_t& command_list_t::queue()
{
    return state_->queue;
}

command_ptr_t command_list_t::current() const
{
    std::lock_guard<std::mutex> lock(state_->current_mutex);
    return state_->current;
}

std::size_t command_list_t::count_pending() const
{
    return state_->queue.count_pending();
}

bool command_list_t::is_worker_thread() const
{
    return std::this_thread::get_id() == state_->worker_id;
}

command_list_t& global_command_list()
{
    static command_list_t list;
    return list;
}

} // namespace thrd
