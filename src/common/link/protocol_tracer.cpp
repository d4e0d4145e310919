#include "link/protocol_tracer.hpp"

#include "link/trace_log.hpp"

namespace net {
namespace {

void trace(trace_direction_t direction, const packet_t& packet)
{
    std::optional<std::uint8_t> selector;
    if (!packet.empty())
        selector = packet[0];
    trace_log().append(make_trace_packet(direction, 0, packet, selector));
}

} // namespace

namespace details {

void protocol_tracer_t::send(const packet_t& packet)
{
    trace(trace_direction_t::sent, packet);
    send_lower(packet);
}

void protocol_tracer_t::receive(const packet_t& packet)
{
    trace(trace_direction_t::received, packet);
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
