// A device flagged after the change that caused it was committed (the background checks of
// the update handler): the flag never becomes an undo step of its own, so undoing the change
// takes the flag with it and redoing puts both back.
#include <gtest/gtest.h>

#include "core/document.hpp"
#include "doc_fixture.hpp"
#include "plant_compare.hpp"

namespace {

using namespace test;

// Takes every device on itself, so an edit flags nothing at once; counts the commits.
class taking_handler_t : public doc::update_handler_t {
public:
    void on_commit(doc::document_t&) override { ++commits; }
    doc::vertex_handle_t intercept_edit(const plant::plant_t&, doc::vertex_handle_t vertex,
                                        plant::vertex_data_t*) override
    {
        return vertex;
    }
    int commits = 0;
};

struct late_flag_fixture_t {
    test_type_t type{L"dev", 0};
    test_document_t document;
    doc_builder_t build{document};
    std::shared_ptr<taking_handler_t> handler = std::make_shared<taking_handler_t>();
    plant::vertex_handle_t device = build.device(L"device", &type, L"1A");
    plant::vertex_handle_t other = build.device(L"other", &type, L"2B");

    late_flag_fixture_t() { document.set_update_handler(handler); }

    // A change of the device's name, through the document (left open).
    void rename(plant::vertex_handle_t vertex, const std::wstring& name)
    {
        boost::shared_ptr<plant::vertex_data_t> copy(document.plant_.data(vertex).clone());
        dynamic_cast<plant::node_named_t&>(*copy).name_ = name;
        document.update_vertex(vertex, copy);
    }
    void commit() { document.end_transaction(document, true, true); }
    void flag(plant::vertex_handle_t vertex) { document.set_edited_in_last_step(vertex, &document.plant_.data(vertex), true); }
    plant_snapshot_t snapshot() const { return take_snapshot(document.plant_); }
};

TEST(late_edited_flag, joins_the_committed_edit_and_goes_with_its_undo_and_redo)
{
    late_flag_fixture_t fx;
    const auto before = fx.snapshot();
    fx.rename(fx.device, L"renamed");
    fx.commit();
    fx.document.mark_saved();
    ASSERT_FALSE(fx.build.edited(fx.device));

    fx.flag(fx.device);
    const auto flagged = fx.snapshot();
    EXPECT_TRUE(fx.build.edited(fx.device));
    EXPECT_EQ(fx.document.get_undo_list().size(), 1u);
    EXPECT_FALSE(fx.document.has_open_transaction());
    // The saved file lacks the flag: changed, and the saved state is out of reach.
    EXPECT_FALSE(fx.document.is_saved());
    EXPECT_EQ(fx.handler->commits, 1);  // no check for the flag itself

    fx.document.undo(fx.document);
    EXPECT_TRUE(same_plant(before, fx.snapshot()));
    EXPECT_FALSE(fx.document.is_saved());
    fx.document.redo(fx.document);
    EXPECT_TRUE(same_plant(flagged, fx.snapshot()));
    EXPECT_FALSE(fx.document.is_saved());
    EXPECT_EQ(fx.handler->commits, 1);

    // A second flag joins the same step; one undo still takes the edit and both flags.
    fx.flag(fx.other);
    EXPECT_EQ(fx.document.get_undo_list().size(), 1u);
    fx.document.undo(fx.document);
    EXPECT_TRUE(same_plant(before, fx.snapshot()));
}

TEST(late_edited_flag, joins_an_open_transaction)
{
    late_flag_fixture_t fx;
    const auto before = fx.snapshot();
    fx.rename(fx.device, L"renamed");
    fx.flag(fx.device);
    fx.rename(fx.other, L"other renamed");
    fx.commit();
    EXPECT_EQ(fx.document.get_undo_list().size(), 1u);
    fx.document.undo(fx.document);
    EXPECT_TRUE(same_plant(before, fx.snapshot()));
}

TEST(late_edited_flag, stands_alone_only_without_a_committed_step)
{
    late_flag_fixture_t fx;
    const auto before = fx.snapshot();
    fx.flag(fx.device);
    EXPECT_EQ(fx.document.get_undo_list().size(), 1u);
    EXPECT_FALSE(fx.document.is_saved());
    fx.document.undo(fx.document);
    EXPECT_TRUE(same_plant(before, fx.snapshot()));
    EXPECT_TRUE(fx.document.is_saved());
}

// A save before the flagged step stays reachable; flagging a flagged device changes nothing.
TEST(late_edited_flag, earlier_saved_state_stays_reachable)
{
    late_flag_fixture_t fx;
    fx.rename(fx.other, L"first");
    fx.commit();
    fx.document.mark_saved();
    fx.rename(fx.device, L"second");
    fx.commit();
    fx.flag(fx.device);
    fx.flag(fx.device);
    EXPECT_EQ(fx.document.get_undo_list().size(), 2u);
    fx.document.undo(fx.document);
    EXPECT_TRUE(fx.document.is_saved());
    EXPECT_FALSE(fx.build.edited(fx.device));
}

// Changes carried over from reading are open: the flag goes with them into the first step the
// user commits, and the document counts as changed at once.
TEST(late_edited_flag, goes_with_carried_over_changes)
{
    late_flag_fixture_t fx;
    const auto before = fx.snapshot();
    fx.rename(fx.other, L"upgraded");
    fx.document.carry_loaded_changes();
    ASSERT_TRUE(fx.document.is_saved());

    fx.flag(fx.device);
    EXPECT_FALSE(fx.document.has_open_transaction());
    EXPECT_TRUE(fx.document.get_undo_list().empty());
    EXPECT_FALSE(fx.document.is_saved());

    fx.rename(fx.device, L"edit");
    fx.commit();
    ASSERT_EQ(fx.document.get_undo_list().size(), 1u);
    fx.document.undo(fx.document);
    EXPECT_TRUE(same_plant(before, fx.snapshot()));
}

} // namespace
