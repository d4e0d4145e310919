// The relays the input/output-use rows hang on a panel: a numbered pad with a relay of the
// row (a panel without a category-57 pad) or an I/O output module on that pad, added when
// the row's use needs one and removed otherwise, each change one undo step committed
// through the main window's queue. The rows are driven as the user picks in them, with a
// headless main window.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "aspects/io_relay_types.hpp"
#include "common/core/plant_compare.hpp"
#include "common/shell/main_window_fixture.hpp"
#include "core/plant.hpp"
#include "devtypes/aspect_io_use.hpp"
#include "devtypes/io_nodes.hpp"
#include "io_use_fixture.hpp"

namespace {

using gui::headless::window_t;
using io_use_test::document_t;
using io_use_test::keyed_type_t;

// The page part of an instance, made through a plain factory so that the cases can name it.
using part_factory_t = std::function<std::unique_ptr<plant::io_use_properties_t>()>;
template <int IN, int OUT, int LEVEL, int FLAG>
part_factory_t part_of()
{
    return [] { return std::make_unique<typename plant::aspect_io_use_t<IN, OUT, LEVEL, FLAG>::properties_t>(); };
}

// What the panel holds for its rows, one text per relay or module:
//   "pad <number>: <name>/<type key> events <capacity>" (a numbered pad and its relay)
//   "module <number>: <name>/<type key> events <capacity>" (an output on the category-57 pad)
// "events -" when the relay owns no event pad.
std::wstring events_of(const plant::plant_t& plant, plant::vertex_handle_t node)
{
    plant::vertex_handle_t pad = plant.find_pad(node, plant::plimevent_e);
    return pad ? std::to_wstring(plant.data(pad).degree()) : std::wstring(L"-");
}

std::vector<std::wstring> relays_of(const plant::plant_t& plant, plant::vertex_handle_t panel)
{
    std::vector<std::wstring> out;
    for (plant::typed_neighbour_iterator_t<plant::pad_numbered_t> pad(plant, panel, plant::own_pad_color_e); pad;
         ++pad) {
        std::wstring text = L"pad " + std::to_wstring(pad->number_) + L":";
        for (plant::typed_neighbour_iterator_t<plant::node_named_t> on(plant, pad.vertex(), plant::attach_color_e); on;
             ++on)
            text += L" " + on->get_name() + L"/" + on->get_type_name() + L" events " + events_of(plant, on.vertex());
        out.push_back(text);
    }
    if (plant::vertex_handle_t modules = plant.find_pad(panel, plant::relay_gresk2_e))
        for (plant::typed_neighbour_iterator_t<plant::node_relay2_t> on(plant, modules, plant::attach_color_e); on;
             ++on)
            out.push_back(L"module " + std::to_wstring(on->number_) + L": " + on->get_name() + L"/" +
                          on->get_type_name() + L" events " + events_of(plant, on.vertex()));
    return out;
}

const wchar_t* const relay_keys[] = {L"relay", L"relay_doorstatus", L"relay_plateactive", L"relay_opendoor"};

doc::device_type_info_t* registered(const wchar_t* key)
{
    doc::device_type_factory_t factory = nullptr;
    return doc::find_device_type(key, factory) && factory ? factory() : nullptr;
}

class io_relays_test : public shell_test::main_window_fixture {
protected:
    void SetUp() override
    {
        main_window_fixture::SetUp();
        doc::register_io_relay_device_types();
        start();
        // Another creator's level stays on a type until the rows set their own.
        for (const wchar_t* key : relay_keys) {
            doc::device_type_info_t* type = registered(key);
            ASSERT_NE(type, nullptr) << key;
            saved_levels_.push_back(type->get_level());
            type->set_level(25);
        }
    }
    void TearDown() override
    {
        for (std::size_t i = 0; i < saved_levels_.size(); ++i)
            registered(relay_keys[i])->set_level(saved_levels_[i]);
        part_.reset();
        panel_window_.reset();
        main_window_fixture::TearDown();
    }

