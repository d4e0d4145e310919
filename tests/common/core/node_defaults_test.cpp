// What a device class inherits from the node bases when it overrides nothing, and the
// small helpers the device framework uses (address text, masked bits, child iterators,
// the pad number map, the root's short-code size).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "common/core/plant_fixture.hpp"
#include "core/device_type.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"

namespace {

class key_type_t : public doc::device_type_info_t {
public:
    explicit key_type_t(std::wstring key) : key_(std::move(key)) {}
    std::wstring get_type_key() const override { return key_; }

private:
    std::wstring key_;
};

TEST(FormatAddress, ThreeLowBytesInDecimal)
{
    const std::vector<std::pair<std::uint32_t, std::wstring>> cases = {
        {0, L"Unassigned"},          {0x010203, L"1.2.3"},   {0x010002, L"1.0.2"},
        {0xFF010203, L"1.2.3"},      {0x000001, L"0.0.1"},   {0xFFFFFF, L"255.255.255"},
        {0x0A0000, L"10.0.0"},
    };
    for (const auto& [address, text] : cases)
        EXPECT_EQ(plant::format_address(address), text) << std::hex << address;
}

TEST(GatherMaskedBits, PacksTheSelectedBitsFromBit7Down)
{
    struct case_t {
        std::uint32_t value, mask, result;
    };
    for (const case_t& c : std::vector<case_t>{{0xA6, 0xC2, 5},
                                               {0x1A6, 0x3C2, 5}, // only the low bytes count
                                               {0xFF, 0x00, 0},
                                               {0x55, 0xFF, 0x55},
                                               {0x80, 0x81, 2},
                                               {0x0F, 0xF0, 0},
                                               {0x0A, 0x0A, 3}})
        EXPECT_EQ(plant::gather_masked_bits(c.value, c.mask), c.result) << std::hex << c.value << " " << c.mask;
}

TEST(NodeDefaults, ConstructorsOfNewNodes)
{
    key_type_t type(L"plate-x");
    plant::node_plate_t plate(L"Entrance", &type, L"4D800001");
    EXPECT_TRUE(plate.mask_.empty());
    EXPECT_EQ(plate.template_, -1);
    EXPECT_TRUE(plate.label_node_association_.empty() && plate.label_file_as_json_.empty());
    EXPECT_TRUE(plate.file_template_.empty() && plate.template_name.empty());
    EXPECT_EQ(plate.get_name(), L"Entrance");
    EXPECT_EQ(plate.get_type_name(), L"plate-x");
    EXPECT_EQ(plate.get_device_type_info(), &type);
    EXPECT_EQ(plate.get_address(), 0u);
    EXPECT_EQ(plate.get_identifier(), L"4D800001");
    EXPECT_EQ(plate.copy_identifier(), L"4D800001");
    EXPECT_TRUE(plate.edited_);
    EXPECT_TRUE(plate.extra_text_.empty());
    EXPECT_EQ(plate.door_open_time_, 2);
    EXPECT_FALSE(plate.intercom_enabled_);

    plant::node_named_t untyped(L"Note", nullptr);
    EXPECT_EQ(untyped.get_type_name(), L"");
}

TEST(NodeDefaults, VirtualOperationsOfTheBases)
{
    plant::node_plate_t plate(L"P", nullptr, L"");
    plant::node_addressable_t block(L"B", nullptr);
    plant::plant_t empty;
    block.set_address(0x050607);
    plate.set_address(0x010101);

    EXPECT_EQ(plate.type(), plant::node_e);
    EXPECT_EQ(plate.category(), plant::none_e);
    EXPECT_EQ(plate.degree(), 0u);
    EXPECT_EQ(block.get_address(), 0x050607u);
    EXPECT_EQ(block.address_count(), 1);
    EXPECT_EQ(block.get_address_text(), L"");
    EXPECT_EQ(block.get_bus_address(empty, nullptr), 0x050607u);
    EXPECT_FALSE(block.check_address(empty, nullptr));
    EXPECT_EQ(block.get_address_info(empty, nullptr).address, 0u);
    EXPECT_EQ(block.get_identifier(), L"");

    EXPECT_TRUE(plate.can_program(nullptr, nullptr));
    EXPECT_EQ(plate.get_programming_protocol(empty, nullptr), nullptr);
    EXPECT_EQ(plate.get_aux(), 0);
    EXPECT_FALSE(plate.is_tarn_plate());
    EXPECT_EQ(plate.plate_extra_text(), L"");

    // node_t itself: translated "Unnamed", no pages.
    class bare_node_t : public plant::node_t {};
    bare_node_t bare;
    EXPECT_EQ(bare.get_name(), L"Unnamed");
    EXPECT_EQ(bare.clone(), nullptr);
    EXPECT_EQ(bare.add_attach_category(plant::plimplate_e), &bare);
    bare.add_attach_category(plant::area_e);
    EXPECT_TRUE(bare.attach_categories().test(plant::plimplate_e));
    EXPECT_TRUE(bare.attach_categories().test(plant::area_e));
    EXPECT_FALSE(bare.attach_categories().test(plant::none_e));
}

TEST(NodeDefaults, NameAndIdentifierExchanges)
{
    plant::node_named_t named(L"Old", nullptr);
    const plant::node_named_t before(named);
    EXPECT_EQ(named.set_name(L"New"), L"Old");
    EXPECT_EQ(named.get_name(), L"New");
    EXPECT_FALSE(named == before);

    // A named node keeps no identifier.
    EXPECT_EQ(named.set_identifier(L"1234"), L"1234");
    EXPECT_EQ(named.get_identifier(), L"");
    named.clear_identifier();
    EXPECT_EQ(named.get_name(), L"New");

    plant::node_physical_t device(L"D", nullptr, L"A1");
    EXPECT_EQ(device.set_identifier(L"B2"), L"A1");
    EXPECT_EQ(device.get_identifier(), L"B2");
    device.clear_identifier();
    EXPECT_EQ(device.get_identifier(), L"");
}

TEST(NodeDefaults, EqualityComparesOnlyTheFieldsThatMatter)
{
    key_type_t type(L"plate-x");
    plant::node_plate_t a(L"Entrance", &type, L"4D800001");
    a.label_file_as_json_["label"] = "{}";

    // Type key, cached type, edited flag and the working text are not compared.
    plant::node_plate_t b(a);
    b.type_name_ = L"other";
    b.edited_ = !a.edited_;
    b.extra_text_ = L"working";
    EXPECT_TRUE(a == b);

    auto differs = [&](auto change) {
        plant::node_plate_t copy(a);
        change(copy);
        return !(a == copy);
    };
    EXPECT_TRUE(differs([](plant::node_plate_t& n) { n.name_ = L"x"; }));
    EXPECT_TRUE(differs([](plant::node_plate_t& n) { n.template_ = 3; }));
    EXPECT_TRUE(differs([](plant::node_plate_t& n) { n.label_file_as_json_["label"] = "[]"; }));
    EXPECT_TRUE(differs([](plant::node_plate_t& n) { n.file_template_ = L"f"; }));
    EXPECT_TRUE(differs([](plant::node_plate_t& n) { n.template_name = L"t"; }));
    EXPECT_TRUE(differs([](plant::node_plate_t& n) { n.address_ = 9; }));
    EXPECT_TRUE(differs([](plant::node_plate_t& n) { n.identifier_ = L"4D800002"; }));
    EXPECT_TRUE(differs([](plant::node_plate_t& n) { n.door_open_time_ = 3; }));
    EXPECT_TRUE(differs([](plant::node_plate_t& n) { n.intercom_enabled_ = true; }));
}

TEST(NodeDefaults, CloneIsADeepCopyOfTheSameClass)
{
    key_type_t type(L"plate-x");
    plant::node_plate_t plate(L"Entrance", &type, L"ID");
    plate.add_attach_category(plant::plimplate_e);
    plate.extra_text_ = L"working";
    plate.door_open_time_ = 7;
    plate.edited_ = false;

    std::unique_ptr<plant::vertex_data_t> copy(plate.clone());
    auto* clone = dynamic_cast<plant::node_plate_t*>(copy.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(*clone == plate);
    EXPECT_EQ(clone->extra_text_, L"working");
    EXPECT_FALSE(clone->edited_);
    EXPECT_EQ(clone->get_device_type_info(), &type);
    EXPECT_TRUE(clone->attach_categories().test(plant::plimplate_e));
    clone->name_[0] = L'X';
    EXPECT_EQ(plate.get_name(), L"Entrance");

    plant::node_addressable_t block(L"B", nullptr);
    std::unique_ptr<plant::vertex_data_t> block_copy(block.clone());
    EXPECT_EQ(typeid(*block_copy), typeid(plant::node_addressable_t));
}

struct named_visitor_t : stdext::visitor_t<plant::node_named_t> {
    void visit(plant::node_named_t&) override { ++named; }
    int named = 0;
};
struct physical_visitor_t : stdext::visitor_t<plant::node_physical_t>, stdext::visitor_t<plant::node_addressable_t> {
    void visit(plant::node_physical_t&) override { ++physical; }
    void visit(plant::node_addressable_t&) override { ++addressable; }
    int physical = 0;
    int addressable = 0;
};

TEST(NodeDefaults, VisitorSeesTheLevelWhereAcceptWasLastOverridden)
{
    plant::node_plate_t plate(L"P", nullptr, L"");
    plant::node_addressable_t block(L"B", nullptr);
    plant::node_named_t note(L"N", nullptr);

    named_visitor_t only_named;
    plate.accept(only_named);
    block.accept(only_named);
    EXPECT_EQ(only_named.named, 0);
    note.accept(only_named);
    EXPECT_EQ(only_named.named, 1);

    physical_visitor_t lower;
    plate.accept(lower);
    block.accept(lower);
    note.accept(lower);
    EXPECT_EQ(lower.physical, 1);
    EXPECT_EQ(lower.addressable, 1);
}

TEST(CategoryMask, LowestOrZeroAndIntersection)
{
    plant::category_mask_t mask;
    EXPECT_EQ(mask.lowest_or_zero(), 0u);
    mask.set(plant::none_e);
    EXPECT_EQ(mask.lowest_or_zero(), 0u);
    plant::category_mask_t two;
    two.set(static_cast<plant::category_t>(5)).set(static_cast<plant::category_t>(40));
    EXPECT_EQ(two.lowest_or_zero(), 5u);
    plant::category_mask_t other;
    other.set(static_cast<plant::category_t>(40)).set(static_cast<plant::category_t>(70));
    EXPECT_EQ((two & other).lowest_or_zero(), 40u);
    EXPECT_TRUE(two.reset_all().empty());
}

TEST(RootAddress, ShortCodeSizeOfTheRootNode)
{
    test::plant_builder_t b;
    EXPECT_EQ(plant::get_root_address(b.plant), 0u);

    auto root = boost::make_shared<plant::node_root_t>(L"Plant", nullptr, L"");
    root->size_ = 4;
    plant::vertex_handle_t root_vertex = b.plant.add_vertex(root);
    b.pad(root_vertex, plant::plimplant_e);
    EXPECT_EQ(plant::get_root_address(b.plant), 4u);

    test::plant_builder_t other;
    other.pad(other.node(L"Not a root"), plant::plimplant_e);
    EXPECT_EQ(plant::get_root_address(other.plant), 0u);
}

// A node with two numbered pads and a plain pad of one category; children attached to the
// first pad with colour 0 and 1.
class ChildIteratorTest : public ::testing::Test {
protected:
    ChildIteratorTest()
    {
        node_ = b_.node(L"Panel");
        pad1_ = add_numbered(1);
        plain_ = b_.pad(node_, plant::user_group_e);
        pad2_ = add_numbered(2);
        a_ = b_.node(L"A");
        b_.attach(a_, pad1_);
        linked_ = b_.node(L"Linked");
        b_.attach(linked_, pad1_, plant::side_link_color_e);
        c_ = b_.device(L"C", L"ID");
        b_.attach(c_, pad1_);
        d_ = b_.node(L"D");
        b_.attach(d_, plain_);
    }

    plant::vertex_handle_t add_numbered(std::uint32_t number)
    {
        auto pad = b_.plant.add_vertex(boost::make_shared<plant::pad_numbered_t>(plant::user_group_e, 8, number));
        b_.plant.add_edge(node_, pad, 0, plant::own_pad_color_e);
        return pad;
    }

    test::plant_builder_t b_;
    plant::vertex_handle_t node_, pad1_, plain_, pad2_, a_, linked_, c_, d_;
};

TEST_F(ChildIteratorTest, OwnPadsOfAClassFromANode)
{
    plant::child_iterator_t<plant::pad_numbered_t> it(b_.plant, node_);
    std::vector<std::uint32_t> numbers;
    for (; !it.at_end(); ++it)
        numbers.push_back(it.typed_target()->number_);
    EXPECT_EQ(numbers, (std::vector<std::uint32_t>{1, 2}));
    EXPECT_EQ(it.target(), nullptr);
    EXPECT_EQ(it.typed_target(), nullptr);
    ++it; // nothing happens at the end
    EXPECT_TRUE(it.at_end());
}

TEST_F(ChildIteratorTest, AttachedNodesFromAPadSkipSideLinks)
{
    std::vector<plant::vertex_handle_t> seen;
    for (plant::child_iterator_t<plant::node_named_t> it(b_.plant, pad1_); !it.at_end(); ++it)
        seen.push_back(it.target());
    EXPECT_EQ(seen, (std::vector<plant::vertex_handle_t>{a_, c_}));

    plant::child_iterator_t<plant::node_physical_t> physical(b_.plant, pad1_);
    ASSERT_FALSE(physical.at_end());
    EXPECT_EQ(physical.target(), c_);
    EXPECT_EQ(physical.typed_target()->get_identifier(), L"ID");

    // Colour 0 asked for explicitly from a pad is what colour 1 chooses there.
    plant::child_iterator_t<plant::node_named_t> side(b_.plant, pad1_, plant::attach_color_e);
    EXPECT_EQ(side.target(), a_);
}

TEST_F(ChildIteratorTest, GuardedIncrementWaitsWhileInactive)
{
    plant::child_iterator_t<plant::node_named_t> it(b_.plant, pad1_);
    it.active_ = false;
    it.guarded_increment();
    EXPECT_EQ(it.target(), a_);
    it.active_ = true;
    it.guarded_increment();
    EXPECT_EQ(it.target(), c_);
    it.guarded_increment();
    EXPECT_TRUE(it.at_end());
    it.guarded_increment();
    EXPECT_TRUE(it.at_end());
}

TEST_F(ChildIteratorTest, PadNumberMapSortsAttachmentsByColour)
{
    plant::pad_number_map_t map(b_.plant, node_, plant::user_group_e);
    EXPECT_TRUE(map.bits_.empty());
    EXPECT_EQ(map.included_, (std::set<plant::vertex_handle_t>{a_, c_, d_}));
    EXPECT_EQ(map.excluded_, (std::set<plant::vertex_handle_t>{linked_}));

    plant::pad_number_map_t none(b_.plant, node_, plant::badge_group_e);
    EXPECT_TRUE(none.included_.empty() && none.excluded_.empty());

    // Link states along a walk: an included vertex switches on, an excluded one off.
    EXPECT_FALSE(map.push_state(node_));
    EXPECT_TRUE(map.push_state(a_));
    EXPECT_TRUE(map.push_state(node_));  // inherits
    EXPECT_FALSE(map.push_state(linked_));
    map.pop_state();
    map.pop_state();
    map.pop_state();
    EXPECT_FALSE(map.push_state(linked_));
}

} // namespace
