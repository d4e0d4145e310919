#include "programming/background_update.hpp"

#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "base/msg_box.hpp"
#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/nodes.hpp"
#include "core/pad_value.hpp"
#include "core/plant.hpp"
#include "core/signature.hpp"
#include "devtypes/programming_helper.hpp"
#include "programming/programming_emulator.hpp"
#include "programming/reply_handlers.hpp"
#include "programming/signatures.hpp"
#include "shell/main_window.hpp"
#include "shell/options.hpp"

namespace net {

namespace {

// wait_idle's pause between two readings of the pending count.
constexpr auto idle_poll_period = std::chrono::milliseconds(30);

const wchar_t* const plate_gsm_key = L"plate-gsm";

std::wstring type_key(const doc::device_type_info_t& type) { return type.get_type_key(); }

// The reply rules of a device's check; none for the kinds that are not checked.
std::optional<update_handler_background_t::reply_kind_e> reply_kind_of(const doc::device_type_info_t& type)
{
    const doc::system_kind_t kind = type.get_system_kind();
    if (kind.test(doc::kind_tarn_e))
        return update_handler_background_t::reply_kind_e::tarn_e;
    if (kind.test(doc::kind_plim_e) || kind.test(doc::kind_ip_e))
        return update_handler_background_t::reply_kind_e::plim_e;
    return std::nullopt;
}

bool checked_kind(const doc::device_type_info_t& type) { return reply_kind_of(type).has_value(); }

// "\t<label>: <name> <identifier>  - <text>" on the debug trace: devices and messages only.
void trace_failure(const wchar_t* label, const plant::vertex_data_t& data, const std::wstring& text)
{
    debug_line_t line;
    line.put(L'\t');
    line.put_string(label);
    line.put_string(L": ");
    line.put_string(data.get_name().c_str());
    line.put(L' ');
    line.put_string(data.get_identifier().c_str());
    line.put(L' ');
    line.put_string(L" - ");
    line.put_string(text.c_str());
    line.end_line();
}

} // namespace

// What the worker's commands share with the handler. The callback is dropped (under the lock)
// before the worker goes, so a check that is still running posts nothing afterwards.
struct update_handler_background_t::shared_state_t {
    std::mutex mutex;
    device_changed_t on_device_changed;
    gui_poster_t poster;
    // The handler's worker; used only by its own commands, which it outlives.
    thrd::command_list_t* worker = nullptr;
    // Times the candidate collection and the batches.
    details::stopwatch_clock_t* clock = nullptr;

    // The handler is going: no further checks are queued or run.
    bool closing()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return !on_device_changed;
    }

    // Posts the device-changed call to the GUI thread, unless the handler is going. Posted
    // under the lock: once the destructor has dropped the callback, nothing more is posted.
    void device_changed(std::uint32_t vertex_id)
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!on_device_changed)
            return;
        poster([callback = on_device_changed, vertex_id] { callback(vertex_id); });
    }
};

update_handler_background_t::update_handler_background_t(device_changed_t on_device_changed, gui_poster_t poster,
                                                         details::stopwatch_clock_t* clock)
    : state_(std::make_shared<shared_state_t>())
{
    state_->clock = clock ? clock : &details::steady_stopwatch_clock();
    // Without a callback there is nothing to report: the handler behaves as if it were going.
    state_->on_device_changed = std::move(on_device_changed);
    state_->worker = &worker_;
    state_->poster = poster ? std::move(poster) : gui_poster_t([](std::function<void()> call) {
        gui::post_to_main_window(std::move(call));
    });
}

update_handler_background_t::~update_handler_background_t()
{
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        state_->on_device_changed = nullptr;
    }
    // The queued checks are dropped; the worker's destructor joins it after the running one.
    worker_.clear();
}

void update_handler_background_t::cancel() { worker_.clear(); }

std::size_t update_handler_background_t::count_pending() const { return worker_.count_pending(); }

void update_handler_background_t::wait_idle()
{
    while (worker_.count_pending() != 0)
        std::this_thread::sleep_for(idle_poll_period);
}

doc::vertex_handle_t update_handler_background_t::intercept_edit(const plant::plant_t& plant,
                                                                 doc::vertex_handle_t vertex,
                                                                 plant::vertex_data_t* data)
{
    if (!vertex || !plant.contains(vertex))
        return nullptr;
    boost::shared_ptr<plant::vertex_data_t> held;
    if (!data) {
        held = plant.get_vertex_data(vertex);
        data = held.get();
    }
    if (!data)
        return nullptr;
    doc::device_type_info_t* type = data->get_device_type_info();
    if (!type || details::is_excluded_type(type_key(*type)) || !checked_kind(*type))
        return nullptr;
    // Taken only when its check can compare: a pad of the category that holds something else
    // would leave the device unflagged for good.
    const plant::vertex_handle_t pad = plant.find_pad(vertex, plant::generic_data_e);
    if (!pad || !dynamic_cast<const plant::pad_value_signature_t*>(plant.get_vertex_data(pad).get()))
        return nullptr;
    return pad;
}