    // A panel of the type key with the instance's rows on a page; with_modules gives the
    // panel its category-57 pad.
    window_t& open(const part_factory_t& make_part, const std::wstring& key, bool gsm_plant, bool with_modules,
                   document_t* on = nullptr)
    {
        document_t& document = on ? *on : document_;
        document.title_ = gsm_plant ? io_use_test::gsm_title : io_use_test::other_title;
        type_ = std::make_unique<keyed_type_t>(key);
        plant::plant_t& plant = document.plant_;
        panel_ = plant.add_vertex(boost::make_shared<plant::node_plate_t>(L"Panel", type_.get(), L""));
        if (with_modules)
            plant::add_own_pad(plant, panel_, boost::make_shared<plant::pad_t>(plant::relay_gresk2_e, 32));
        part_ = make_part();
        panel_window_ = std::make_unique<window_t>(gui::headless::window_kind_e::frame_e);
        container_ = std::make_unique<gui::container_t>(panel_window_->make_panel());
        part_->add_input_controls(*container_, document);
        part_->show_aspect(fields_, dynamic_cast<plant::node_physical_t&>(plant.data(panel_)), document, panel_);
        return *panel_window_->children().back();
    }

    // Picks the entry in the row's box and lets the main window run what the pick queued;
    // returns the commits the queue made.
    int pick(window_t& page, const std::wstring& row, const std::wstring& entry)
    {
        const int before = document_.commits_;
        EXPECT_TRUE(page.combo_after(row).pick(entry)) << to_utf8(row + L" " + entry);
        EXPECT_EQ(document_.commits_, before) << "committed before the queue ran";
        env_->pump();
        return document_.commits_ - before;
    }

