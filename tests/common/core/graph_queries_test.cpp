// Queries of the plant graph: types, names and addresses of vertices, tree ancestors,
// first-match searches and the type lists kept in the document cache.
#include "core/graph_queries.hpp"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "core/categories.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/transaction.hpp"
#include "doc_fixture.hpp"

namespace {

// root (devroot)
//  +- block (block_plim)
//  |   +- group (gq-group)
//  |   |   +- user (gq-user), also attached to `other` (its second parent)
//  |   +- dev "Door" (physical, 0x010203)
//  +- other (gq-target)
// loose group (gq-group, no parent)
//  +- lone plim device (gq-plim)
//  +- lone user (gq-user)
// area (no parent)
class GraphQueriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::doc_builder_t b(document_);
        root_ = b.node(L"Plant", &gq_root_type_);
        root_pad_ = b.pad(root_, plant::plimplant_e);
        block_ = child(b.node(L"Block", &gq_block_type_), root_pad_);
        block_pad_ = b.pad(block_, plant::plimplate_e);
        group_ = child(b.node(L"Group", &gq_group_type_), block_pad_);
        other_ = child(b.node(L"Other", &gq_target_type_), root_pad_);
        user_ = b.node(L"User", &gq_user_type_);
        child(user_, b.pad(group_, plant::badge_group_e));
        child(user_, b.pad(other_, plant::badge_group_e));
        door_ = child(b.device(L"Door", &gq_plim_type_, L"4D800001"), block_pad_);
        dynamic_cast<plant::node_addressable_t&>(document_.plant_.data(door_)).set_address(0x010203);
        loose_ = b.node(L"Loose", &gq_group_type_);
        loose_pad_ = b.pad(loose_, plant::badge_group_e);
        lone_device_ = child(b.device(L"Lone", &gq_plim_type_), loose_pad_);
        lone_user_ = child(b.node(L"Lone user", &gq_user_type_), loose_pad_);
        area_ = b.node(L"Area", &gq_area_type_);
    }

    plant::vertex_handle_t child(plant::vertex_handle_t v, plant::vertex_handle_t pad)
    {
        test::doc_builder_t(document_).attach(v, pad);
        return v;
    }

    test::test_type_t gq_root_type_{L"devroot", doc::system_kind_independent};
    test::test_type_t gq_block_type_{L"block_plim", doc::system_kind_plim};
    test::test_type_t gq_group_type_{L"gq-group", doc::system_kind_user};
    test::test_type_t gq_user_type_{L"gq-user", doc::system_kind_user};
    test::test_type_t gq_target_type_{L"gq-target", doc::system_kind_independent};
    test::test_type_t gq_plim_type_{L"gq-plim", doc::system_kind_plim};
    test::test_type_t gq_area_type_{L"area", doc::system_kind_independent};
    test::test_document_t document_;
    const plant::plant_t& plant_ = document_.plant_;
    plant::vertex_handle_t root_ = nullptr, root_pad_ = nullptr, block_ = nullptr, block_pad_ = nullptr;
    plant::vertex_handle_t group_ = nullptr, other_ = nullptr, user_ = nullptr, door_ = nullptr;
    plant::vertex_handle_t loose_ = nullptr, loose_pad_ = nullptr, lone_device_ = nullptr, lone_user_ = nullptr;
    plant::vertex_handle_t area_ = nullptr;
};

TEST_F(GraphQueriesTest, TypeNameAndAddressOfAVertex)
{
    EXPECT_EQ(plant::get_type_key(plant_, user_), L"gq-user");
    EXPECT_EQ(plant::get_named_type_key(plant_, user_), L"gq-user");
    EXPECT_EQ(plant::get_node_name(plant_, user_), L"User");
    EXPECT_EQ(plant::get_vertex_address(plant_, door_), 0x010203u);
    EXPECT_EQ(plant::get_vertex_address(plant_, user_), 0u);   // not addressable
    // Pads and the null vertex give the neutral answers.
    for (plant::vertex_handle_t v : {root_pad_, static_cast<plant::vertex_handle_t>(nullptr)}) {
        EXPECT_EQ(plant::get_type_key(plant_, v), L"");
        EXPECT_EQ(plant::get_named_type_key(plant_, v), L"");
        EXPECT_EQ(plant::get_node_name(plant_, v), L"");
        EXPECT_EQ(plant::get_vertex_address(plant_, v), 0u);
    }
}

