#include "programming/background_update.hpp"

#include <chrono>
#include <exception>
#include <future>
#include <typeinfo>
#include <unordered_map>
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

// What one commit hands to the worker: a whole copy of the plant (the first commit, or after a
// change the journal could not follow), the journal's entries with copies of their data, or
// both (the copy a load made and the entries since);
// and the plant's size then, which the mirror must have once the entries are made.
struct update_handler_background_t::delta_t {
    std::shared_ptr<plant::plant_t> reset;
    std::vector<plant::plant_journal_t::entry_t> entries;
    std::size_t vertices = 0;
    std::size_t edges = 0;
};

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
    // The commits' deltas not yet made in the mirror, oldest first (under the lock); set when
    // the mirror went wrong, so that the next commit copies the whole plant again.
    std::vector<delta_t> deltas;
    bool mirror_lost = false;
    // The worker's own: the plant as of the last delta it made.
    std::shared_ptr<plant::plant_t> mirror;

    // Worker: makes the waiting deltas in the mirror.
    void follow()
    {
        std::vector<delta_t> taken;
        {
            std::lock_guard<std::mutex> lock(mutex);
            taken.swap(deltas);
        }
        for (delta_t& delta : taken) {
            if (delta.reset)
                mirror = std::move(delta.reset);
            bool made = mirror != nullptr;
            for (const auto& entry : delta.entries)
                made = made && mirror->replay(entry);
            if (!made || mirror->num_vertices() != delta.vertices || mirror->num_edges() != delta.edges) {
                debug_line_t line;
                line.put_string(L"update_handler: the plant copy lost track; copied again at the next commit");
                line.end_line();
                std::lock_guard<std::mutex> lock(mutex);
                mirror_lost = true;
            }
        }
    }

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
    // The plant may outlive the handler (or be gone already): it records nothing more.
    if (journal_)
        journal_->abandoned = true;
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

bool update_handler_background_t::is_candidate(const plant::vertex_data_t* data)
{
    doc::device_type_info_t* type = data ? data->get_device_type_info() : nullptr;
    if (!type)
        return false;
    const std::wstring key = type_key(*type);
    if (auto* physical = dynamic_cast<const plant::node_physical_t*>(data)) {
        const std::wstring& identifier = physical->identifier_;
        if (identifier.empty() && key != plate_gsm_key)
            return false;
        if (identifier == opt::test_dev.value)
            return true;
        if (physical->edited_)
            return false;
    }
    return !details::is_excluded_type(key);
}

void update_handler_background_t::prepare_loaded_copy(plant::plant_t& plant)
{
    auto journal = std::make_shared<plant::plant_journal_t>();
    journal->base = std::make_shared<plant::plant_t>();
    details::programming_helper_emulator_t::copy_plant(plant, *journal->base);
    const plant::plant_t& copy = *journal->base;
    plant::for_each_vertex(copy, [&](plant::vertex_handle_t vertex) {
        if (is_candidate(copy.get_vertex_data(vertex).get()))
            journal->picked.insert(copy.get_vertex_id(vertex));
    });
    // Replaying more entries than the plant has vertices and edges costs about what a new
    // copy does.
    journal->base_limit = 1024 + plant.num_vertices() + plant.num_edges();
    // The upgrade after the load records about one entry per vertex when it hands out the
    // addresses: room for them all at once (pages that are never written are never taken), so
    // the entries are not copied over again and again as the list grows.
    journal->entries.reserve(journal->base_limit + 1);
    plant.set_journal(std::move(journal));
}

bool update_handler_background_t::take_loaded_copy(plant::plant_t& plant, delta_t& delta)
{
    const std::shared_ptr<plant::plant_journal_t>& journal = plant.shared_journal();
    if (!journal || !journal->base || journal->broken || journal->abandoned)
        return false;
    if (journal_ && journal_ != journal)
        journal_->abandoned = true;
    journal_ = journal;
    delta.reset = std::move(journal_->base);
    candidate_ids_.swap(journal_->picked);
    journal_->picked = {};
    return true;
}

void update_handler_background_t::collect_candidates(const plant::plant_t& plant, candidate_list_t& out)
{
    plant::for_each_vertex(plant, [&](plant::vertex_handle_t vertex) {
        if (is_candidate(plant.get_vertex_data(vertex).get()))
            out.push_back(plant.get_vertex_id(vertex));
    });
}