    document_t document_;
    std::unique_ptr<keyed_type_t> type_;
    plant::vertex_handle_t panel_ = nullptr;
    plant::io_use_fields_t fields_;
    std::unique_ptr<plant::io_use_properties_t> part_;
    std::unique_ptr<window_t> panel_window_;
    std::unique_ptr<gui::container_t> container_;
    std::vector<int> saved_levels_;
};

struct relay_case_t {
    const char* name;
    part_factory_t part;
    const wchar_t* key;
    bool gsm_plant;
    bool with_modules;
    const wchar_t* row;      // the caption before the row's box
    const wchar_t* add;      // the entry that needs a relay
    const wchar_t* remove;   // an entry that does not
    std::wstring relay;      // what the panel holds after `add`
};

void PrintTo(const relay_case_t& c, std::ostream* os) { *os << c.name; }

class io_relays_cases : public io_relays_test, public ::testing::WithParamInterface<relay_case_t> {};

TEST_P(io_relays_cases, a_use_that_needs_a_relay_adds_it_once_and_other_uses_remove_it_one_undo_step_each)
{
    const relay_case_t& c = GetParam();
    window_t& page = open(c.part, c.key, c.gsm_plant, c.with_modules);
    plant::plant_t& plant = document_.plant_;
    const auto before = test::take_snapshot(plant);
    const std::size_t undo_steps = document_.get_undo_list().size();

    EXPECT_EQ(pick(page, c.row, c.add), 1);
    EXPECT_EQ(relays_of(plant, panel_), std::vector<std::wstring>{c.relay});
    EXPECT_EQ(document_.get_undo_list().size(), undo_steps + 1);
    const auto added = test::take_snapshot(plant);

    // The row already has its relay: nothing changes and nothing is queued.
    EXPECT_EQ(pick(page, c.row, c.add), 0);
    EXPECT_TRUE(test::same_plant(added, test::take_snapshot(plant)));
    EXPECT_EQ(document_.get_undo_list().size(), undo_steps + 1);

    document_.undo(document_);
    EXPECT_TRUE(test::same_plant(before, test::take_snapshot(plant)));
    document_.redo(document_);
    EXPECT_TRUE(test::same_plant(added, test::take_snapshot(plant)));

    // Another use takes the relay away again, with everything hung on it.
    EXPECT_EQ(pick(page, c.row, c.remove), 1);
    EXPECT_TRUE(relays_of(plant, panel_).empty()) << to_utf8(relays_of(plant, panel_).front());
    EXPECT_TRUE(test::same_plant(before, test::take_snapshot(plant)));
    EXPECT_EQ(document_.get_undo_list().size(), undo_steps + 2);
    EXPECT_EQ(pick(page, c.row, c.remove), 0);
    document_.undo(document_);
    EXPECT_TRUE(test::same_plant(added, test::take_snapshot(plant)));
    document_.redo(document_);
    EXPECT_TRUE(test::same_plant(before, test::take_snapshot(plant)));

    // The page's own fields wait for its apply.
    EXPECT_EQ(fields_, plant::io_use_fields_t{});
}

INSTANTIATE_TEST_SUITE_P(
    rows, io_relays_cases,
    ::testing::Values(
        // Numbered pads: the relay is named after the row and takes the instance's level.
        relay_case_t{"tarn_door_status_pad", part_of<1, 1, 50, 0>(), L"plate-modra-a", false, false, L"Door status",
                     L"Programmable output", L"Call button 1", L"pad 2: Relay Door status/relay_doorstatus events 50"},
        relay_case_t{"audio_only_aux_pad", part_of<0, 1, 10, 0>(), L"plate-modra-lite", false, false, L"Aux 2",
                     L"Programmable output", L"Dusk open", L"pad 1: Relay Aux/relay events 10"},
        relay_case_t{"zefra_plate_active_pad", part_of<1, 0, 50, 0>(), L"plate-modzefra-a", false, false,
                     L"Plate active", L"Programmable output", L"Call button 2",
                     L"pad 3: Relay Plate active/relay_plateactive events 50"},
        relay_case_t{"kelvane_open_door_pad", part_of<1, 0, 50, 0>(), L"plate-kelvane", false, false, L"Open door",
                     L"Programmable output", L"Call", L"pad 4: Relay Open door/relay_opendoor events 50"},
        relay_case_t{"gsm_first_input_pad", part_of<1, 0, 50, 1>(), L"plate-gsm", true, false, L"Input I1",
                     L"Dusk open", L"Dusk close", L"pad 2: Relay Dusk open/relay_doorstatus events 50"},
        relay_case_t{"gsm_second_input_pad", part_of<1, 0, 50, 1>(), L"plate-gsm", true, false, L"Input I2",
                     L"Dusk open", L"Plate active", L"pad 3: Relay Dusk close/relay_plateactive events 50"},
        // I/O modules: named after their type, numbered by the row (18 for the Aux 2 row).
        relay_case_t{"tarn_door_status_module", part_of<1, 1, 50, 0>(), L"plate-modra-a", false, true,
                     L"Door status", L"Programmable output", L"Latch status",
                     L"module 18: Door status/plate-mod-io events 1"},
        relay_case_t{"audio_only_aux_module", part_of<0, 1, 10, 0>(), L"plate-modra-lite", false, true, L"Aux 2",
                     L"Programmable output", L"Aux2 (default)", L"module 18: Aux 2/plate_mod_ioa events 1"},
        relay_case_t{"zefra_plate_active_module", part_of<1, 0, 50, 0>(), L"plate-modzefra-a", false, true,
                     L"Plate active", L"Programmable output", L"Plate active (default)",
                     L"module 19: Plate active/plate_mod_io2 events 1"},
        relay_case_t{"kelvane_open_door_module", part_of<1, 0, 50, 0>(), L"plate-kelvane", false, true,
                     L"Open door", L"Programmable output", L"Open door (default)",
                     L"module 0: Open door/plate_mod_io3 events -"},
        relay_case_t{"gsm_first_input_module", part_of<1, 0, 50, 1>(), L"plate-gsm", true, true, L"Input I1",
                     L"Dusk open", L"Dusk close", L"module 18: Door status/plate-mod-io events 1"},
        relay_case_t{"gsm_second_input_module", part_of<1, 0, 50, 1>(), L"plate-gsm", true, true, L"Input I2",
                     L"Dusk open", L"Dusk close", L"module 19: Plate active/plate_mod_io2 events 1"}),
    [](const auto& info) { return std::string(info.param.name); });

// What each relay and output type makes from a creation record.
struct made_case_t {
    const wchar_t* key;
    int value;
    int level;                 // the type's level at creation (-1: never set)
    const wchar_t* display_name;
    std::wstring made;         // "<class> <name> number <n> events <capacity>"
};

TEST(io_relay_types, each_type_makes_its_relay_or_output_with_the_event_pad_of_its_level_or_role)
{
    doc::register_io_relay_device_types();
    const made_case_t cases[] = {
        {L"relay", 17, -1, L"Relay", L"relay Relay Aux number 0 events 10"},
        {L"relay", 17, 25, L"Relay", L"relay Relay Aux number 0 events 25"},
        {L"relay_doorstatus", 18, 50, L"Door status", L"relay Relay Aux number 0 events 50"},
        {L"relay_plateactive", 19, 10, L"Plate active", L"relay Relay Aux number 0 events 10"},
        {L"relay_opendoor", 0, 50, L"Open door", L"relay Relay Aux number 0 events 50"},
        {L"plate_mod_ioa", 17, 25, L"Aux 2", L"output Aux number 17 events 50"},
        {L"plate-mod-io", 18, 25, L"Door status", L"output Aux number 18 events 1"},
        {L"plate_mod_io2", 19, 25, L"Plate active", L"output Aux number 19 events 1"},
        {L"plate_mod_io3", 0, 25, L"Open door", L"output Aux number 0 events -"},
    };
    for (const made_case_t& c : cases) {
        SCOPED_TRACE(to_utf8(c.key));
        doc::device_type_info_t* type = registered(c.key);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(type->get_type_key(), c.key);
        EXPECT_EQ(type->get_display_name(), c.display_name);
        const int saved = type->get_level();
        type->set_level(c.level);
        document_t document;
        doc::node_init_t init;
        init.name = L"Aux";
        init.value = c.value;
        plant::vertex_handle_t made = type->create_node(document, init);
        type->set_level(saved);
        ASSERT_NE(made, nullptr);
        const auto& data = document.plant_.data(made);
        std::wstring text;
        if (auto* relay = dynamic_cast<const plant::node_relay_t*>(&data))
            text = L"relay " + relay->get_name() + L" number 0";
        else if (auto* output = dynamic_cast<const plant::node_relay2_t*>(&data))
            text = L"output " + output->get_name() + L" number " + std::to_wstring(output->number_) +
                   (output->time_ == 1 ? L"" : L" time?");
        EXPECT_EQ(text + L" events " + events_of(document.plant_, made), c.made);
        EXPECT_EQ(type->make_dragndrop_handler(document), nullptr);
    }
}

TEST_F(io_relays_test, relays_and_modules_of_other_rows_or_numbers_are_left_alone)
{
    window_t& page = open(part_of<0, 1, 10, 0>(), L"plate-modra-lite", false, true);
    plant::plant_t& plant = document_.plant_;
    // An output of another number and a relay of another class on the module pad.
    plant::vertex_handle_t modules = plant.find_pad(panel_, plant::relay_gresk2_e);
    auto other = boost::make_shared<plant::node_relay2_t>(L"Other", registered(L"plate_mod_ioa"), 17);
    plant.add_edge(modules, plant.add_vertex(other), 0, plant::attach_color_e);
    auto relay = boost::make_shared<plant::node_relay_t>(L"18", registered(L"relay"));
    plant.add_edge(modules, plant.add_vertex(relay), 0, plant::attach_color_e);

    EXPECT_EQ(pick(page, L"Aux 2", L"Programmable output"), 1);
    EXPECT_EQ(relays_of(plant, panel_), (std::vector<std::wstring>{L"module 17: Other/plate_mod_ioa events -",
                                                                   L"module 18: Aux 2/plate_mod_ioa events 1"}));
    EXPECT_EQ(pick(page, L"Aux 2", L"Call button 1"), 1);
    EXPECT_EQ(relays_of(plant, panel_), (std::vector<std::wstring>{L"module 17: Other/plate_mod_ioa events -"}));
}

// A plant whose bytes stay where they were once it is deleted, wiped: a call that still
// reached it afterwards would find no object there (and stop the test at once) instead of
// freed memory that may still look like one.
class wiped_document_t : public document_t {
public:
    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void operator delete(void* bytes, std::size_t size)
    {
        std::memset(bytes, 0, size);
        kept().push_back(bytes);
    }
    // Frees the kept bytes (once nothing can reach them any more).
    static void release()
    {
        for (void* bytes : kept())
            ::operator delete(bytes);
        kept().clear();
    }

private:
    static std::vector<void*>& kept()
    {
        static std::vector<void*> bytes;
        return bytes;
    }
};

// A pick queues its commit on the main window. When the plant goes before the queue runs (the
// page closed and another plant opened meanwhile), the queued commit does nothing; the plant
// that took its place is left as it is.
TEST_F(io_relays_test, a_commit_queued_by_a_pick_does_nothing_when_the_plant_went_before_it_ran)
{
    auto gone = std::make_unique<wiped_document_t>();
    window_t& page = open(part_of<0, 1, 10, 0>(), L"plate-modra-lite", false, false, gone.get());
    ASSERT_TRUE(page.combo_after(L"Aux 2").pick(L"Programmable output"));
    EXPECT_EQ(gone->commits_, 0) << "the commit waits in the queue";
    part_.reset();
    container_.reset();
    panel_window_.reset();
    gone.reset();
    const std::size_t undo_steps = document_.get_undo_list().size();
    const int commits = document_.commits_;
    env_->pump();
    EXPECT_EQ(document_.commits_, commits);
    EXPECT_EQ(document_.get_undo_list().size(), undo_steps);
    wiped_document_t::release();
}

TEST_F(io_relays_test, the_open_door_row_of_a_gsm_plant_is_not_on_the_page)
{
    window_t& page = open(part_of<1, 0, 50, 0>(), L"plate-modzefra-a", true, false);
    EXPECT_THROW(page.label(L"Open door"), gui::headless::not_found_t);
    EXPECT_THROW(page.label(L"Pulsation in Stand-by"), gui::headless::not_found_t);
    EXPECT_EQ(pick(page, L"Input I1", L"Programmable output"), 1);
    EXPECT_EQ(relays_of(document_.plant_, panel_),
              std::vector<std::wstring>{L"pad 2: Relay Dusk open/relay_doorstatus events 50"});
}

TEST_F(io_relays_test, a_relay_type_that_is_not_registered_is_reported_by_its_key_and_nothing_changes)
{
    window_t& page = open(part_of<1, 1, 50, 0>(), L"plate-modra-a", false, false);
    auto& registry = doc::device_type_registry();
    const auto saved = registry;
    std::erase_if(registry, [](const doc::device_type_entry_t& entry) { return entry.key_ == L"relay_doorstatus"; });
    const auto before = test::take_snapshot(document_.plant_);

    const int commits = pick(page, L"Door status", L"Programmable output");
    registry = saved;

    EXPECT_EQ(commits, 0);
    EXPECT_TRUE(test::same_plant(before, test::take_snapshot(document_.plant_)));
    EXPECT_FALSE(document_.has_open_transaction());
    ASSERT_EQ(message_texts().size(), 1u);
    EXPECT_NE(message_texts()[0].find(L"relay_doorstatus"), std::wstring::npos) << to_utf8(message_texts()[0]);
}

} // namespace