TEST_F(GraphQueriesTest, ParentAndAncestorSearches)
{
    struct case_t {
        const char* what;
        plant::vertex_handle_t found;
        plant::vertex_handle_t expected;
    };
    const case_t cases[] = {
        {"parent: first listed", plant::find_parent_by_type(plant_, user_, {L"gq-group", L"gq-target"}), group_},
        {"parent: second parent", plant::find_parent_by_type(plant_, user_, {L"gq-target"}), other_},
        {"parent: not a grandparent", plant::find_parent_by_type(plant_, user_, {L"block_plim"}), nullptr},
        {"parent: null vertex", plant::find_parent_by_type(plant_, nullptr, {L"gq-group"}), nullptr},
        {"ancestor: up the first parents", plant::find_ancestor_by_type(plant_, user_, {L"devroot"}), root_},
        {"ancestor: nearest", plant::find_ancestor_by_type(plant_, user_, {L"devroot", L"block_plim"}), block_},
        // Only the first parent's chain is followed.
        {"ancestor: second parent never", plant::find_ancestor_by_type(plant_, user_, {L"gq-target"}), nullptr},
        {"ancestor: not itself", plant::find_ancestor_by_type(plant_, user_, {L"gq-user"}), nullptr},
        {"ancestor: off the tree", plant::find_ancestor_by_type(plant_, lone_user_, {L"devroot"}), nullptr},
        {"ancestor: null vertex", plant::find_ancestor_by_type(plant_, nullptr, {L"devroot"}), nullptr},
        {"self: itself", plant::find_self_or_ancestor_of_types(plant_, user_, {L"gq-user", L"devroot"}), user_},
        {"self: ancestor", plant::find_self_or_ancestor_of_types(plant_, user_, {L"block_plim"}), block_},
        {"self: none", plant::find_self_or_ancestor_of_types(plant_, user_, {L"gq-target"}), nullptr},
        {"self: null vertex", plant::find_self_or_ancestor_of_types(plant_, nullptr, {L""}), nullptr},
    };
    for (const case_t& c : cases)
        EXPECT_EQ(c.found, c.expected) << c.what;
}

TEST_F(GraphQueriesTest, AncestorOrSelf)
{
    EXPECT_TRUE(plant::is_ancestor_or_self(plant_, block_, user_));
    EXPECT_TRUE(plant::is_ancestor_or_self(plant_, user_, user_));
    EXPECT_TRUE(plant::is_ancestor_or_self(plant_, root_, door_));
    EXPECT_FALSE(plant::is_ancestor_or_self(plant_, other_, user_));   // a second parent
    EXPECT_FALSE(plant::is_ancestor_or_self(plant_, user_, block_));
    EXPECT_FALSE(plant::is_ancestor_or_self(plant_, nullptr, user_));
    EXPECT_FALSE(plant::is_ancestor_or_self(plant_, root_, nullptr));
}

TEST_F(GraphQueriesTest, FirstMatchSearches)
{
    test::doc_builder_t b(document_);
    const plant::vertex_handle_t second_door = b.device(L"Door", &gq_plim_type_);
    dynamic_cast<plant::node_addressable_t&>(document_.plant_.data(second_door)).set_address(0x010203);
    EXPECT_EQ(plant::find_vertex_by_name(plant_, L"Door"), door_);        // the first in vertex order
    EXPECT_EQ(plant::find_vertex_by_name(plant_, L"User"), nullptr);      // not a physical node
    EXPECT_EQ(plant::find_vertex_by_name(plant_, L"door"), nullptr);
    EXPECT_EQ(plant::find_vertex_by_type_name(plant_, L"gq-user"), user_);
    EXPECT_EQ(plant::find_vertex_by_type_name(plant_, L"GQ-USER"), nullptr);
    EXPECT_EQ(plant::find_vertex_by_type_name(plant_, L""), nullptr);     // pads have no type name
    EXPECT_EQ(plant::find_vertex_by_address(plant_, 0x010203), door_);
    EXPECT_EQ(plant::find_vertex_by_address(plant_, 0x010204), nullptr);
}

