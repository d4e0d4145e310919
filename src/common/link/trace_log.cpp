#include "link/trace_log.hpp"

#include "link/packet.hpp"

#include <algorithm>
#include <atomic>
#include <deque>
#include <list>
#include <utility>

namespace net {

void trace_record_t::mark_secret(std::uint32_t offset, std::uint32_t length)
{
    if (length != 0)
        secrets.push_back({offset, length});
}

bool trace_record_t::is_secret(std::size_t index) const noexcept
{
    for (const auto& s : secrets)
        if (index >= s.offset && index - s.offset < s.length)
            return true;
    return false;
}

void mask_trace_secrets(trace_record_t& record)
{
    auto& ranges = record.secrets;
    const auto size = record.bytes.size();
    std::erase_if(ranges, [&](const trace_secret_t& s) { return s.length == 0 || s.offset >= size; });
    std::sort(ranges.begin(), ranges.end(),
              [](const trace_secret_t& a, const trace_secret_t& b) { return a.offset < b.offset; });
    std::vector<trace_secret_t> merged;
    for (auto s : ranges) {
        // Cut at the end of the bytes, in 64 bits so offset + length cannot wrap.
        const std::uint64_t end = std::min<std::uint64_t>(std::uint64_t{s.offset} + s.length, size);
        s.length = static_cast<std::uint32_t>(end - s.offset);
        if (!merged.empty() && std::uint64_t{merged.back().offset} + merged.back().length >= s.offset) {
            const std::uint64_t back_end =
                std::max<std::uint64_t>(std::uint64_t{merged.back().offset} + merged.back().length, end);
            merged.back().length = static_cast<std::uint32_t>(back_end - merged.back().offset);
        } else {
            merged.push_back(s);
        }
    }
    for (const auto& s : merged)
        std::fill_n(record.bytes.begin() + s.offset, s.length, std::uint8_t{0});
    ranges = std::move(merged);
}

trace_record_t make_trace_packet(trace_direction_t direction, std::uint32_t address, const std::uint8_t* bytes,
                                 std::size_t count, std::optional<std::uint8_t> selector)
{
    trace_record_t r;
    r.time = std::chrono::system_clock::now();
    r.direction = direction;
    r.address = address;
    r.selector = selector;
    r.bytes.assign(bytes, bytes + count);
    return r;
}

trace_record_t make_trace_packet(trace_direction_t direction, std::uint32_t address, const packet_t& packet,
                                 std::optional<std::uint8_t> selector)
{
    return make_trace_packet(direction, address, packet.data(), packet.size(), selector);
}

trace_record_t make_trace_note(std::string note_utf8, std::uint32_t address)
{
    trace_record_t r;
    r.time = std::chrono::system_clock::now();
    r.direction = trace_direction_t::note;
    r.address = address;
    r.note = std::move(note_utf8);
    return r;
}

trace_registration_t& trace_registration_t::operator=(trace_registration_t&& other) noexcept
{
    if (this != &other) {
        reset();
        remove_ = std::move(other.remove_);
        other.remove_ = nullptr;
    }
    return *this;
}

trace_registration_t::~trace_registration_t()
{
    reset();
}

void trace_registration_t::reset()
{
    if (remove_) {
        auto remove = std::move(remove_);
        remove_ = nullptr;
        remove();
    }
}

struct trace_log_t::impl_t {
    // The ring.
    mutable std::mutex ring_mutex;
    std::deque<trace_record_t> ring;
    std::size_t ring_bytes = 0;
    std::size_t max_records;
    std::size_t max_bytes;
    std::uint64_t dropped = 0;
    std::uint64_t sequence = 0;
    std::uint64_t clears = 0;

    // Listeners are called under their own lock, so a listener removed on one thread is never
    // running on another once `reset` returns.
    std::mutex listeners_mutex;
    std::list<std::pair<std::uint64_t, listener_t>> listeners;
    std::mutex finders_mutex;
    std::list<std::pair<std::uint64_t, secret_finder_t>> finders;
    // Read without a lock by `append`, so it never takes the listeners' lock under the ring's.
    std::atomic<std::size_t> listener_count{0};
    std::atomic<std::uint64_t> next_id{0};

    impl_t(std::size_t records, std::size_t bytes) : max_records(std::max<std::size_t>(records, 1)), max_bytes(bytes) {}

    std::uint64_t new_id() { return ++next_id; }

    // Drops the oldest records until the ring fits with `incoming` more bytes and one more record.
    void make_room(std::size_t incoming)
    {
        while (!ring.empty() && (ring.size() + 1 > max_records || ring_bytes + incoming > max_bytes)) {
            ring_bytes -= ring.front().bytes.size();
            ring.pop_front();
            ++dropped;
        }
    }

