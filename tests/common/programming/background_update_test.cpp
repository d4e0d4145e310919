// The background update handler: which devices an edit flags at once and which only after a
// check of what programming would send them, the checks' failures, superseded batches, waiting,
// destruction, and undo of an edit together with the flag its check set.
#include "programming/background_update.hpp"

#include <random>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <algorithm>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <unordered_set>
#include <vector>

#include "base/text.hpp"
#include "common/core/doc_fixture.hpp"
#include "common/core/plant_compare.hpp"
#include "common/shell/main_window_fixture.hpp"
#include "core/pad_value.hpp"
#include "devtypes/programming_helper.hpp"
#include "programming/programming_emulator.hpp"
#include "programming/signatures.hpp"
#include "shell/md5.hpp"
#include "shell/main_window.hpp"
#include "shell/options.hpp"

namespace {

using test::test_type_t;
using bytes_t = std::vector<std::uint8_t>;
using vertex_t = plant::vertex_handle_t;

// The device's own pad of the signature category.
enum class bg_pad_e { none_e, signature_e, foreign_e };

// What the check of a device does besides sending.
enum class bg_fail_e { none_e, warning_e, error_e, foreign_e };

// The names of the devices whose program operation ran, and a gate that holds a program
// operation until the test opens it (any thread).
struct bg_journal_t {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::wstring> programmed;
    std::wstring hold;  // the device whose operation waits for `open`
    bool held = false;
    bool opened = false;

    void note(const std::wstring& name)
    {
        std::unique_lock<std::mutex> lock(mutex);
        programmed.push_back(name);
        if (name == hold) {
            held = true;
            changed.notify_all();
            changed.wait(lock, [this] { return opened; });
        }
    }
    void set_hold(const std::wstring& name)
    {
        std::lock_guard<std::mutex> lock(mutex);
        hold = name;
    }
    void wait_held()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return held; });
    }
    void open()
    {
        std::lock_guard<std::mutex> lock(mutex);
        opened = true;
        changed.notify_all();
    }
    std::vector<std::wstring> copy()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return programmed;
    }
};

// A device whose programming sends 10 <setting>, takes the device's answer and sends 11 and
// the answer: what it is sent depends on its setting and on what the device answered, not on
// its name. A warning stops it after the first packet; an error comes after the last one.
class bg_device_t : public plant::node_physical_t {
public:
    bg_device_t(std::wstring name, doc::device_type_info_t* type, std::wstring identifier, bg_journal_t* journal)
        : node_physical_t(std::move(name), type, std::move(identifier)), journal_(journal)
    {
    }
    vertex_data_t* clone() const override { return new bg_device_t(*this); }
    bool program(net::programming_helper_t& helper, plant::vertex_handle_t) override
    {
        journal_->note(name_);
        helper.make_packet_out(0).append_bytes(bytes_t{0x10, setting_}.data(), 2);
        net::packet_t answer;
        const bool answered = helper.wait_reply(answer, 3000);
        if (fail_ == bg_fail_e::warning_e)
            throw net::programming_warning_t(L"check the keypad");
        bytes_t next{0x11};
        if (answered)
            next.insert(next.end(), answer.data(), answer.data() + answer.size());
        auto out = helper.make_packet_out(0);
        out.append_bytes(next.data(), static_cast<std::uint32_t>(next.size()));
        out.flush();
        // A value of the run kept in the node, as devices keep what they read back: each run
        // starts from the node as the document has it.
        if (counts_runs_) {
            const bytes_t run{0x12, runs_++};
            helper.make_packet_out(0).append_bytes(run.data(), 2);
        }
        // A failure after the whole traffic: only the failure itself can flag the device.
        if (fail_ == bg_fail_e::error_e)
            throw std::runtime_error("Value mismatch");
        if (fail_ == bg_fail_e::foreign_e)
            throw 42;
        return true;
    }

    std::uint8_t setting_ = 5;
    bg_fail_e fail_ = bg_fail_e::none_e;
    bool counts_runs_ = false;
    std::uint8_t runs_ = 0;
    bg_journal_t* journal_;
};

// The digest of the bytes.
net::details::md5_sum_t bg_digest(const bytes_t& bytes)
{
    net::details::md5_sum_t sum;
    md5_buffer(bytes.data(), bytes.size(), sum.value);
    return sum;
}

// The debug trace written while it lives.
class bg_trace_t {
public:
    bg_trace_t()
        : path_(std::filesystem::temp_directory_path() / ("bg_update_" + std::to_string(::getpid()) + ".txt")),
          was_enabled_(is_trace_enabled())
    {
        std::filesystem::remove(path_);
        set_debug_file(path_.string());
        set_trace_enabled(true);
    }
    ~bg_trace_t()
    {
        set_trace_enabled(was_enabled_);
        set_debug_file("");
        std::filesystem::remove(path_);
    }
    std::string text() const
    {
        std::ifstream in(path_);
        std::stringstream out;
        out << in.rdbuf();
        return out.str();
    }

private:
    std::filesystem::path path_;
    bool was_enabled_;
};

