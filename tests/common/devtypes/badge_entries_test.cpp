// Flat entries of badge users: flags, decrypted codes, the bus address above the user.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "common/core/plant_fixture.hpp"
#include "core/plant.hpp"
#include "devtypes/badge_entries.hpp"
#include "shell/encryption.hpp"

namespace {

class BadgeEntryTest : public ::testing::Test {
protected:
    BadgeEntryTest()
    {
        vfs::reset_encryption_key();
        auto block_data = boost::make_shared<plant::node_addressable_t>(L"Block", nullptr);
        block_data->set_address(0x010203);
        block_ = b_.plant.add_vertex(block_data);
        badges_ = b_.pad(block_, plant::badge_group_e);
        user_ = b_.node(L"Anna");
        b_.attach(user_, badges_);
    }

    plant::node_entry_t entry(plant::vertex_handle_t vertex, const plant::badge_codes_t& codes,
                              const std::wstring& name = L"Anna")
    {
        return plant::make_badge_node_entry(b_.plant, vertex, codes, name);
    }

    test::plant_builder_t b_;
    plant::vertex_handle_t block_ = nullptr;
    plant::vertex_handle_t badges_ = nullptr;
    plant::vertex_handle_t user_ = nullptr;
};

TEST_F(BadgeEntryTest, OnlyABadgeCode)
{
    const plant::node_entry_t e = entry(user_, {vfs::encrypt_text(L"A1B2C3D4"), L"", L""});
    EXPECT_EQ(e.flags_, 0x19u);
    EXPECT_EQ(e.rfid_code_, L"A1B2C3D4");
    EXPECT_EQ(e.manual_code_, L"");
    EXPECT_EQ(e.ir_code_, L"");
    EXPECT_EQ(e.bus_address_, 0x010203u);
    EXPECT_EQ(e.vertex_id_, b_.plant.get_vertex_id(user_));
    EXPECT_EQ(e.user_name_, L"Anna");
}

TEST_F(BadgeEntryTest, AllCodesAreDecrypted)
{
    const std::wstring manual = L"12\U0001F600\u00E934";
    const plant::node_entry_t e =
        entry(user_, {vfs::encrypt_text(L"FFEE"), vfs::encrypt_text(manual), vfs::encrypt_text(L"0123456789ABCDEF0")});
    EXPECT_EQ(e.flags_, 0x1Fu);
    EXPECT_EQ(e.rfid_code_, L"FFEE");
    EXPECT_EQ(e.manual_code_, manual);
    EXPECT_EQ(e.ir_code_, L"0123456789ABCDEF0");
}

TEST_F(BadgeEntryTest, NoCodeAtAll)
{
    const plant::node_entry_t e = entry(user_, {});
    EXPECT_EQ(e.flags_, 0x18u);
    EXPECT_TRUE(e.rfid_code_.empty() && e.manual_code_.empty() && e.ir_code_.empty());
}

TEST_F(BadgeEntryTest, BusAddressOfTheNearestAddressableNodeAtOrAbove)
{
    // Two levels below the block.
    plant::vertex_handle_t group = b_.node(L"Group");
    b_.attach(group, badges_);
    plant::vertex_handle_t deep = b_.node(L"Deep");
    b_.attach(deep, b_.pad(group, plant::badge_group_e));
    EXPECT_EQ(entry(deep, {}).bus_address_, 0x010203u);

    // A user that is addressable itself takes its own address.
    auto self_data = boost::make_shared<plant::node_addressable_t>(L"Self", nullptr);
    self_data->set_address(0x000407);
    plant::vertex_handle_t self = b_.plant.add_vertex(self_data);
    b_.attach(self, badges_);
    EXPECT_EQ(entry(self, {}).bus_address_, 0x000407u);

    // No addressable node above; a side link (colour 1) is no parent.
    plant::vertex_handle_t lone = b_.node(L"Lone");
    b_.attach(lone, badges_, plant::side_link_color_e);
    EXPECT_EQ(entry(lone, {}).bus_address_, 0u);
}

TEST_F(BadgeEntryTest, CopyWithVisibility)
{
    const plant::node_entry_t e = entry(user_, {vfs::encrypt_text(L"77"), vfs::encrypt_text(L"1234"), L""});
    EXPECT_EQ(plant::copy_with_visibility(e, true), e);

    const plant::node_entry_t hidden = plant::copy_with_visibility(e, false);
    EXPECT_TRUE(hidden.user_name_.empty());
    plant::node_entry_t expected = e;
    expected.user_name_.clear();
    EXPECT_EQ(hidden, expected);
    EXPECT_EQ(hidden.flags_, 0x1Bu);
}

} // namespace
