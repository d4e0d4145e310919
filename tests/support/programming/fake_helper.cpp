#include "programming/fake_helper.hpp"

#include "core/document.hpp"

#include <cstdio>
#include <stdexcept>

namespace test {

bool virtual_clock_t::wait_until(std::unique_lock<std::mutex>&, std::condition_variable&, std::uint64_t deadline_ms,
                                 const std::function<bool()>& ready)
{
    if (ready())
        return true;
    if (deadline_ms > now_)
        now_ = deadline_ms;
    return ready();
}

std::string hex_of(const bytes_t& bytes)
{
    std::string out;
    char digits[4];
    for (const auto b : bytes) {
        std::snprintf(digits, sizeof digits, out.empty() ? "%02x" : " %02x", b);
        out += digits;
    }
    return out;
}

fake_helper_t::fake_helper_t(doc::document_t* document) : document_(document) {}

void fake_helper_t::note(const std::string& event)
{
    log.push_back(std::to_string(clock_.now_ms()) + " " + event);
}

void fake_helper_t::push_reply(const bytes_t& reply)
{
    replies_.push(net::packet_t(reply.data(), static_cast<std::uint32_t>(reply.size())));
}

void fake_helper_t::send(const net::packet_t& packet)
{
    sent.push_back(bytes_of(packet));
    note("send " + hex_of(sent.back()));
    if (script_.empty()) {
        if (otherwise)
            push_reply(*otherwise);
        return;
    }
    auto next = std::move(script_.front());
    script_.pop_front();
    if (next)
        push_reply(*next);
}

bool fake_helper_t::wait_reply(net::packet_t& reply, std::uint32_t timeout_ms)
{
    const auto started = clock_.now_ms();
    const bool got = replies_.pop(reply, timeout_ms);
    log.push_back(std::to_string(started) + " reply " + std::to_string(timeout_ms) + (got ? " got" : " none"));
    return got;
}

void fake_helper_t::wait(std::uint32_t ms)
{
    note("wait " + std::to_string(ms));
    clock_.sleep_ms(ms);
}

const plant::plant_t& fake_helper_t::get_plant() const
{
    return get_document().plant_;
}

doc::document_t& fake_helper_t::get_document() const
{
    if (document_ == nullptr)
        throw std::logic_error("fake helper without a document");
    return *document_;
}

} // namespace test