// A document with the background handler; the device-changed calls wait in a queue that the
// test runs as the GUI thread would, flagging as the devices view does.
struct bg_fixture_t {
    test_type_t plim_type{L"bg-plim", 1u << doc::kind_plim_e};
    test_type_t tarn_type{L"bg-tarn", 1u << doc::kind_tarn_e};
    test_type_t ip_type{L"bg-ip", 1u << doc::kind_ip_e};
    test_type_t other_type{L"bg-other", 1u << doc::kind_independent_e};
    test_type_t vosk_type{L"vosk", 1u << doc::kind_plim_e};
    test_type_t gsm_type{L"plate-gsm", 1u << doc::kind_plim_e};
    bg_journal_t journal;
    test::test_document_t document;
    std::mutex posted_mutex;
    std::vector<std::function<void()>> posted;
    std::vector<std::uint32_t> changed_ids;
    std::shared_ptr<net::update_handler_background_t> handler;

    explicit bg_fixture_t(net::details::stopwatch_clock_t* clock = nullptr) { renew_handler(clock); }

    // A new handler in place of the one installed: its first commit copies the whole plant.
    void renew_handler(net::details::stopwatch_clock_t* clock = nullptr)
    {
        handler = std::make_shared<net::update_handler_background_t>(
            [this](std::uint32_t id) {
                changed_ids.push_back(id);
                const vertex_t vertex = document.plant_.find_vertex(id);
                if (vertex)
                    document.set_edited_in_last_step(vertex, &document.plant_.data(vertex), true);
            },
            [this](std::function<void()> call) {
                std::lock_guard<std::mutex> lock(posted_mutex);
                posted.push_back(std::move(call));
            },
            clock);
        document.set_update_handler(handler);
    }

    // A device in the plant (not through commands), unflagged, with its own pad of the signature
    // category: a signature of what its programming sends when the device answers 77 to
    // 10 <setting>, a pad of another class, or none.
    vertex_t add(const std::wstring& name, test_type_t& type, const std::wstring& identifier,
                 bg_pad_e pad = bg_pad_e::signature_e, bg_fail_e fail = bg_fail_e::none_e, bool counts_runs = false)
    {
        auto data = boost::make_shared<bg_device_t>(name, &type, identifier, &journal);
        data->fail_ = fail;
        data->counts_runs_ = counts_runs;
        data->edited_ = false;
        const vertex_t vertex = document.plant_.add_vertex(data);
        boost::shared_ptr<plant::vertex_data_t> pad_data;
        if (pad == bg_pad_e::signature_e) {
            const std::uint8_t reply = 0x77;
            net::details::signature_t signature;
            bytes_t sent{0x10, data->setting_};
            if (fail != bg_fail_e::warning_e)
                sent.insert(sent.end(), {0x11, reply});
            if (counts_runs && fail != bg_fail_e::warning_e)
                sent.insert(sent.end(), {0x12, 0});
            signature.md5 = bg_digest(sent);
            signature.packets = {format_hex_exchange(data->setting_, reply)};
            pad_data = boost::make_shared<plant::pad_value_signature_t>(signature);
        } else if (pad == bg_pad_e::foreign_e) {
            pad_data = boost::make_shared<plant::pad_t>(plant::generic_data_e, 1);
        }
        if (pad_data)
            document.plant_.add_edge(vertex, document.plant_.add_vertex(pad_data), 0, plant::own_pad_color_e);
        return vertex;
    }
    static std::wstring format_hex_exchange(std::uint8_t setting, std::uint8_t reply)
    {
        wchar_t text[16];
        std::swprintf(text, 16, L"10%02X-%02X", setting, reply);
        return text;
    }
    bg_device_t& device(vertex_t vertex) { return dynamic_cast<bg_device_t&>(document.plant_.data(vertex)); }
    bool edited(vertex_t vertex) { return device(vertex).edited_; }

    // An edit of the device through the document, as a property page applies it; not ended.
    void edit(vertex_t vertex, std::optional<std::uint8_t> setting, const std::wstring& name = std::wstring())
    {
        boost::shared_ptr<bg_device_t> copy(static_cast<bg_device_t*>(device(vertex).clone()));
        if (setting)
            copy->setting_ = *setting;
        if (!name.empty())
            copy->name_ = name;
        document.update_vertex(vertex, copy);
    }
    void commit() { document.end_transaction(document, true, true); }
    // Waits for the checks, then runs the posted calls on this (the GUI) thread.
    void settle()
    {
        document.get_update_handler().wait_idle();
        std::vector<std::function<void()>> calls;
        {
            std::lock_guard<std::mutex> lock(posted_mutex);
            calls.swap(posted);
        }
        for (auto& call : calls)
            call();
    }
    std::size_t programs_of(const std::wstring& name)
    {
        const auto all = journal.copy();
        return static_cast<std::size_t>(std::count(all.begin(), all.end(), name));
    }
};