void update_handler_background_t::collect_candidates(const plant::plant_t& plant, candidate_list_t& out)
{
    const std::wstring& test_device = opt::test_dev.value;
    plant::for_each_vertex(plant, [&](plant::vertex_handle_t vertex) {
        const plant::vertex_data_t* data = plant.get_vertex_data(vertex).get();
        doc::device_type_info_t* type = data ? data->get_device_type_info() : nullptr;
        if (!type)
            return;
        const std::wstring key = type_key(*type);
        if (auto* physical = dynamic_cast<const plant::node_physical_t*>(data)) {
            const std::wstring& identifier = physical->identifier_;
            if (identifier.empty() && key != plate_gsm_key)
                return;
            if (identifier == test_device) {
                out.push_back(plant.get_vertex_id(vertex));
                return;
            }
            if (physical->edited_)
                return;
        }
        if (!details::is_excluded_type(key))
            out.push_back(plant.get_vertex_id(vertex));
    });
}

void update_handler_background_t::on_commit(doc::document_t& document)
{
    const details::update_stopwatch_t stopwatch(*state_->clock);
    worker_.clear();
    candidate_list_t candidates;
    collect_candidates(document.plant_, candidates);
    if (candidates.empty()) {
        debug_line_t line;
        line.put_string(L"update_handler::on_commit done in ");
        line.put_uint(static_cast<std::uint32_t>(stopwatch.elapsed_seconds() * 1000.0 + 0.5), 10);
        line.end_line();
        return;
    }
    auto emulator = std::make_shared<details::programming_helper_emulator_t>(document, std::move(candidates),
                                                                             *state_->clock);
    emulator->set_collection_time(stopwatch.elapsed_seconds());
    worker_.add_function(held_command(state_, std::move(emulator), [](const std::shared_ptr<shared_state_t>& state,
                                                                       const emulator_ptr_t& held) {
        check_devices(state, held);
    }));
}

// A worker command that holds the batch's emulator until it has run (or is dropped), not until
// the worker starts its next command: the batch ends, and its emulator goes, with its last check.
std::function<void()> update_handler_background_t::held_command(
    const std::shared_ptr<shared_state_t>& state, emulator_ptr_t emulator,
    std::function<void(const std::shared_ptr<shared_state_t>&, const emulator_ptr_t&)> body)
{
    return [state, emulator = std::move(emulator), body = std::move(body)]() mutable {
        emulator_ptr_t held = std::move(emulator);
        if (!state->closing())
            body(state, held);
    };
}

void update_handler_background_t::check_devices(const std::shared_ptr<shared_state_t>& state,
                                                const emulator_ptr_t& emulator)
{
    const plant::plant_t& plant = emulator->get_plant();
    for (std::uint32_t id : emulator->candidates()) {
        if (state->closing())
            return;
        const plant::vertex_handle_t vertex = plant.find_vertex(id);
        if (!vertex)
            continue;
        const plant::vertex_data_t* data = plant.get_vertex_data(vertex).get();
        doc::device_type_info_t* type = data ? data->get_device_type_info() : nullptr;
        if (!type)
            continue;
        const std::optional<reply_kind_e> found = reply_kind_of(*type);
        if (!found)
            continue;
        const reply_kind_e reply_kind = *found;
        // Queued behind this walk: the checks run after it, one at a time, in candidate order.
        // Each holds the emulator, which goes with the last of them (or with a clear).
        state->worker->add_function(held_command(
            state, emulator, [reply_kind, id](const std::shared_ptr<shared_state_t>& held_state,
                                              const emulator_ptr_t& held) {
                check_device(held_state, *held, reply_kind, id);
            }));
    }
}

void update_handler_background_t::check_device(const std::shared_ptr<shared_state_t>& state,
                                               details::programming_helper_emulator_t& emulator, reply_kind_e kind,
                                               std::uint32_t vertex_id)
{
    details::reply_handler_plim_t plim_replies;
    details::reply_handler_tarn_t tarn_replies;
    details::reply_handler_t& replies = kind == reply_kind_e::tarn_e
                                            ? static_cast<details::reply_handler_t&>(tarn_replies)
                                            : static_cast<details::reply_handler_t&>(plim_replies);
    emulator.begin_check(&replies);

    const plant::plant_t& plant = emulator.get_plant();
    const plant::vertex_handle_t vertex = plant.find_vertex(vertex_id);
    if (!vertex)
        return;
    boost::shared_ptr<plant::vertex_data_t> data = plant.get_vertex_data(vertex);
    auto* physical = dynamic_cast<plant::node_physical_t*>(data.get());
    if (!physical)
        return;
    details::signature_t signature;
    if (!details::get_stored_signature(plant, vertex, signature))
        return;
    replies.load(signature.packets);

    bool changed = false;
    try {
        physical->program(emulator, vertex);
    } catch (const programming_warning_t& warning) {
        // The device took what came before the warning: that is compared.
        trace_failure(L"Warning", *physical, warning.message());
    } catch (const std::exception& error) {
        // Not known what programming would send: the device must be programmed again.
        trace_failure(L"Error", *physical, from_utf8(error.what()));
        changed = true;
    } catch (...) {
        trace_failure(L"Error", *physical, L"unknown error");
        changed = true;
    }
    emulator.begin_check(nullptr);  // the handler goes with this check
    if (!changed)
        changed = replies.digest() != signature.md5;
    if (changed)
        state->device_changed(vertex_id);
}

} // namespace net
