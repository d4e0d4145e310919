#include "link/protocol_tracer.hpp"

#include <mutex>
#include <utility>

namespace net {
namespace {

struct sink_holder_t {
    std::mutex mutex;
    std::shared_ptr<const trace_sink_t> sink;
};

sink_holder_t& holder()
{
    static sink_holder_t instance;
    return instance;
}

void trace(const std::string& link, trace_direction_e direction, const packet_t& packet)
{
    std::shared_ptr<const trace_sink_t> sink;
    {
        auto& h = holder();
        std::lock_guard lock(h.mutex);
        sink = h.sink;
    }
    if (sink && *sink)
        (*sink)(link, direction, packet);
}

} // namespace

trace_sink_t set_trace_sink(trace_sink_t sink)
{
    auto& h = holder();
    auto next = std::make_shared<const trace_sink_t>(std::move(sink));
    std::lock_guard lock(h.mutex);
    auto old = std::exchange(h.sink, next);
    return old ? *old : trace_sink_t();
}

namespace details {

void protocol_tracer_t::send(const packet_t& packet)
{
    trace(link_name_, trace_direction_e::sent, packet);
    send_lower(packet);
}

void protocol_tracer_t::receive(const packet_t& packet)
{
    trace(link_name_, trace_direction_e::received, packet);
    send_upper(packet);
}

} // namespace details

std::shared_ptr<protocol_t> make_tracer(std::string link_name)
{
    return std::make_shared<details::protocol_tracer_t>(std::move(link_name));
}

std::string link_name_of(protocol_t& protocol)
{
    class finder_t : public visitor_t {
    public:
        bool goes_up() const override { return false; }
        void visit(protocol_t& layer) override
        {
            if (const auto* tracer = dynamic_cast<const details::protocol_tracer_t*>(&layer); tracer && name.empty())
                name = tracer->link_name();
        }
        std::string name;
    } finder;
    protocol.accept(finder);
    return finder.name.empty() ? std::string("device link") : finder.name;
}

} // namespace net