// ---- which devices a change flags, and when ---------------------------------------------------

enum class bg_edit_e { setting_e, name_e };

struct bg_case_t {
    const char* name;
    test_type_t bg_fixture_t::*type;
    const wchar_t* identifier;
    bg_pad_e pad;
    bool flagged_before;
    bg_fail_e fail;
    bg_edit_e edit;
    const wchar_t* test_dev;
    bool flagged_at_edit;  // by the strategy, at once
    bool flagged_after;    // after wait_idle and the posted calls
    std::size_t checks;    // program operations run
    const char* trace;     // a line the check writes ("" for none)
};

class background_update_case : public ::testing::TestWithParam<bg_case_t> {};

TEST_P(background_update_case, flags_exactly_the_devices_whose_programming_changes)
{
    const bg_case_t& c = GetParam();
    bg_fixture_t fx;
    bg_trace_t trace;
    const std::wstring previous_test_dev = opt::test_dev.value;
    opt::test_dev.value = c.test_dev;
    const vertex_t device = fx.add(L"Dev", fx.*(c.type), c.identifier, c.pad, c.fail);
    fx.device(device).edited_ = c.flagged_before;

    fx.edit(device, c.edit == bg_edit_e::setting_e ? std::optional<std::uint8_t>(9) : std::nullopt,
            c.edit == bg_edit_e::name_e ? L"Dev renamed" : L"");
    EXPECT_EQ(fx.edited(device), c.flagged_at_edit);
    fx.commit();
    fx.settle();
    opt::test_dev.value = previous_test_dev;

    EXPECT_EQ(fx.edited(device), c.flagged_after);
    EXPECT_EQ(fx.journal.copy().size(), c.checks);
    const std::string text = trace.text();
    if (*c.trace) {
        EXPECT_NE(text.find(c.trace), std::string::npos) << text;
    } else {
        EXPECT_EQ(text.find("\tWarning: "), std::string::npos) << text;
        EXPECT_EQ(text.find("\tError: "), std::string::npos) << text;
    }
    // The flag joined the edit's step: one undo takes both.
    EXPECT_EQ(fx.document.get_undo_list().size(), 1u);
}

using F = bg_fixture_t;
constexpr auto S = bg_pad_e::signature_e;
constexpr auto ok = bg_fail_e::none_e;
constexpr auto setting = bg_edit_e::setting_e;
constexpr auto rename = bg_edit_e::name_e;
const bg_case_t bg_cases[] = {
    // name, type, identifier, pad, flagged before, failure, edit, "test-dev",
    // flagged at the edit, flagged after the checks, checks run, trace line
    {"plim_setting_changed", &F::plim_type, L"1A", S, false, ok, setting, L"", false, true, 1, ""},
    {"plim_name_changed", &F::plim_type, L"1A", S, false, ok, rename, L"", false, false, 1, ""},
    {"tarn_setting_changed", &F::tarn_type, L"1A", S, false, ok, setting, L"", false, true, 1, ""},
    {"tarn_name_changed", &F::tarn_type, L"1A", S, false, ok, rename, L"", false, false, 1, ""},
    {"ip_name_changed", &F::ip_type, L"1A", S, false, ok, rename, L"", false, false, 1, ""},
    {"excluded_type_flagged_at_once", &F::vosk_type, L"1A", S, false, ok, rename, L"", true, true, 0, ""},
    {"no_signature_pad_flagged_at_once", &F::plim_type, L"1A", bg_pad_e::none_e, false, ok, rename, L"", true, true,
     0, ""},
    // Devices the checks would never look at stay with the strategies.
    {"foreign_pad_flagged_at_once", &F::plim_type, L"1A", bg_pad_e::foreign_e, false, ok, rename, L"", true, true, 0,
     ""},
    {"other_kind_flagged_at_once", &F::other_type, L"1A", S, false, ok, rename, L"", true, true, 0, ""},
    {"already_flagged_not_checked", &F::plim_type, L"1A", S, true, ok, rename, L"", true, true, 0, ""},
    {"already_flagged_test_dev_checked", &F::plim_type, L"1A", S, true, ok, rename, L"1A", true, true, 1, ""},
    {"empty_identifier_no_candidate", &F::plim_type, L"", S, false, ok, setting, L"", false, false, 0, ""},
    {"empty_identifier_plate_gsm_checked", &F::gsm_type, L"", S, false, ok, setting, L"", false, true, 1, ""},
    {"warning_same_traffic", &F::plim_type, L"1A", S, false, bg_fail_e::warning_e, rename, L"", false, false, 1,
     "\tWarning: Dev renamed 1A  - check the keypad\n"},
    {"warning_other_traffic", &F::plim_type, L"1A", S, false, bg_fail_e::warning_e, setting, L"", false, true, 1,
     "\tWarning: Dev 1A  - check the keypad\n"},
    {"error_flags", &F::plim_type, L"1A", S, false, bg_fail_e::error_e, rename, L"", false, true, 1,
     "\tError: Dev renamed 1A  - Value mismatch\n"},
    {"foreign_exception_flags", &F::plim_type, L"1A", S, false, bg_fail_e::foreign_e, rename, L"", false, true, 1,
     "\tError: Dev renamed 1A  - unknown error\n"},
};

