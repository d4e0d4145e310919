#include "discovery/found_devices.hpp"

#include <gtest/gtest.h>

#include "common/discovery/import_fixture.hpp"
#include "core/transaction.hpp"
#include "devtypes/user_nodes.hpp"
#include "keyed_type.hpp"

namespace {

using found_devices_fixture_t = import_test::fixture_t;

inline constexpr wchar_t found_devices_badge_key[] = L"badge";

TEST_F(found_devices_fixture_t, HoldsDeviceComparesTypeKeyAndIdentifierInUpperCase)
{
    plant::vertex_handle_t root = builder.device(L"Root", import_test::block_type(), L"");
    plant::vertex_handle_t pad = builder.pad(root, plant::plimplant_e);
    builder.attach(builder.device(L"Linked", import_test::panel_type(), L"4c12ab34"), pad);
    builder.device(L"Loose", import_test::block_type(), L"00ab12");
    auto badge = boost::make_shared<plant::node_badge_user_t>(L"Badge", test::keyed_type<found_devices_badge_key>(),
                                                              L"1111\t9abcdef0");
    document.plant_.add_vertex(badge);

    struct row_t {
        const wchar_t* key;
        const wchar_t* identifier;
        bool held;
    };
    const row_t rows[] = {
        {L"imp_panel", L"4C12AB34", true},   // linked below the root, stored in lower case
        {L"imp_panel", L"4c12ab34", true},
        {L"imp_block", L"00AB12", true},     // detached
        {L"imp_block", L"4C12AB34", false},  // same identifier, other type
        {L"imp_panel", L"4C12AB3", false},   // a prefix is not the identifier
        {L"imp_panel", L"", false},
        {L"badge", L"9ABCDEF0", true},       // a badge is known by its RFID code
        {L"badge", L"1111", false},
    };
    for (const row_t& row : rows)
        EXPECT_EQ(plant::holds_device(document, row.key, row.identifier), row.held) << row.key << " " << row.identifier;
}

TEST_F(found_devices_fixture_t, InsertCreatesDetachedNodesOnceInTheCallersTransaction)
{
    builder.device(L"Old", import_test::panel_type(), L"4C000001");
    const std::size_t undo_before = document.get_undo_list().size();
    {
        doc::transaction_t transaction(document);
        EXPECT_NE(plant::insert_found_device(document, L"imp_panel", L"4C0000AA"), nullptr);
        EXPECT_NE(plant::insert_found_device(document, L"imp_block", L"00AB12"), nullptr);
        // Already in the plant (the old node, then the one just made): nothing new.
        EXPECT_EQ(plant::insert_found_device(document, L"imp_panel", L"4c000001"), nullptr);
        EXPECT_EQ(plant::insert_found_device(document, L"imp_panel", L"4c0000aa"), nullptr);
        // No such type, or a type that makes no node.
        EXPECT_EQ(plant::insert_found_device(document, L"imp_missing", L"4C0000AB"), nullptr);
        EXPECT_EQ(plant::insert_found_device(document, L"imp_nodeless", L"51000000"), nullptr);
    }
    const std::vector<std::wstring> expected = {
        L"imp_panel|Old|4C000001",
        L"imp_panel|Panel \u00C9lan|4C0000AA",
        L"imp_block|Block|00AB12",
    };
    EXPECT_EQ(detached_devices(), expected);
    ASSERT_EQ(document.get_undo_list().size(), undo_before + 1);

    document.undo(document);
    EXPECT_EQ(detached_devices(), std::vector<std::wstring>{L"imp_panel|Old|4C000001"});
}

} // namespace
