// The Plim block's read-back: the five settings read into a copy on the worker and stored by
// the GUI thread as one undo step with the door link, the tables read and dropped, and where
// it stops.
#include "plim_block_fixture.hpp"

#include "core/plant.hpp"
#include "programming/reply_queue.hpp"

namespace plim_block_test {
namespace {

// Replies in the pool's item form.
const bytes_t ring_45{0x07, 0x80, 0x02, 0x2D, 0x00};
const bytes_t conversation_90{0x08, 0x80, 0x02, 0x5A, 0x00};
const bytes_t aux1_0_4{0x0D, 0x80, 0x03, 0x00, 0x04, 0x00};
const bytes_t aux2_3_7{0x0E, 0x80, 0x03, 0x03, 0x07, 0x00};
bytes_t door_at(std::uint32_t address)
{
    return {0x0B, 0x80, 0x04, std::uint8_t(address), std::uint8_t(address >> 8), std::uint8_t(address >> 16),
            std::uint8_t(address >> 24)};
}
const bytes_t none{0x01, 0x00, 0x00};
bytes_t table_start(std::uint8_t n) { return {n, 0xC0, 0x00}; }

struct plim_block_readback : plim_block_fixture {
    plim_block_readback()
    {
        gate = panel(L"Gate", 0x000201, L"0A1B2C");
        side = panel(L"Side", 0x000202, L"0A1B2D");
        helper->otherwise.reset();
    }

    // The five settings, then the three tables: one badge, no group, no self-activation entry.
    void script_device(std::uint32_t door)
    {
        for (const bytes_t& reply : {ring_45, conversation_90, aux1_0_4, aux2_3_7, door_at(door)})
            helper->reply_next(reply);
        helper->reply_next(table_start(0x1C));
        helper->reply_next({0x1C, 0x80, 0x0F, 0x0A, 0x31, 0x32, 0x33, 0x34, 0, 0, 0, 0, 0x05, 0x01, 0, 0, 0x34, 0x32});
        helper->reply_next(none);
        helper->reply_next(table_start(0x1D));
        helper->reply_next(none);
        helper->reply_next(table_start(0x11));
        helper->reply_next(none);
    }
    std::vector<bytes_t> requests() const { return helper->sent; }
    vertex_handle_t door() const
    {
        for (auto [it, end] = plant.incident_edges(door_pad); it != end; ++it)
            if (plant.edge_color(*it) == plant::attach_color_e)
                return plant.far_end(*it);
        return nullptr;
    }
    std::size_t door_links() const { return plant.get_degree(door_pad) - 1; }