INSTANTIATE_TEST_SUITE_P(table, background_update_case, ::testing::ValuesIn(bg_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the plant copy follows the plant ---------------------------------------------------------

// Random edits through the document's commands (settings and names, new and deleted devices,
// moves between pads, identifiers, edited flags, undo and redo, several in one transaction):
// after every commit the worker's copy equals the plant (vertex and incident-edge order, ids,
// data classes and contents, no shared data object), and the GUI thread counts the candidates
// a whole scan finds. With the whole copy made at the first commit, and made before the first
// edits as a load's worker makes it.
TEST(background_update, the_plant_copy_follows_random_edits)
{
    for (const bool at_load : {false, true})
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(at_load ? "copy made at the load" : "copy made at the first commit");
        bg_fixture_t fx;
        std::mt19937 random(seed);
        std::vector<vertex_t> devices;
        test_type_t* types[] = {&fx.plim_type, &fx.tarn_type, &fx.other_type};
        for (int n = 0; n < 8; ++n)
            devices.push_back(fx.add(L"D" + std::to_wstring(n), *types[n % 3], n % 4 ? L"A" + std::to_wstring(n) : L""));
        const vertex_t hub = devices[0];
        const vertex_t hub_pad = fx.document.plant_.add_vertex(boost::make_shared<plant::pad_t>(plant::plimplates_e, 64));
        fx.document.plant_.add_edge(hub, hub_pad, 0, plant::own_pad_color_e);
        if (at_load)
            net::update_handler_background_t::prepare_loaded_copy(fx.document.plant_);
        plant::plant_journal_t* const loaded_journal = fx.document.plant_.journal();
        int made = 0;
        auto pick = [&] { return devices[random() % devices.size()]; };
        auto one_edit = [&] {
            plant::plant_t& plant = fx.document.plant_;
            const vertex_t device = pick();
            switch (random() % 7) {
            case 0:
                fx.edit(device, std::uint8_t(random() % 4), random() % 2 ? L"N" + std::to_wstring(++made) : L"");
                break;
            case 1: {  // a new device with a pad of its own
                auto data = boost::make_shared<bg_device_t>(L"New" + std::to_wstring(++made), &fx.plim_type, L"B1",
                                                            &fx.journal);
                const vertex_t fresh = fx.document.add_vertex(data);
                const vertex_t pad = fx.document.add_vertex(boost::make_shared<plant::pad_t>(plant::plimaccessories_e, 4));
                fx.document.add_edge(fresh, pad, 0, plant::own_pad_color_e);
                devices.push_back(fresh);
                break;
            }
            case 2:  // a deletion
                if (device != hub && devices.size() > 3) {
                    fx.document.delete_node(device, true);
                    devices.erase(std::find(devices.begin(), devices.end(), device));
                }
                break;
            case 3: {  // on the hub's pad, or off it
                plant::edge_handle_t edge;
                if (device == hub)
                    break;
                if (plant::find_edge(plant, hub_pad, device, edge))
                    fx.document.remove_edge(edge);
                else
                    fx.document.add_edge(hub_pad, device, int(random() % 3), plant::attach_color_e);
                break;
            }
            case 4: {
                auto* physical = dynamic_cast<plant::node_physical_t*>(&plant.data(device));
                fx.document.set_edited(device, physical, !physical->edited_);
                break;
            }
            case 5:
                fx.document.update_identifier(
                    device, [](plant::node_physical_t& node, std::wstring text) { return node.set_identifier(text); },
                    random() % 3 ? L"C" + std::to_wstring(++made) : L"");
                break;
            default:
                break;
            }
        };
        for (int step = 0; step < 80; ++step) {
            // Undo and redo tell the handler nothing: what they changed goes with the next commit.
            const unsigned kind = random() % 6;
            if (kind == 0 && fx.document.can_undo())
                fx.document.undo(fx.document);
            else if (kind == 1 && fx.document.can_redo())
                fx.document.redo(fx.document);
            // Undo and redo may bring devices back or take them away.
            devices.clear();
            plant::for_each_vertex(fx.document.plant_, [&](vertex_t v) {
                if (dynamic_cast<bg_device_t*>(&fx.document.plant_.data(v)))
                    devices.push_back(v);
            });
            if (std::find(devices.begin(), devices.end(), hub) == devices.end())
                break;
            for (int n = 1 + int(random() % 3); n > 0; --n)
                one_edit();
            if (!fx.document.has_open_transaction())
                continue;  // nothing to commit: the handler hears nothing
            fx.commit();
            if (at_load) {
                // The copy made at the load was taken, not made again.
                ASSERT_EQ(fx.document.plant_.journal(), loaded_journal) << "seed " << seed << " step " << step;
                ASSERT_EQ(loaded_journal->base, nullptr);
            }
            net::update_handler_background_t::candidate_list_t whole;
            net::update_handler_background_t::collect_candidates(fx.document.plant_, whole);
            ASSERT_EQ(fx.handler->candidate_count(), whole.size()) << "seed " << seed << " step " << step;
            ASSERT_TRUE(fx.handler->mirror_matches(fx.document.plant_)) << "seed " << seed << " step " << step;
            if (step % 10 == 0)
                fx.settle();
        }
        fx.settle();
    }
}

// The batches of a handler that follows the plant from commit to commit flag exactly what the
// batch of a new handler, which copies the whole plant at its first commit, flags after the same
// edits: settings changed and put back, renames, flags cleared so that the device is checked
// again, several in one commit. Two devices keep a value of each run in their node: every run
// must start from the node as the document has it.
TEST(background_update, a_followed_copy_flags_what_a_fresh_whole_copy_flags)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        bg_fixture_t kept;
        bg_fixture_t fresh;
        std::vector<vertex_t> kept_devices;
        std::vector<vertex_t> fresh_devices;
        for (bg_fixture_t* fx : {&kept, &fresh}) {
            auto& devices = fx == &kept ? kept_devices : fresh_devices;
            test_type_t* types[] = {&fx->plim_type, &fx->tarn_type, &fx->ip_type};
            for (int n = 0; n < 9; ++n)
                devices.push_back(fx->add(L"D" + std::to_wstring(n), *types[n % 3], L"A" + std::to_wstring(n),
                                          bg_pad_e::signature_e, n == 4 ? bg_fail_e::warning_e : bg_fail_e::none_e,
                                          n % 4 == 1));
        }
        std::mt19937 random(seed);
        for (int step = 0; step < 20; ++step) {
            struct edit_t {
                std::size_t device;
                unsigned kind;
                std::uint8_t setting;
            };
            std::vector<edit_t> edits;
            for (int n = 1 + int(random() % 3); n > 0; --n)
                edits.push_back({random() % kept_devices.size(), unsigned(random() % 3), std::uint8_t(4 + random() % 3)});
            for (bg_fixture_t* fx : {&kept, &fresh}) {
                const auto& devices = fx == &kept ? kept_devices : fresh_devices;
                for (const edit_t& edit : edits) {
                    const vertex_t device = devices[edit.device];
                    if (edit.kind == 0)
                        fx->edit(device, edit.setting);
                    else if (edit.kind == 1)
                        fx->edit(device, std::nullopt, L"N" + std::to_wstring(step));
                    else
                        fx->document.set_edited(device, &fx->device(device), false);
                }
                if (!fx->document.has_open_transaction())
                    continue; // nothing changed: the handler hears nothing
                if (fx == &fresh)
                    fresh.renew_handler();
                fx->commit();
                // The checks left the copy as the document was at the commit.
                if (fx == &kept) {
                    EXPECT_TRUE(kept.handler->mirror_matches(kept.document.plant_)) << "step " << step;
                }
                fx->settle();
            }
            for (std::size_t n = 0; n < kept_devices.size(); ++n)
                ASSERT_EQ(kept.edited(kept_devices[n]), fresh.edited(fresh_devices[n]))
                    << "device " << n << " step " << step;
            ASSERT_EQ(kept.journal.copy(), fresh.journal.copy()) << "step " << step;
        }
        // Devices were checked again in later batches.
        EXPECT_GT(kept.journal.copy().size(), 2 * kept_devices.size());
    }
}