TEST_F(GraphQueriesTest, LinkedToRoot)
{
    struct case_t {
        const char* what;
        plant::vertex_handle_t vertex;
        bool linked;
    };
    test::doc_builder_t b(document_);
    const plant::vertex_handle_t other_root_ = b.node(L"Other root", &gq_group_type_);
    child(b.node(L"Other user", &gq_user_type_), b.pad(other_root_, plant::plimplant_e));
    const case_t cases[] = {
        {"null vertex", nullptr, true},
        {"area without a parent", area_, true},
        {"user below the root", user_, true},
        {"Plim device below an unlinked group", lone_device_, true},   // needs only a parent
        {"user below an unlinked group", lone_user_, false},
        {"unlinked group", loose_, false},
        {"a root of another type", other_root_, true},   // owns a root pad
    };
    for (const case_t& c : cases)
        EXPECT_EQ(doc::is_linked_to_root(plant_, c.vertex, nullptr), c.linked) << c.what;
}

TEST_F(GraphQueriesTest, TypeListsLeaveOutUnlinkedDevicesUntilTheNextTransaction)
{
    doc::vertex_list_t found;
    doc::find_vertices_of_types(document_, {L"gq-plim", L"gq-user"}, found);
    EXPECT_EQ(found, (doc::vertex_list_t{user_, door_, lone_device_}));
    doc::find_vertices_of_type(document_, L"gq-user", found);
    EXPECT_EQ(found, (doc::vertex_list_t{user_}));

    // Linking the lone user shows in the next list once the transaction has ended.
    {
        doc::transaction_t transaction(document_);
        document_.add_edge(root_pad_, loose_, 0, plant::attach_color_e);
        doc::find_vertices_of_type(document_, L"gq-user", found);
        EXPECT_EQ(found, (doc::vertex_list_t{user_}));
    }
    doc::find_vertices_of_type(document_, L"gq-user", found);
    EXPECT_EQ(found, (doc::vertex_list_t{user_, lone_user_}));
    document_.undo(document_);
    doc::find_vertices_of_type(document_, L"gq-user", found);
    EXPECT_EQ(found, (doc::vertex_list_t{user_}));
}

TEST(KeyLists, ExactEntriesOfANullEndedTable)
{
    static const wchar_t* const table[] = {L"server_sip", L"brakka-loc", nullptr};
    static const wchar_t* const empty[] = {nullptr};
    EXPECT_TRUE(doc::is_key_in_list(table, L"brakka-loc"));
    EXPECT_FALSE(doc::is_key_in_list(table, L"Brakka-loc"));
    EXPECT_FALSE(doc::is_key_in_list(table, L""));
    EXPECT_FALSE(doc::is_key_in_list(empty, L"server_sip"));
    EXPECT_FALSE(doc::is_key_in_list(nullptr, L"server_sip"));
}

TEST(KeyLists, InterchangeableVideoDistributors)
{
    test::test_type_t nuvel{L"nuvel", 0}, mono{L"nuvelmono", 0}, multi{L"nuvelmulti", 0};
    test::test_type_t other{L"gq-other", 0}, other_twin{L"gq-other", 0};
    EXPECT_TRUE(doc::are_interchangeable_nuvel_types(&nuvel, &mono));
    EXPECT_TRUE(doc::are_interchangeable_nuvel_types(&multi, &nuvel));
    EXPECT_FALSE(doc::are_interchangeable_nuvel_types(&nuvel, &other));
    EXPECT_TRUE(doc::are_interchangeable_nuvel_types(&other, &other));
    EXPECT_FALSE(doc::are_interchangeable_nuvel_types(&other, &other_twin));   // another object
    EXPECT_FALSE(doc::are_interchangeable_nuvel_types(&nuvel, nullptr));
    EXPECT_FALSE(doc::are_interchangeable_nuvel_types(nullptr, nullptr));
}

} // namespace
