#pragma once
// The background update handler: makes a document's edited flags exact for the devices that
// carry a stored programming signature.
//
// The update strategies ask the handler before they flag a device (intercept_edit); it
// takes every signed device that is not of an excluded type on itself. After each
// transaction that ends with notification (on_commit, GUI thread) it lets its own worker thread
// re-run each candidate device's program operation against a copy of the plant: the emulator
// plays the device's recorded exchanges back and digests what would be sent.
//
// The copy costs the GUI thread what the commit changed, not the plant's size: the worker keeps
// a mirror of the plant, made once from the whole plant, then brought up to date from the
// plant's edit journal (plant_journal_t), which the GUI thread hands over at each commit with
// copies of the changed data objects. After a load the whole copy is made on the load's worker
// thread before the document is handed over (prepare_loaded_copy: the plant is not shared yet),
// and the first commit takes it with the journal's entries since; without one (a new
// document, a journal that broke or gave up) the first commit copies the whole plant. The
// worker collects the candidates from the mirror, and the batch's emulator reads the mirror
// itself, not a copy of it: the worker makes a later commit's deltas only after the batch's
// checks have run or been dropped (a check the walk queues just after a later commit's clear
// reads the mirror as that commit left it, which its own batch checks too), and each check runs
// its device's program operation on a clone of the device's node, so the mirror stays what
// the document was. The GUI thread keeps only the set of candidate ids, updated from the
// journal, to know whether a batch is needed. A device whose digest differs from its signature
// is reported through the device-changed callback, on the GUI thread (the main window's
// queue), which flags it. Nothing is sent to any device; the real document and its plant are
// never touched off the GUI thread.
//
// A later commit drops the checks of an earlier one that have not started. wait_idle waits
// for the worker (saving and a run that skips programmed devices); cancel drops its queue.
//
//     document.set_update_handler(std::make_shared<net::update_handler_background_t>(
//         [view](std::uint32_t id) { view->redecorate_vertex(id); }));
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "core/document.hpp"
#include "gui/command_list.hpp"

namespace plant {
class plant_t;
class vertex_data_t;
struct plant_journal_t;
} // namespace plant

namespace net {

namespace details {
class programming_helper_emulator_t;
class stopwatch_clock_t;
} // namespace details

class update_handler_background_t : public doc::update_handler_t {
public:
    // Called on the GUI thread with the id of a device whose programming would change.
    using device_changed_t = std::function<void(std::uint32_t vertex_id)>;
    // Hands a call to the GUI thread; gui::post_to_main_window unless a test gives another.
    using gui_poster_t = std::function<void(std::function<void()> call)>;
    // The reply rules a device's check plays back with.
    enum class reply_kind_e { plim_e, tarn_e };
    // The candidate list: vertex ids, in the plant's vertex order.
    using candidate_list_t = std::vector<std::uint32_t>;

    // The clock times the candidate collection and the batches (the steady clock unless a test
    // gives its own; it must outlive the handler and its last batch).
    explicit update_handler_background_t(device_changed_t on_device_changed, gui_poster_t poster = {},
                                         details::stopwatch_clock_t* clock = nullptr);
    // Drops the callback first, then the queued checks, and joins the worker after the check
    // that is running.
    ~update_handler_background_t() override;

    // Drops the queued checks; one that is running goes on to its end. Any thread.
    void cancel() override;
    // GUI thread: drops the checks of earlier commits that have not started, collects the
    // candidates and, when there are any, queues one walk over them with a fresh emulator.
    void on_commit(doc::document_t& document) override;
    // GUI thread: takes what changed since the last commit into the worker's copy, as a commit
    // does, but queues no checks (an opened plant's upgrade, before the first step).
    void follow(doc::document_t& document) override;
    // Returns when no check is queued or running (polling every 30 ms). Any thread.
    void wait_idle() override;
    // The device's signature pad when the handler takes the device on itself: a typed node,
    // not of an excluded type, of the Tarn, Plim or IP family (the kinds it checks), whose own
    // pad of the signature category holds a signature. Null otherwise: the strategy flags it.
    doc::vertex_handle_t intercept_edit(const plant::plant_t& plant, doc::vertex_handle_t vertex,
                                        plant::vertex_data_t* data) override;

    // Appends the ids of the devices to check: typed nodes not of an excluded type; a
    // physical one needs an identifier ("plate-gsm" excepted) and a clear edited flag, except
    // the device named by the "test-dev" option, which is always a candidate.
    static void collect_candidates(const plant::plant_t& plant, candidate_list_t& out);
    // The data's device is a candidate (collect_candidates' rule).
    static bool is_candidate(const plant::vertex_data_t* data);
    // On a plant no other thread uses yet (a load's worker, before the document is handed
    // over): makes the whole copy and the candidate list a first commit would make, and
    // journals the plant's edits from here on, so that the first commit of any handler takes
    // both with the journal's entries instead of copying the plant.
    static void prepare_loaded_copy(plant::plant_t& plant);
    // Tests: waits for the worker, then true when its mirror equals the plant (vertices in
    // order with their ids and data classes, every incident list in order with colours and
    // extras). False before the first commit.
    bool mirror_matches(const plant::plant_t& plant);
    // The number of candidates the GUI thread counts (tests).
    std::size_t candidate_count() const { return candidate_ids_.size(); }

    // The worker's queued and running commands (tests, the benchmark).
    std::size_t count_pending() const;

private:
    struct shared_state_t;
    struct delta_t;
    // GUI thread: takes the copy the load made, when the plant's journal still holds it.
    bool take_loaded_copy(plant::plant_t& plant, delta_t& delta);
    // GUI thread: hands the worker what changed since the last commit (or the whole plant,
    // the first time) and brings the candidate ids up to date.
    void take_changes(doc::document_t& document);
    using emulator_ptr_t = std::shared_ptr<details::programming_helper_emulator_t>;

    // Worker commands: the walk over a batch's candidates, which queues one check per device
    // of the Tarn, Plim or IP family, and the check of one device.
    static void check_devices(const std::shared_ptr<shared_state_t>& state, const emulator_ptr_t& emulator);
    static void check_device(const std::shared_ptr<shared_state_t>& state,
                             details::programming_helper_emulator_t& emulator, reply_kind_e kind,
                             std::uint32_t vertex_id);
    static std::function<void()> held_command(
        const std::shared_ptr<shared_state_t>& state, emulator_ptr_t emulator,
        std::function<void(const std::shared_ptr<shared_state_t>&, const emulator_ptr_t&)> body);

    // What the worker commands share with the handler; the callback is dropped first when the
    // handler goes.
    std::shared_ptr<shared_state_t> state_;
    // GUI thread: the journal the plant records into, and the ids of the candidates.
    std::shared_ptr<plant::plant_journal_t> journal_;
    std::unordered_set<std::uint32_t> candidate_ids_;
    thrd::command_list_t worker_;
};

} // namespace net