// The copy a load made is taken by the first commit only while the journal can bring it up to
// date: past its limit of entries the journal gives up and drops the copy at once, and a change
// it cannot follow breaks it; the first commit then copies the whole plant again. In every case
// the copy equals the plant, and the candidates and checks are those of the plant.
TEST(background_update, the_first_commit_takes_the_load_copy_only_while_the_journal_follows)
{
    enum class after_e { edits_e, too_many_e, broken_e };
    for (const after_e after : {after_e::edits_e, after_e::too_many_e, after_e::broken_e}) {
        SCOPED_TRACE(int(after));
        bg_fixture_t fx;
        plant::plant_t& plant = fx.document.plant_;
        const std::uint32_t a_id = plant.get_vertex_id(fx.add(L"A", fx.plim_type, L"A1"));
        const std::uint32_t b_id = plant.get_vertex_id(fx.add(L"B", fx.tarn_type, L"B1"));
        fx.add(L"C", fx.other_type, L"");
        fx.add(L"E", fx.plim_type, L"");
        net::update_handler_background_t::candidate_list_t whole;
        net::update_handler_background_t::collect_candidates(plant, whole);
        net::update_handler_background_t::prepare_loaded_copy(plant);
        plant::plant_journal_t* const loaded = plant.journal();
        ASSERT_NE(loaded, nullptr);
        ASSERT_NE(loaded->base, nullptr);
        // The copy holds data objects of its own.
        EXPECT_NE(&loaded->base->data(loaded->base->find_vertex(a_id)), &plant.data(plant.find_vertex(a_id)));
        EXPECT_EQ(loaded->picked, std::unordered_set<std::uint32_t>(whole.begin(), whole.end()));
        if (after == after_e::too_many_e) {
            // More edits than the plant has vertices and edges, plus the margin.
            for (std::size_t n = 0; n <= loaded->base_limit; ++n)
                plant.note_data_changed(plant.find_vertex(b_id));
            EXPECT_TRUE(loaded->abandoned);
            EXPECT_EQ(loaded->base, nullptr);
            EXPECT_TRUE(loaded->entries.empty());
        } else if (after == after_e::broken_e) {
            plant::plant_t same;
            same.assign(plant);
            plant.assign(same);
            EXPECT_EQ(loaded->base, nullptr);
        }
        // The first edit: a rename and a new device, committed together.
        fx.edit(plant.find_vertex(a_id), std::nullopt, L"A renamed");
        auto fresh = boost::make_shared<bg_device_t>(L"D", &fx.plim_type, L"D1", &fx.journal);
        fresh->edited_ = false;
        fx.document.add_vertex(fresh);
        fx.commit();
        EXPECT_EQ(plant.journal() == loaded, after == after_e::edits_e);
        EXPECT_TRUE(fx.handler->mirror_matches(plant));
        whole.clear();
        net::update_handler_background_t::collect_candidates(plant, whole);
        EXPECT_EQ(fx.handler->candidate_count(), whole.size());
        fx.settle();
        // A renamed device sends what it sent: its check flags nothing.
        EXPECT_FALSE(fx.edited(plant.find_vertex(a_id)));
        EXPECT_EQ(fx.programs_of(L"A renamed"), 1u);
        EXPECT_EQ(fx.programs_of(L"B"), 1u);
    }
}

