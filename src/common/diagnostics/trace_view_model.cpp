#include "diagnostics/trace_view_model.hpp"

#include "base/text.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"
#include "link/trace_text.hpp"

#include <algorithm>
#include <atomic>
#include <ctime>
#include <mutex>
#include <thread>

namespace net {

namespace {

std::wstring hex8(std::uint32_t value)
{
    return format_number(value, 16, 8);
}

std::wstring local_time_text(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    const auto ms = duration_cast<milliseconds>(time.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    localtime_r(&seconds, &tm);
    wchar_t text[32];
    std::swprintf(text, 32, L"%02d:%02d:%02d.%03d", tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
    return text;
}

} // namespace

trace_view_model_t::trace_view_model_t(trace_log_t& log) : log_(log) {}

bool trace_view_model_t::shown(const trace_record_t& record) const
{
    return !filter_ || std::find(filter_->begin(), filter_->end(), record.address) != filter_->end();
}

trace_view_model_t::row_t trace_view_model_t::make_row(trace_record_t record) const
{
    row_t row;
    row.decoded = decode_trace_record(record, options_).text();
    row.hex = trace_hex(record);
    row.record = std::move(record);
    for (int c = 0; c < column_count_e; ++c) {
        if (c == decoded_e)
            row.search_text += row.decoded;
        else if (c == hex_e)
            row.search_text += row.hex;
        else
            row.search_text += cell_text_of(row.record, c);
        row.search_text += L'\t';
    }
    row.search_text = to_lower_ascii(row.search_text);
    return row;
}

std::wstring trace_view_model_t::cell_text_of(const trace_record_t& record, int column)
{
    switch (column) {
    case time_e:
        return local_time_text(record.time);
    case direction_e:
        return translate(trace_direction_name(record.direction));
    case address_e:
        return record.address ? hex8(record.address) : std::wstring();
    default:
        return std::wstring();
    }
}

bool trace_view_model_t::refresh()
{
    bool changed = false;
    const auto clears = log_.clear_count();
    if (clears != clears_) {
        // Whatever the log holds now is shown; the rows taken before the clear go.
        clears_ = clears;
        changed = !rows_.empty();
        rows_.clear();
        last_sequence_ = 0;
    }
    for (auto& record : log_.records_after(last_sequence_)) {
        last_sequence_ = record.sequence;
        if (shown(record)) {
            rows_.push_back(make_row(std::move(record)));
            changed = true;
        }
    }
    const auto first = log_.first_sequence();
    while (!rows_.empty() && rows_.front().record.sequence < first) {
        rows_.pop_front();
        changed = true;
    }
    return changed;
}

void trace_view_model_t::rebuild()
{
    rows_.clear();
    last_sequence_ = 0;
    clears_ = log_.clear_count();
    refresh();
}

std::wstring trace_view_model_t::cell(std::size_t row, int column) const
{
    const auto& r = rows_.at(row);
    if (column == decoded_e)
        return r.decoded;
    if (column == hex_e)
        return r.hex;
    return cell_text_of(r.record, column);
}

const wchar_t* trace_view_model_t::column_title(int column)
{
    switch (column) {
    case time_e:
        return translate(L"Time");
    case direction_e:
        return translate(L"Direction");
    case address_e:
        return translate(L"Address");
    case decoded_e:
        return translate(L"Decoded");
    default:
        return translate(L"Bytes");
    }
}

std::optional<std::size_t> trace_view_model_t::find(const std::wstring& term, std::optional<std::size_t> from,
                                                    bool forward) const
{
    const std::size_t n = rows_.size();
    if (term.empty() || n == 0)
        return std::nullopt;
    const std::wstring needle = to_lower_ascii(term);
    std::size_t at = from && *from < n ? *from : (forward ? n - 1 : 0);
    for (std::size_t step = 0; step < n; ++step) {
        at = forward ? (at + 1) % n : (at + n - 1) % n;
        if (rows_[at].search_text.find(needle) != std::wstring::npos)
            return at;
    }
    return std::nullopt;
}

void trace_view_model_t::set_address_filter(std::optional<std::vector<std::uint32_t>> addresses)
{
    filter_ = std::move(addresses);
    rebuild();
}

void trace_view_model_t::set_decode_options(const trace_decode_options_t& options)
{
    options_ = options;
    rebuild();
}

void trace_view_model_t::save(const std::wstring& path) const
{
    std::vector<trace_record_t> records;
    records.reserve(rows_.size());
    for (const auto& row : rows_)
        records.push_back(row.record);
    save_trace_file(path, records, options_);
}

void trace_view_model_t::clear_log()
{
    log_.clear();
}

std::vector<std::uint32_t> device_trace_addresses(const doc::document_t& document, void* vertex)
{
    std::vector<std::uint32_t> addresses;
    if (!vertex)
        return addresses;
    const auto& plant = document.plant_;
    const auto* node = dynamic_cast<const plant::node_addressable_t*>(&plant.data(vertex));
    if (!node)
        return addresses;
    const auto add = [&](std::uint32_t a) {
        if (a != 0 && std::find(addresses.begin(), addresses.end(), a) == addresses.end())
            addresses.push_back(a);
    };
    add(node->get_address());
    const std::wstring identifier = node->get_identifier();
    if (!identifier.empty() && identifier.size() <= 8 &&
        std::all_of(identifier.begin(), identifier.end(), [](wchar_t c) { return hex_digit_value(c) >= 0; }))
        add(parse_unsigned(identifier, 16));
    if (node->has_address_info(plant, vertex))
        add(node->get_address_info(plant, vertex).address);
    return addresses;
}

namespace details {

namespace {

std::atomic<int> programming_dialogs{0};

std::mutex wait_mutex;
trace_wait_t& wait_hook()
{
    static trace_wait_t wait = [](std::chrono::milliseconds delay) { std::this_thread::sleep_for(delay); };
    return wait;
}

} // namespace

trace_window_hooks_t& trace_window_hooks()
{
    static trace_window_hooks_t hooks;
    return hooks;
}

void open_trace_window(std::shared_ptr<doc::document_t> document)
{
    trace_window_hooks().open(std::move(document));
}

void close_trace_window()
{
    trace_window_hooks().close();
}

int trace_run_count(bool created)
{
    if (created)
        return ++programming_dialogs;
    int count = programming_dialogs.load();
    while (count > 0 && !programming_dialogs.compare_exchange_weak(count, count - 1)) {
    }
    return std::max(count - 1, 0);
}

int open_programming_dialogs()
{
    return programming_dialogs.load();
}

trace_wait_t set_trace_wait(trace_wait_t wait)
{
    std::lock_guard lock(wait_mutex);
    auto previous = std::move(wait_hook());
    wait_hook() = std::move(wait);
    return previous;
}

void save_device_trace(const doc::document_t& document, void* vertex, const std::wstring& file)
{
    trace_wait_t wait;
    {
        std::lock_guard lock(wait_mutex);
        wait = wait_hook();
    }
    if (wait)
        wait(trace_save_delay);
    // The device's own records, and those that name no device: the link's frames and the
    // run's notes carry no address, and they are what tells how the device's run went.
    auto addresses = device_trace_addresses(document, vertex);
    if (!addresses.empty())
        addresses.push_back(0);
    trace_view_model_t model;
    model.set_address_filter(std::move(addresses));
    model.save(file);
}

} // namespace details

namespace noname {

bool session_facade_t::select_node(const std::wstring& name)
{
    vertex_ = nullptr;
    const auto& plant = document_.plant_;
    plant::for_each_vertex(plant, [&](plant::vertex_handle_t vertex) {
        if (!vertex_ && plant.data(vertex).type() == plant::node_e && plant.data(vertex).get_name() == name)
            vertex_ = vertex;
    });
    if (vertex_)
        details::trace_window_hooks().show_device(document_, vertex_);
    return vertex_ != nullptr;
}

bool session_facade_t::save(const std::wstring& file)
{
    if (!vertex_)
        return false;
    details::save_device_trace(document_, vertex_, file);
    return true;
}

} // namespace noname

} // namespace net
