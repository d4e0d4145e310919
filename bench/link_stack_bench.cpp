// Round-trip latency of one packet through a whole device stack (selector, tracer, framing,
// reader thread, transport) to the device emulator's echo and back: over a pty pair (the
// serial stack) and over TCP on 127.0.0.1 (the gateway stack).
#include "link/device_stacks.hpp"
#include "link/packet.hpp"
#include "link/protocol_chainer.hpp"
#include "link/protocol_selector.hpp"

#include "emulator_core.hpp"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

namespace {

// Counts the replies that come up the stack.
class replies_t {
public:
    void take(const net::packet_t&)
    {
        std::lock_guard lock(mutex_);
        ++count_;
        changed_.notify_all();
    }
    bool wait_for(std::uint64_t count)
    {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return count_ >= count; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t count_ = 0;
};

void round_trips(benchmark::State& state, const std::shared_ptr<net::protocol_t>& connection)
{
    auto stack = net::make_chainer(net::make_selector(1), connection);
    replies_t replies;
    stack->set_upper(new net::details::channel_mem_fun_t<replies_t>(&replies, &replies_t::take));
    net::packet_t payload;
    for (std::int64_t i = 0; i < state.range(0); ++i)
        payload.push_back(static_cast<std::uint8_t>(i * 13));
    std::uint64_t sent = 0;
    for (auto _ : state) {
        stack->send(payload);
        if (!replies.wait_for(++sent)) {
            state.SkipWithError("no reply from the emulator");
            break;
        }
    }
    stack->set_upper(nullptr);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_StackRoundTripPty(benchmark::State& state)
{
    emu::emulator_t emulator;
    const std::string path = emulator.open_pty();
    round_trips(state, net::make_device_protocol(std::wstring(path.begin(), path.end())));
}
BENCHMARK(BM_StackRoundTripPty)->Arg(16)->Arg(256)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_StackRoundTripTcp(benchmark::State& state)
{
    emu::emulator_t emulator;
    const std::string address = "127.0.0.1:" + std::to_string(emulator.listen_tcp(0));
    round_trips(state, net::make_gateway_protocol(std::wstring(address.begin(), address.end())));
}
BENCHMARK(BM_StackRoundTripTcp)->Arg(16)->Arg(256)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