// What an open changes before its views are made (the upgrade) is taken in when the views are
// made, checking nothing. It stays in the first step for undo, but that step hands the worker only
// its own edits, and its checks see the plant with both.
TEST(background_update, an_open_s_changes_are_followed_before_the_first_step_without_checks)
{
    bg_fixture_t fx;
    plant::plant_t& plant = fx.document.plant_;
    const vertex_t a = fx.add(L"A", fx.plim_type, L"A1");
    const vertex_t b = fx.add(L"B", fx.tarn_type, L"B1");
    net::update_handler_background_t::prepare_loaded_copy(plant);
    plant::plant_journal_t* const loaded = plant.journal();
    ASSERT_NE(loaded, nullptr);
    const std::uint8_t setting = fx.device(b).setting_;
    // The upgrade: B's programming would send something else now.
    fx.edit(b, std::uint8_t(setting + 1));
    ASSERT_FALSE(loaded->entries.empty());
    fx.handler->follow(fx.document);
    EXPECT_TRUE(loaded->entries.empty());
    EXPECT_EQ(loaded->base, nullptr);
    EXPECT_TRUE(fx.handler->mirror_matches(plant));
    fx.settle();
    EXPECT_TRUE(fx.journal.copy().empty());
    EXPECT_FALSE(fx.edited(b));
    // The first step: A renamed, committed with the upgrade.
    fx.edit(a, std::nullopt, L"A renamed");
    fx.commit();
    EXPECT_EQ(plant.journal(), loaded);
    EXPECT_TRUE(fx.handler->mirror_matches(plant));
    fx.settle();
    EXPECT_TRUE(fx.edited(b));
    EXPECT_FALSE(fx.edited(a));
    EXPECT_EQ(fx.programs_of(L"A renamed"), 1u);
    // Undone, the step takes the upgrade with it.
    fx.document.undo(fx.document);
    EXPECT_EQ(fx.device(b).setting_, setting);
}

class background_update_window : public shell_test::main_window_fixture {};