    void notify(change_t change, const trace_record_t* record)
    {
        std::lock_guard lock(listeners_mutex);
        for (auto& [id, listener] : listeners)
            listener(change, record);
    }
};

trace_log_t::trace_log_t(std::size_t max_records, std::size_t max_bytes)
    : impl_(std::make_shared<impl_t>(max_records, max_bytes))
{
}

trace_log_t::~trace_log_t() = default;

std::uint64_t trace_log_t::append(trace_record_t record)
{
    if (record.time == std::chrono::system_clock::time_point{})
        record.time = std::chrono::system_clock::now();
    {
        std::lock_guard lock(impl_->finders_mutex);
        for (auto& [id, finder] : impl_->finders)
            finder(record);
    }
    mask_trace_secrets(record);

    std::unique_lock lock(impl_->ring_mutex);
    if (record.bytes.size() > impl_->max_bytes) {
        const auto total = record.bytes.size();
        record.bytes.resize(impl_->max_bytes);
        if (!record.note.empty())
            record.note += ' ';
        record.note += "(first " + std::to_string(impl_->max_bytes) + " of " + std::to_string(total) + " bytes)";
        mask_trace_secrets(record);
    }
    impl_->make_room(record.bytes.size());
    record.sequence = ++impl_->sequence;
    impl_->ring_bytes += record.bytes.size();
    impl_->ring.push_back(std::move(record));
    const auto sequence = impl_->ring.back().sequence;
    // The listeners get a copy: the stored record may be dropped by another append meanwhile.
    if (impl_->listener_count.load(std::memory_order_relaxed) == 0)
        return sequence;
    const trace_record_t copy = impl_->ring.back();
    lock.unlock();
    impl_->notify(change_t::appended, &copy);
    return sequence;
}

std::vector<trace_record_t> trace_log_t::snapshot() const
{
    return records_after(0);
}

std::vector<trace_record_t> trace_log_t::records_after(std::uint64_t after) const
{
    std::lock_guard lock(impl_->ring_mutex);
    const auto& ring = impl_->ring;
    auto first = std::upper_bound(ring.begin(), ring.end(), after,
                                  [](std::uint64_t s, const trace_record_t& r) { return s < r.sequence; });
    return {first, ring.end()};
}

void trace_log_t::for_each(const std::function<void(const trace_record_t&)>& visit) const
{
    std::lock_guard lock(impl_->ring_mutex);
    for (const auto& r : impl_->ring)
        visit(r);
}

std::size_t trace_log_t::size() const
{
    std::lock_guard lock(impl_->ring_mutex);
    return impl_->ring.size();
}

std::uint64_t trace_log_t::dropped() const
{
    std::lock_guard lock(impl_->ring_mutex);
    return impl_->dropped;
}

std::uint64_t trace_log_t::last_sequence() const
{
    std::lock_guard lock(impl_->ring_mutex);
    return impl_->sequence;
}

std::uint64_t trace_log_t::first_sequence() const
{
    std::lock_guard lock(impl_->ring_mutex);
    return impl_->ring.empty() ? impl_->sequence + 1 : impl_->ring.front().sequence;
}

std::uint64_t trace_log_t::clear_count() const
{
    std::lock_guard lock(impl_->ring_mutex);
    return impl_->clears;
}

void trace_log_t::clear()
{
    {
        std::lock_guard lock(impl_->ring_mutex);
        impl_->ring.clear();
        impl_->ring_bytes = 0;
        ++impl_->clears;
    }
    impl_->notify(change_t::cleared, nullptr);
}

void trace_log_t::set_limits(std::size_t max_records, std::size_t max_bytes)
{
    std::lock_guard lock(impl_->ring_mutex);
    impl_->max_records = std::max<std::size_t>(max_records, 1);
    impl_->max_bytes = max_bytes;
    // Drop down to the new limits as an append would.
    while (!impl_->ring.empty() &&
           (impl_->ring.size() > impl_->max_records || impl_->ring_bytes > impl_->max_bytes)) {
        impl_->ring_bytes -= impl_->ring.front().bytes.size();
        impl_->ring.pop_front();
        ++impl_->dropped;
    }
}

trace_registration_t trace_log_t::subscribe(listener_t listener)
{
    const auto id = impl_->new_id();
    {
        std::lock_guard lock(impl_->listeners_mutex);
        impl_->listeners.emplace_back(id, std::move(listener));
        ++impl_->listener_count;
    }
    return trace_registration_t([weak = std::weak_ptr<impl_t>(impl_), id] {
        if (auto impl = weak.lock()) {
            std::lock_guard lock(impl->listeners_mutex);
            impl->listener_count -= impl->listeners.remove_if([id](const auto& entry) { return entry.first == id; });
        }
    });
}

trace_registration_t trace_log_t::add_secret_finder(secret_finder_t finder)
{
    const auto id = impl_->new_id();
    {
        std::lock_guard lock(impl_->finders_mutex);
        impl_->finders.emplace_back(id, std::move(finder));
    }
    return trace_registration_t([weak = std::weak_ptr<impl_t>(impl_), id] {
        if (auto impl = weak.lock()) {
            std::lock_guard lock(impl->finders_mutex);
            impl->finders.remove_if([id](const auto& entry) { return entry.first == id; });
        }
    });
}

trace_log_t& trace_log()
{
    static trace_log_t log;
    return log;
}

} // namespace net