void update_handler_background_t::take_changes(doc::document_t& document)
{
    plant::plant_t& plant = document.plant_;
    delta_t delta;
    bool lost = false;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        std::swap(lost, state_->mirror_lost);
    }
    const bool whole = lost || !journal_ || plant.journal() != journal_.get() || journal_->broken;
    if (whole && !lost && take_loaded_copy(plant, delta)) {
        // The load made the copy: what changed since is in the journal, as after any commit.
        debug_line_t line;
        line.put_string(L"update_handler: the plant copy made at the load taken");
        line.end_line();
    }
    if (delta.reset == nullptr && whole) {
        // The whole plant, once: from here on the journal says what changed.
        if (journal_)
            journal_->abandoned = true;
        journal_ = std::make_shared<plant::plant_journal_t>();
        plant.set_journal(journal_);
        delta.reset = std::make_shared<plant::plant_t>();
        details::programming_helper_emulator_t::copy_plant(plant, *delta.reset);
        candidate_ids_.clear();
        plant::for_each_vertex(plant, [&](plant::vertex_handle_t vertex) {
            if (is_candidate(plant.get_vertex_data(vertex).get()))
                candidate_ids_.insert(plant.get_vertex_id(vertex));
        });
    } else {
        delta.entries.swap(journal_->entries);
        // One copy per data object, made now: the worker shares nothing with the document.
        std::unordered_map<const plant::vertex_data_t*, boost::shared_ptr<plant::vertex_data_t>> copies;
        std::unordered_set<std::uint32_t> changed;
        for (auto& entry : delta.entries) {
            if (entry.data) {
                auto& copy = copies[entry.data.get()];
                if (!copy) {
                    plant::vertex_data_t* cloned = entry.data->clone();
                    copy = cloned ? boost::shared_ptr<plant::vertex_data_t>(cloned) : entry.data;
                }
                entry.data = copy;
            }
            if (entry.kind == plant::plant_journal_t::add_vertex_e || entry.kind == plant::plant_journal_t::data_e ||
                entry.kind == plant::plant_journal_t::remove_vertex_e)
                changed.insert(entry.a);
        }
        for (std::uint32_t id : changed) {
            const plant::vertex_handle_t vertex = plant.find_vertex(id);
            if (vertex && is_candidate(plant.get_vertex_data(vertex).get()))
                candidate_ids_.insert(id);
            else
                candidate_ids_.erase(id);
        }
    }
    delta.vertices = plant.num_vertices();
    delta.edges = plant.num_edges();
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->deltas.push_back(std::move(delta));
}

void update_handler_background_t::follow(doc::document_t& document)
{
    take_changes(document);
    // The worker brings its copy up to date now, while nothing is asked of it.
    worker_.add_function([state = state_] {
        if (!state->closing())
            state->follow();
    });
}

void update_handler_background_t::on_commit(doc::document_t& document)
{
    const details::update_stopwatch_t stopwatch(*state_->clock);
    worker_.clear();
    take_changes(document);
    if (candidate_ids_.empty()) {
        debug_line_t line;
        line.put_string(L"update_handler::on_commit done in ");
        line.put_uint(static_cast<std::uint32_t>(stopwatch.elapsed_seconds() * 1000.0 + 0.5), 10);
        line.end_line();
        return;
    }
    const double collection_time = stopwatch.elapsed_seconds();
    const doc::device_type_ref_t* device_types = document.get_device_types();
    worker_.add_function([state = state_, device_types, collection_time] {
        if (state->closing())
            return;
        state->follow();
        candidate_list_t candidates;
        collect_candidates(*state->mirror, candidates);
        if (candidates.empty())
            return;
        // The batch reads the mirror itself: no later delta is made in it before the batch's
        // checks have run or been dropped, and each check runs its device on a clone of the node.
        auto emulator = std::make_shared<details::programming_helper_emulator_t>(state->mirror, device_types,
                                                                                 std::move(candidates), *state->clock);
        emulator->set_collection_time(collection_time);
        check_devices(state, emulator);
    });
}

bool update_handler_background_t::mirror_matches(const plant::plant_t& plant)
{
    wait_idle();
    std::promise<bool> answer;
    worker_.add_function([&answer, &plant, state = state_] {
        state->follow();
        const plant::plant_t* mirror = state->mirror.get();
        if (!mirror || mirror->num_vertices() != plant.num_vertices() || mirror->num_edges() != plant.num_edges()) {
            answer.set_value(false);
            return;
        }
        auto a = boost::vertices(plant.graph()).first;
        auto b = boost::vertices(mirror->graph()).first;
        for (std::size_t n = 0; n < plant.num_vertices(); ++n, ++a, ++b) {
            const auto& x = plant.data(*a);
            const auto& y = mirror->data(*b);
            if (plant.get_vertex_id(*a) != mirror->get_vertex_id(*b) || typeid(x) != typeid(y) || &x == &y ||
                x.get_name() != y.get_name() || x.get_identifier() != y.get_identifier() ||
                x.get_icon(&plant, *a) != y.get_icon(mirror, *b)) {
                answer.set_value(false);
                return;
            }
            auto [i, iend] = plant.incident_edges(*a);
            auto [j, jend] = mirror->incident_edges(*b);
            for (; i != iend && j != jend; ++i, ++j)
                if (plant.get_vertex_id(plant.far_end(*i)) != mirror->get_vertex_id(mirror->far_end(*j)) ||
                    plant.graph()[*i].color != mirror->graph()[*j].color ||
                    plant.graph()[*i].extra != mirror->graph()[*j].extra) {
                    answer.set_value(false);
                    return;
                }
            if (i != iend || j != jend) {
                answer.set_value(false);
                return;
            }
        }
        answer.set_value(true);
    });
    return answer.get_future().get();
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
    if (!dynamic_cast<const plant::node_physical_t*>(plant.get_vertex_data(vertex).get()))
        return;
    details::signature_t signature;
    if (!details::get_stored_signature(plant, vertex, signature))
        return;
    replies.load(signature.packets);
    const details::programming_helper_emulator_t::device_scope_t device(emulator, vertex);
    auto* physical = dynamic_cast<plant::node_physical_t*>(device.data());
    if (!physical)
        return;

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
