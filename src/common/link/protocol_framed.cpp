#include "link/protocol_framed.hpp"

#include "base/text.hpp"
#include "link/error_detail.hpp"
#include "link/layer_thread.hpp"

#include <mutex>

namespace net::details {

// What the reader thread shares with its layer.
struct protocol_framed_t::reader_t {
    explicit reader_t(std::unique_ptr<transport_t> link)
        : transport(std::move(link))
        , name(transport->name())
    {
    }
    ~reader_t() { transport->close(); }

    std::unique_ptr<transport_t> transport;
    const std::string name;
    // Set before the thread starts; cleared only on the reader thread (a layer released there).
    protocol_framed_t* owner = nullptr;
    std::unique_ptr<frame_decoder_t> decoder;
    mutable std::mutex failure_mutex;
    std::string failure;
    layer_thread_t thread; // last: it goes first
};

std::shared_ptr<protocol_framed_t> protocol_framed_t::create(std::unique_ptr<transport_t> transport)
{
    std::shared_ptr<protocol_framed_t> layer(new protocol_framed_t(std::move(transport)));
    layer->reader_->owner = layer.get();
    layer->reader_->thread.start([reader = layer->reader_] { run(reader); });
    return layer;
}

protocol_framed_t::protocol_framed_t(std::unique_ptr<transport_t> transport)
    : reader_(std::make_shared<reader_t>(std::move(transport)))
{
    auto* reader = reader_.get();
    reader_->decoder = std::make_unique<frame_decoder_t>([reader](packet_t& payload) {
        protocol_framed_t* owner = reader->owner;
        if (!owner || reader->thread.stop_requested())
            return;
        try {
            owner->receive(payload);
        } catch (const std::exception& e) {
            debug_trace((L"Link " + from_utf8(reader->name) + L": a receiver failed: " + from_utf8(e.what())).c_str());
        }
    });
}

protocol_framed_t::~protocol_framed_t()
{
    if (reader_->thread.on_thread())
        reader_->owner = nullptr; // released by a handler on the reader thread
    reader_->thread.request_stop();
    reader_->transport->cancel();
    reader_->thread.join_or_detach();
}

void protocol_framed_t::run(const std::shared_ptr<reader_t>& shared)
{
    reader_t& reader = *shared;
    packet_t buffer(4096);
    while (!reader.thread.stop_requested()) {
        buffer.clear();
        try {
            if (reader.transport->read_some(buffer, buffer.capacity(), read_slice) == 0)
                continue;
        } catch (const link_cancelled_t&) {
            break;
        } catch (const std::exception& e) {
            if (reader.thread.stop_requested())
                break;
            set_error_detail(e.what());
            std::lock_guard lock(reader.failure_mutex);
            reader.failure = e.what();
            break;
        }
        reader.decoder->feed(buffer);
    }
}

void protocol_framed_t::send(const packet_t& packet)
{
    {
        std::lock_guard lock(reader_->failure_mutex);
        if (!reader_->failure.empty())
            throw link_error_t(reader_->failure);
    }
    const packet_t frame = encode_frame(packet);
    try {
        reader_->transport->write(frame);
    } catch (const std::exception& e) {
        set_error_detail(e.what());
        throw;
    }
}

void protocol_framed_t::join_threads()
{
    reader_->thread.request_stop();
    reader_->transport->cancel();
    reader_->thread.join();
}

std::string protocol_framed_t::link_name() const
{
    return reader_->name;
}

frame_decoder_t::stats_t protocol_framed_t::stats() const
{
    return reader_->decoder->stats();
}

std::string protocol_framed_t::failure() const
{
    std::lock_guard lock(reader_->failure_mutex);
    return reader_->failure;
}

} // namespace net::details
