#include "link/fake_transport.hpp"

namespace test {

void fake_transport_t::state_t::feed(const std::vector<std::uint8_t>& bytes)
{
    std::lock_guard lock(mutex);
    incoming.insert(incoming.end(), bytes.begin(), bytes.end());
    changed.notify_all();
}

void fake_transport_t::state_t::feed(const net::packet_t& bytes)
{
    feed(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

void fake_transport_t::state_t::cut_link()
{
    std::lock_guard lock(mutex);
    cut = true;
    changed.notify_all();
}

bool fake_transport_t::state_t::wait_written(std::size_t count, std::chrono::milliseconds bound)
{
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, bound, [&] { return written.size() >= count; });
}

bool fake_transport_t::state_t::wait_closed(std::chrono::milliseconds bound)
{
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, bound, [&] { return closed && readers == 0; });
}

std::vector<std::uint8_t> fake_transport_t::state_t::written_bytes()
{
    std::lock_guard lock(mutex);
    return written;
}

fake_transport_t::fake_transport_t(std::string name)
    : name_(std::move(name))
    , state_(std::make_shared<state_t>())
{
}

fake_transport_t::~fake_transport_t()
{
    close();
}

void fake_transport_t::write(const std::uint8_t* bytes, std::size_t count)
{
    std::lock_guard lock(state_->mutex);
    if (state_->cancelled || state_->closed)
        throw net::link_cancelled_t("The connection is closed. " + name_);
    if (state_->cut)
        throw net::link_error_t("The peer closed the connection. " + name_);
    state_->written.insert(state_->written.end(), bytes, bytes + count);
    state_->changed.notify_all();
}

std::size_t fake_transport_t::read(net::packet_t& out, std::size_t max, std::chrono::milliseconds timeout)
{
    std::unique_lock lock(state_->mutex);
    ++state_->readers;
    struct leave_t {
        state_t& s;
        ~leave_t()
        {
            --s.readers;
            s.changed.notify_all();
        }
    } leave{*state_};
    state_->changed.wait_for(lock, timeout, [&] {
        return state_->cancelled || state_->closed || state_->cut || !state_->incoming.empty();
    });
    if (state_->cancelled || state_->closed)
        throw net::link_cancelled_t("The connection is closed. " + name_);
    std::size_t n = 0;
    while (n < max && !state_->incoming.empty()) {
        out.push_back(state_->incoming.front());
        state_->incoming.pop_front();
        ++n;
    }
    if (n == 0 && state_->cut)
        throw net::link_error_t("The peer closed the connection. " + name_);
    return n;
}

void fake_transport_t::cancel()
{
    std::lock_guard lock(state_->mutex);
    state_->cancelled = true;
    state_->changed.notify_all();
}

void fake_transport_t::close()
{
    std::lock_guard lock(state_->mutex);
    state_->closed = true;
    state_->changed.notify_all();
}

bool fake_transport_t::is_open() const
{
    std::lock_guard lock(state_->mutex);
    return !state_->cancelled && !state_->closed;
}

} // namespace test
