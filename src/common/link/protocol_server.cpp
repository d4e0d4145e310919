#include "link/protocol_server.hpp"

#include "base/text.hpp"
#include "link/layer_thread.hpp"
#include "link/transport.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace net::details {

struct protocol_server_t::state_t {
    responder_t responder;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<packet_t> queue;
    // Set before the thread starts; cleared only on the server's thread (a layer released there).
    protocol_server_t* owner = nullptr;
    layer_thread_t thread; // last: it goes first
};

std::shared_ptr<protocol_server_t> protocol_server_t::create(std::string name, responder_t responder)
{
    std::shared_ptr<protocol_server_t> layer(new protocol_server_t(std::move(name), std::move(responder)));
    layer->state_->owner = layer.get();
    layer->state_->thread.start([state = layer->state_] { run(state); });
    return layer;
}

protocol_server_t::protocol_server_t(std::string name, responder_t responder)
    : name_(std::move(name))
    , state_(std::make_shared<state_t>())
{
    state_->responder = std::move(responder);
}

protocol_server_t::~protocol_server_t()
{
    if (state_->thread.on_thread())
        state_->owner = nullptr;
    join_threads();
    state_->thread.join_or_detach();
}

void protocol_server_t::run(const std::shared_ptr<state_t>& shared)
{
    state_t& state = *shared;
    for (;;) {
        packet_t request;
        {
            std::unique_lock lock(state.mutex);
            state.changed.wait(lock, [&] { return state.thread.stop_requested() || !state.queue.empty(); });
            if (state.thread.stop_requested())
                return;
            request = std::move(state.queue.front());
            state.queue.pop_front();
        }
        try {
            std::vector<packet_t> answers = state.responder ? state.responder(request) : std::vector<packet_t>();
            for (const packet_t& answer : answers) {
                if (state.thread.stop_requested() || !state.owner)
                    return;
                state.owner->receive(answer);
            }
        } catch (const std::exception& e) {
            debug_trace((L"Server link: " + from_utf8(e.what())).c_str());
        }
    }
}

void protocol_server_t::send(const packet_t& packet)
{
    std::lock_guard lock(state_->mutex);
    if (state_->thread.stop_requested())
        throw link_cancelled_t(to_utf8(translate(L"The connection is closed.")) + " " + name_);
    if (state_->queue.size() >= max_queued)
        throw link_error_t(to_utf8(translate(L"The server does not take any data.")) + " " + name_);
    state_->queue.push_back(packet);
    state_->changed.notify_all();
}

void protocol_server_t::join_threads()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->thread.request_stop();
        state_->changed.notify_all();
    }
    state_->thread.join();
}

} // namespace net::details