// A plant handed to the main window as its document commands hand it (New, Open, Reload from):
// what its open changed before the views were made (the upgrade) is in the background checks'
// copy once the views are made, and nothing was checked for it; the first step's checks then
// see the plant with both.
TEST_F(background_update_window, an_opened_plant_s_changes_reach_the_checks_copy_when_its_views_are_made)
{
    start();
    bg_fixture_t fx;
    plant::plant_t& plant = fx.document.plant_;
    const vertex_t a = fx.add(L"A", fx.plim_type, L"A1");
    const vertex_t b = fx.add(L"B", fx.tarn_type, L"B1");
    net::update_handler_background_t::prepare_loaded_copy(plant);
    plant::plant_journal_t* const loaded = plant.journal();
    ASSERT_NE(loaded, nullptr);
    const std::uint8_t setting = fx.device(b).setting_;
    fx.edit(b, std::uint8_t(setting + 1)); // the upgrade
    ASSERT_FALSE(loaded->entries.empty());
    ASSERT_FALSE(fx.document.get_touched_list().empty());

    // The window holds the plant the fixture owns until the end of the test.
    struct let_go_t {
        gui::window_t& window;
        ~let_go_t() { window.set_document(nullptr); }
    } let_go{*window_};
    window_->set_document(std::shared_ptr<doc::document_t>(&fx.document, [](doc::document_t*) {}));
    EXPECT_TRUE(loaded->entries.empty()) << "taken into the copy";
    EXPECT_TRUE(fx.handler->mirror_matches(plant));
    EXPECT_TRUE(fx.document.get_touched_list().empty()) << "the views were made from the plant as it is";
    fx.settle();
    EXPECT_TRUE(fx.journal.copy().empty()) << "nothing checked";
    EXPECT_FALSE(fx.edited(b));

    fx.edit(a, std::nullopt, L"A renamed");
    fx.commit();
    EXPECT_TRUE(fx.handler->mirror_matches(plant));
    fx.settle();
    EXPECT_TRUE(fx.edited(b));
    EXPECT_FALSE(fx.edited(a));
}

// ---- batches --------------------------------------------------------------------------------------

// A counter that moves on by `step` at every reading, 1000 << 20 counts a second (the
// stopwatch drops the low 10 bits of both).
class bg_clock_t : public net::details::stopwatch_clock_t {
public:
    explicit bg_clock_t(std::uint64_t step) : step_(step) {}
    std::uint64_t count() override { return now_ += step_; }
    std::uint64_t frequency() override { return std::uint64_t(1000) << 20; }

private:
    std::uint64_t step_;
    std::uint64_t now_ = 0;
};

// The collection's time in whole milliseconds, rounded: 12.5 ms is written as 13.
TEST(background_update, a_commit_without_candidates_only_writes_its_time)
{
    bg_clock_t clock(std::uint64_t(12800) << 10);  // 12.5 ms between two readings
    bg_fixture_t fx(&clock);
    bg_trace_t trace;
    const vertex_t device = fx.add(L"Dev", fx.plim_type, L"1A");
    fx.device(device).edited_ = true;
    fx.edit(device, 9);
    fx.commit();
    EXPECT_EQ(fx.handler->count_pending(), 0u);  // no walk queued: no emulator made
    fx.settle();
    EXPECT_TRUE(fx.journal.copy().empty());
    const std::string text = trace.text();
    const auto at = text.find("update_handler::on_commit done in ");
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(text.substr(at), "update_handler::on_commit done in 13\n");
    EXPECT_EQ(text.find("Highest update time"), std::string::npos) << text;
}

// A second commit drops the checks of the first that have not started; the one running ends.
TEST(background_update, a_later_commit_drops_the_queued_checks)
{
    bg_fixture_t fx;
    const vertex_t a = fx.add(L"A", fx.plim_type, L"0A");
    const vertex_t b = fx.add(L"B", fx.plim_type, L"0B");
    const vertex_t c = fx.add(L"C", fx.plim_type, L"0C");
    fx.journal.set_hold(L"A");
    fx.edit(b, 9);
    fx.commit();
    fx.journal.wait_held();
    EXPECT_EQ(fx.handler->count_pending(), 3u);  // A's check and the two queued behind it
    fx.journal.set_hold(L"");
    fx.edit(c, 9);
    fx.commit();
    fx.journal.open();
    fx.settle();
    EXPECT_EQ(fx.journal.copy(), (std::vector<std::wstring>{L"A", L"A", L"B", L"C"}));
    EXPECT_FALSE(fx.edited(a));
    EXPECT_TRUE(fx.edited(b));
    EXPECT_TRUE(fx.edited(c));
}

TEST(background_update, cancel_drops_the_queued_checks_and_wait_idle_returns_at_once_when_idle)
{
    bg_fixture_t fx;
    fx.add(L"A", fx.plim_type, L"0A");
    const vertex_t b = fx.add(L"B", fx.plim_type, L"0B");
    fx.handler->wait_idle();
    fx.journal.set_hold(L"A");
    fx.edit(b, 9);
    fx.commit();
    fx.journal.wait_held();
    fx.handler->cancel();
    EXPECT_EQ(fx.handler->count_pending(), 1u);
    fx.journal.open();
    fx.settle();
    EXPECT_EQ(fx.journal.copy(), (std::vector<std::wstring>{L"A"}));
    EXPECT_FALSE(fx.edited(b));
}