    vertex_handle_t gate = nullptr, side = nullptr;
};

TEST_F(plim_block_readback, reads_the_settings_and_stores_them_with_the_door_as_one_undo_step)
{
    build.attach(side, door_pad);
    script_device(0x000201);
    ASSERT_TRUE(node().after_programming(*helper, block));
    const std::vector<bytes_t> expected{{0x07, 0x80, 0x00}, {0x08, 0x80, 0x00}, {0x0D, 0x80, 0x00}, {0x0E, 0x80, 0x00},
                                        {0x0B, 0x80, 0x00}, {0x1C, 0xC0, 0x00}, {0x1C, 0x80, 0x00}, {0x1C, 0x80, 0x00},
                                        {0x1D, 0xC0, 0x00}, {0x1D, 0x80, 0x00}, {0x11, 0xC0, 0x00}, {0x11, 0x80, 0x00}};
    EXPECT_EQ(requests(), expected);
    // The worker changed nothing in the plant: the GUI thread does it.
    EXPECT_EQ(node().ring_time_, 30);
    EXPECT_EQ(door(), side);
    ASSERT_EQ(helper->posted.size(), 1u);
    helper->run_posted();
    EXPECT_EQ(node().ring_time_, 45);
    EXPECT_EQ(node().conversation_time_, 90);
    EXPECT_EQ(node().aux1_, (plant::aux_mode_t{0, 4}));
    EXPECT_EQ(node().aux2_, (plant::aux_mode_t{3, 7}));
    EXPECT_EQ(door(), gate) << "the door link replaced";
    EXPECT_EQ(door_links(), 1u);
    ASSERT_TRUE(document.can_undo());
    document.undo(document);
    EXPECT_FALSE(document.can_undo()) << "one undo step";
    EXPECT_EQ(node().ring_time_, 30);
    EXPECT_EQ(node().aux1_, (plant::aux_mode_t{1, 2}));
    EXPECT_EQ(door(), side);
}

TEST_F(plim_block_readback, what_the_plant_already_holds_adds_no_undo_step)
{
    build.attach(gate, door_pad);
    node().ring_time_ = 45;
    node().conversation_time_ = 90;
    node().aux1_ = {0, 4};
    node().aux2_ = {3, 7};
    script_device(0x000201);
    ASSERT_TRUE(node().after_programming(*helper, block));
    helper->run_posted();
    EXPECT_FALSE(document.can_undo());
    EXPECT_EQ(door_links(), 1u);

    // A door address no device has, or 0, leaves the door as it is.
    for (std::uint32_t address : {0x000999u, 0u}) {
        new_run();
        helper->otherwise.reset();
        script_device(address);
        ASSERT_TRUE(node().after_programming(*helper, block));
        helper->run_posted();
        EXPECT_EQ(door(), gate);
        EXPECT_FALSE(document.can_undo());
    }
}

TEST_F(plim_block_readback, a_device_without_the_settings_changes_nothing)
{
    helper->reply_next(none);
    EXPECT_FALSE(node().after_programming(*helper, block));
    EXPECT_EQ(requests().size(), 1u);
    EXPECT_TRUE(helper->posted.empty());

    // A refusal later on stops there; what was read is still taken.
    new_run();
    helper->otherwise.reset();
    helper->reply_next(ring_45);
    helper->reply_next(none);
    EXPECT_FALSE(node().after_programming(*helper, block));
    EXPECT_EQ(requests().size(), 2u);
    helper->run_posted();
    EXPECT_EQ(node().ring_time_, 45);

    // A device that falls silent is no reading: "No reply", what it answered before kept.
    new_run();
    helper->otherwise.reset();
    helper->reply_next({0x07, 0x80, 0x02, 0x37, 0x00});
    try {
        node().after_programming(*helper, block);
        ADD_FAILURE() << "no error";
    } catch (const net::timeout_exception_t& e) {
        EXPECT_STREQ(e.what(), "No reply");
    }
    EXPECT_EQ(helper->clock().now_ms(), 4096u);
    helper->run_posted();
    EXPECT_EQ(node().ring_time_, 55);
}

TEST_F(plim_block_readback, a_table_start_the_device_refuses_fails_and_a_wrong_reply_is_an_error)
{
    for (const bytes_t& reply : {ring_45, conversation_90, aux1_0_4, aux2_3_7, door_at(0)})
        helper->reply_next(reply);
    helper->reply_next(none); // the start of table 28
    EXPECT_FALSE(node().after_programming(*helper, block));
    EXPECT_EQ(requests().size(), 6u);

    // A wrong reply inside a table only ends that table.
    new_run();
    helper->otherwise.reset();
    for (const bytes_t& reply : {ring_45, conversation_90, aux1_0_4, aux2_3_7, door_at(0), table_start(0x1C)})
        helper->reply_next(reply);
    helper->reply_next({0x1D, 0x80, 0x00});
    for (const bytes_t& reply : {table_start(0x1D), none, table_start(0x11), none})
        helper->reply_next(reply);
    EXPECT_TRUE(node().after_programming(*helper, block));
    EXPECT_EQ(requests().size(), 11u);

    new_run();
    helper->otherwise.reset();
    helper->reply_next(conversation_90); // the answer to another request
    try {
        node().after_programming(*helper, block);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Wrong reply");
    }
}

TEST_F(plim_block_readback, a_copy_of_the_node_gets_the_settings_itself)
{
    script_device(0x000201);
    std::unique_ptr<plant::node_blockplim_t> copy(static_cast<plant::node_blockplim_t*>(node().clone()));
    ASSERT_TRUE(copy->after_programming(*helper, block));
    EXPECT_TRUE(helper->posted.empty());
    EXPECT_EQ(copy->ring_time_, 45);
    EXPECT_EQ(copy->aux2_, (plant::aux_mode_t{3, 7}));
    EXPECT_EQ(node().ring_time_, 30);
}

} // namespace
} // namespace plim_block_test
