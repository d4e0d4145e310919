// The receivers' context menus and the call-link commands: which entries each class adds,
// the apartment's master choice as one undo step, and the clean-up and Ossel flag of the
// forward links.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/transaction.hpp"
#include "receiver_pages_fixture.hpp"
#include "receivers/receiver_commands.hpp"
#include "programming/program_commands.hpp"
#include "receivers/receiver_menus.hpp"
#include "shell/folders.hpp"
#include "support/restore.hpp"

namespace receiver_pages_test {
namespace {

class ReceiverMenus : public testing::Test, public fixture_t {
protected:
    std::vector<plant::node_menu_item_t> menu(vertex_handle_t vertex)
    {
        std::vector<plant::node_menu_item_t> items;
        static_cast<plant::node_t&>(graph().data(vertex)).fill_context_menu(document, items, vertex);
        return items;
    }
    const plant::node_menu_item_t* entry(vertex_handle_t vertex, const std::wstring& caption)
    {
        static std::vector<plant::node_menu_item_t> kept;
        kept = menu(vertex);
        auto it = std::find_if(kept.begin(), kept.end(), [&](const auto& item) { return item.caption == caption; });
        return it == kept.end() ? nullptr : &*it;
    }
    void choose(vertex_handle_t vertex, const std::wstring& caption)
    {
        const plant::node_menu_item_t* item = entry(vertex, caption);
        ASSERT_NE(item, nullptr) << "no entry " << std::string(caption.begin(), caption.end());
        ASSERT_TRUE(static_cast<bool>(item->action));
        auto action = item->action;
        action();
    }
    std::uint32_t master(vertex_handle_t vertex) { return node<plant::node_receiver_halvex_fenn_t>(vertex).master_; }
};

TEST_F(ReceiverMenus, call_is_offered_for_receivers_with_an_identifier_only)
{
    for (vertex_handle_t receiver : {loose, vosk, jqa, simple, kestro_b, wifi, labels}) {
        SCOPED_TRACE(node<plant::node_named_t>(receiver).get_name());
        EXPECT_EQ(entry(receiver, L"Call..."), nullptr);
        node<plant::node_physical_t>(receiver).set_identifier(L"60012345");
        const plant::node_menu_item_t* call = entry(receiver, L"Call...");
        ASSERT_NE(call, nullptr);
        EXPECT_EQ(call->image, L"call.png");
        EXPECT_TRUE(static_cast<bool>(call->action));
    }
    // The distributors, the oqf-wze device and the switchboard have no test call.
    for (vertex_handle_t other : {spare, oqf, board}) {
        node<plant::node_physical_t>(other).set_identifier(L"A0012399");
        EXPECT_EQ(entry(other, L"Call..."), nullptr);
    }
}

// The folder dialog answers with the folder it is given.
struct folder_answer_t : vfs::file_dialogs_t {
    bool show_file_dialog(bool, const std::wstring&, const std::wstring&, const std::wstring&, const std::wstring&,
                          std::wstring&) override
    {
        return false;
    }
    bool show_folder_dialog(const std::wstring&, const std::wstring&, std::wstring& chosen) override
    {
        chosen = folder;
        return !folder.empty();
    }
    std::wstring folder;
};

TEST_F(ReceiverMenus, the_switchboard_file_is_offered_with_an_identifier_only_and_written_by_its_entry)
{
    EXPECT_EQ(entry(board, L"Build SD users file"), nullptr);
    node<plant::node_physical_t>(board).set_identifier(L"45012345");
    EXPECT_NE(entry(board, L"Build SD users file"), nullptr);
    EXPECT_EQ(entry(loose, L"Build SD users file"), nullptr);

    auto dialogs = std::make_shared<folder_answer_t>();
    test::installed_t installed(vfs::set_file_dialogs, std::shared_ptr<vfs::file_dialogs_t>(dialogs));
    char folder_template[] = "/tmp/rcv_menu_XXXXXX";
    const std::filesystem::path folder = ::mkdtemp(folder_template);
    dialogs->folder = folder.wstring();
    choose(board, L"Build SD users file");
    EXPECT_GT(std::filesystem::file_size(folder / "sb_data.tarn"), 0u);
    EXPECT_TRUE(messages().empty());
    std::filesystem::remove_all(folder);
}

// The state marker goes in front, as the project names every state icon ("U-" + name).
TEST_F(ReceiverMenus, make_master_moves_the_apartment_master_in_one_undo_step)
{
    ASSERT_EQ(master(kestro_a), 1u);
    EXPECT_NE(entry(kestro_a, L"Make slave"), nullptr);
    EXPECT_EQ(entry(kestro_a, L"Make master"), nullptr);
    choose(kestro_b, L"Make master");
    EXPECT_EQ(master(kestro_a), 0u);
    EXPECT_EQ(master(kestro_b), 1u);
    EXPECT_EQ(undo_steps(), 1u);
    EXPECT_EQ(node<plant::node_receiver_halvex_fenn_t>(kestro_b).get_icon(&graph(), kestro_b), L"U-master-KESTRO.ico");
    EXPECT_NE(entry(kestro_b, L"Make slave"), nullptr);

    document.undo(document);
    EXPECT_EQ(master(kestro_a), 1u);
    EXPECT_EQ(master(kestro_b), 0u);
}

// The program registers the receivers' entries before the base entries of every node: the
// base entries still come first, the Halvex entry after its receiver class's.
TEST_F(ReceiverMenus, the_base_entries_come_first_whichever_registered_first)
{
    test::restore_t<lz::class_registry_t<plant::menu_entries_t>> saved{plant::node_menus()};
    plant::node_menus().clear();
    plant::install_receiver_menus();
    plant::node_menus().add<plant::node_named_t>(&net::append_node_menu_entries);
    node<plant::node_physical_t>(kestro_a).set_identifier(L"60012345");
    std::vector<std::wstring> captions;
    for (const plant::node_menu_item_t& item : menu(kestro_a))
        captions.push_back(item.caption);
    ASSERT_GE(captions.size(), 3u);
    EXPECT_EQ(captions.front(), L"Collect ID");
    EXPECT_EQ(std::vector<std::wstring>(captions.end() - 2, captions.end()),
              (std::vector<std::wstring>{L"Call...", L"Make slave"}));
}

TEST_F(ReceiverMenus, make_slave_leaves_the_apartment_without_master)
{
    choose(kestro_a, L"Make slave");
    EXPECT_EQ(master(kestro_a), 0u);
    EXPECT_EQ(master(kestro_b), 0u);
    EXPECT_EQ(node<plant::node_receiver_halvex_fenn_t>(kestro_a).get_icon(&graph(), kestro_a), L"U-KESTRO.ico");
    EXPECT_EQ(undo_steps(), 1u);
}

TEST_F(ReceiverMenus, a_receiver_without_apartment_simply_becomes_master)
{
    // Another apartment's master is left alone.
    const vertex_handle_t loner = receiver<plant::node_receiver_halvex_fenn_t>(L"Loner", L"halvex_7_tarn", 0x0150, tree);
    choose(loner, L"Make master");
    EXPECT_EQ(master(loner), 1u);
    EXPECT_EQ(master(kestro_a), 1u);
}

// ---- link commands ----------------------------------------------------------------------------------

TEST_F(ReceiverMenus, the_call_programming_clean_up_removes_every_forward_link_in_one_undo_step)
{
    // A forward pad holding three links (an older file), one holding one, one empty.
    link(loose, plant::callprog_e, outside);
    link(loose, plant::callprog_e, lone);
    link(loose, plant::callprog_e, flat2);
    link(vosk, plant::callprog_e, flat1);
    link(vosk, plant::calls_e, flat2);
    {
        doc::transaction_t transaction(document);
        plant::remove_call_programming_links(document);
    }
    EXPECT_TRUE(links(loose, plant::callprog_e).empty());
    EXPECT_TRUE(links(vosk, plant::callprog_e).empty());
    EXPECT_EQ(links(vosk, plant::calls_e), std::vector<vertex_handle_t>{flat2});
    EXPECT_TRUE(edited(loose));
    EXPECT_TRUE(edited(vosk));
    EXPECT_FALSE(edited(jqa));
    EXPECT_EQ(undo_steps(), 1u);

    document.undo(document);
    EXPECT_EQ(links(loose, plant::callprog_e), (std::vector<vertex_handle_t>{outside, lone, flat2}));
    EXPECT_EQ(links(vosk, plant::callprog_e), std::vector<vertex_handle_t>{flat1});
    EXPECT_FALSE(edited(loose));
}

TEST(ReceiverLinkCommands, a_link_flags_its_ossel_block_where_ossel_is_offered_or_no_server_is_linked)
{
    struct case_t {
        const char* name;
        table_e table;
        bool server;
        bool flagged;
    };
    for (const case_t& c : {case_t{"Ossel offered, with a server", table_e::ossel, true, true},
                            case_t{"not offered, serverless", table_e::tarn, false, true},
                            case_t{"not offered, with a server", table_e::tarn, true, false}}) {
        SCOPED_TRACE(c.name);
        fixture_t f;
        f.document.table_ = c.table;
        f.add_ossel_area();
        if (c.server)
            f.add_server();
        f.link(f.inner_receiver, plant::callprog_e, f.inner_unit);
        plant::edge_handle_t edge;
        ASSERT_TRUE(plant::find_edge(f.graph(), f.graph().find_pad(f.inner_receiver, plant::callprog_e), f.inner_unit,
                                     edge));
        {
            doc::transaction_t transaction(f.document);
            plant::flag_ossel_block_of_link(f.document, edge);
        }
        EXPECT_EQ(f.edited(f.ossel), c.flagged);
        EXPECT_FALSE(f.edited(f.inner_block));
    }
    // A link whose owner lies in no Ossel block flags nothing.
    fixture_t f;
    f.document.table_ = table_e::ossel;
    f.add_ossel_area();
    f.link(f.loose, plant::callprog_e, f.outside);
    plant::edge_handle_t edge;
    ASSERT_TRUE(plant::find_edge(f.graph(), f.graph().find_pad(f.loose, plant::callprog_e), f.outside, edge));
    plant::flag_ossel_block_of_link(f.document, edge);
    EXPECT_FALSE(f.edited(f.ossel));
}

} // namespace
} // namespace receiver_pages_test