// Destruction drops the callback first, then waits for the running check: a difference it finds
// is not reported, and nothing queued behind it runs.
TEST(background_update, destruction_waits_for_the_running_check_and_reports_nothing)
{
    bg_fixture_t fx;
    const vertex_t a = fx.add(L"A", fx.plim_type, L"0A");
    fx.add(L"B", fx.plim_type, L"0B");
    fx.journal.set_hold(L"A");
    fx.edit(a, 9);
    fx.commit();
    fx.journal.wait_held();
    auto handler = std::move(fx.handler);
    fx.document.set_update_handler(nullptr);
    auto gone = std::async(std::launch::async, [&handler] { handler.reset(); });
    EXPECT_EQ(gone.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    fx.journal.open();
    gone.get();
    EXPECT_EQ(fx.journal.copy(), (std::vector<std::wstring>{L"A"}));
    EXPECT_TRUE(fx.posted.empty());
}

// The checks' worker reads a copy of the plant that shares no node or pad with the document,
// whose value commands change them in place on the GUI thread.
TEST(background_update, the_checks_plant_copy_holds_nodes_and_pads_of_its_own)
{
    bg_fixture_t fx;
    const vertex_t device = fx.add(L"A", fx.plim_type, L"0A");
    const std::uint32_t id = fx.document.plant_.get_vertex_id(device);
    net::details::programming_helper_emulator_t emulator(fx.document, {id});
    const plant::plant_t& copy = emulator.get_plant();
    EXPECT_TRUE(test::same_plant(fx.document.plant_, copy));
    const vertex_t copied = copy.find_vertex(id);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(&copy.data(copied), &fx.document.plant_.data(device));
    const vertex_t pad = copy.find_pad(copied, plant::generic_data_e);
    ASSERT_NE(pad, nullptr);
    EXPECT_NE(&copy.data(pad), &fx.document.plant_.data(fx.document.plant_.find_pad(device, plant::generic_data_e)));
}

// ---- intercept_edit ---------------------------------------------------------------------------------

// Only a device that its check will look at: typed, not excluded, of the Plim, Tarn or IP family,
// with a signature on its pad.
TEST(background_update, intercept_edit_answers_the_signature_pad_of_a_device_it_checks)
{
    bg_fixture_t fx;
    const vertex_t signed_device = fx.add(L"A", fx.plim_type, L"0A");
    const vertex_t unsigned_device = fx.add(L"B", fx.plim_type, L"0B", bg_pad_e::none_e);
    const vertex_t foreign_pad = fx.add(L"F", fx.plim_type, L"0F", bg_pad_e::foreign_e);
    const vertex_t other_kind = fx.add(L"O", fx.other_type, L"0E");
    const vertex_t excluded = fx.add(L"V", fx.vosk_type, L"0C");
    const vertex_t untyped = fx.document.plant_.add_vertex(boost::make_shared<plant::node_physical_t>(L"U", nullptr, L"1"));
    const auto& plant = fx.document.plant_;
    EXPECT_EQ(fx.handler->intercept_edit(plant, signed_device, nullptr),
              plant.find_pad(signed_device, plant::generic_data_e));
    EXPECT_NE(plant.find_pad(signed_device, plant::generic_data_e), nullptr);
    // The data passed is the one asked about (an update passes the new data).
    EXPECT_EQ(fx.handler->intercept_edit(plant, signed_device, &plant.data(untyped)), nullptr);
    for (vertex_t vertex : {unsigned_device, foreign_pad, other_kind, excluded, untyped})
        EXPECT_EQ(fx.handler->intercept_edit(plant, vertex, nullptr), nullptr);
}

// ---- undo -------------------------------------------------------------------------------------------

TEST(background_update, undo_takes_the_edit_and_its_flag_redo_puts_both_back)
{
    bg_fixture_t fx;
    const vertex_t device = fx.add(L"Dev", fx.plim_type, L"1A");
    const vertex_t other = fx.add(L"Other", fx.plim_type, L"2B");
    const auto before = test::take_snapshot(fx.document.plant_);
    fx.edit(device, 9);
    fx.edit(other, std::nullopt, L"Other renamed");
    fx.commit();
    fx.settle();
    ASSERT_TRUE(fx.edited(device));
    ASSERT_FALSE(fx.edited(other));
    const auto after = test::take_snapshot(fx.document.plant_);
    EXPECT_FALSE(fx.document.is_saved());

    fx.document.undo(fx.document);
    EXPECT_TRUE(test::same_plant(before, test::take_snapshot(fx.document.plant_)));
    EXPECT_EQ(fx.handler->count_pending(), 0u);  // undo starts no check
    fx.document.redo(fx.document);
    EXPECT_TRUE(test::same_plant(after, test::take_snapshot(fx.document.plant_)));
    EXPECT_EQ(fx.handler->count_pending(), 0u);
    fx.settle();
    EXPECT_EQ(fx.journal.copy().size(), 2u);  // the one batch of the edit
}

} // namespace
