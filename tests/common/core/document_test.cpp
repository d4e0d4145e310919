// The document: undo and redo, the saved state, edit operations (delete_node,
// attach_to_pad), gateways, version history, title, save questions, the device-type
// table, cached vertex lists, and a randomized undo/redo check against plant snapshots.
#include <random>

#include <gtest/gtest.h>

#include "core/document.hpp"
#include "doc_fixture.hpp"
#include "plant_compare.hpp"
#include "support/restore.hpp"

namespace {

using namespace test;

boost::shared_ptr<plant::vertex_data_t> new_device(const std::wstring& name, doc::device_type_info_t* type = nullptr,
                                                   const std::wstring& identifier = L"")
{
    return boost::make_shared<plant::node_physical_t>(name, type, identifier);
}

TEST(undo_redo, nothing_to_move_shows_a_message_and_changes_nothing)
{
    test_document_t document;
    message_recorder_t messages;
    document.undo(document);
    document.redo(document);
    EXPECT_EQ(messages.texts, (std::vector<std::wstring>{L"Nothing to undo", L"Nothing to redo"}));
    EXPECT_EQ(messages.styles[0] & mb_ok_e, mb_ok_e);
    EXPECT_TRUE(document.is_saved());
    EXPECT_FALSE(document.can_undo());
    EXPECT_FALSE(document.can_redo());
}

TEST(undo_redo, saved_state_is_lost_when_a_new_edit_follows_an_undo)
{
    test_document_t document;
    for (int i = 0; i < 2; ++i) {
        document.add_vertex(new_device(L"d"));
        document.end_transaction(document, true, true);
    }
    document.mark_saved();
    EXPECT_TRUE(document.is_saved());
    document.undo(document);
    EXPECT_FALSE(document.is_saved());
    document.redo(document);
    EXPECT_TRUE(document.is_saved());  // back at the saved count

    document.undo(document);
    document.add_vertex(new_device(L"e"));
    document.end_transaction(document, true, true);
    // Two commands again, but not the saved ones.
    EXPECT_EQ(document.get_undo_list().size(), 2u);
    EXPECT_FALSE(document.is_saved());
    document.undo(document);
    EXPECT_FALSE(document.is_saved());
    document.mark_saved();
    EXPECT_TRUE(document.is_saved());
}

TEST(undo_redo, committing_after_an_undo_empties_the_redo_list)
{
    test_document_t document;
    document.add_vertex(new_device(L"a"));
    document.end_transaction(document, true, true);
    document.undo(document);
    EXPECT_TRUE(document.can_redo());
    document.add_vertex(new_device(L"b"));
    document.end_transaction(document, true, true);
    EXPECT_FALSE(document.can_redo());

    // commit_transaction likewise.
    document.undo(document);
    document.add_vertex(new_device(L"c"));
    document.commit_transaction();
    EXPECT_FALSE(document.can_redo());
    EXPECT_FALSE(document.has_open_transaction());
}

class commit_counter_t : public doc::update_handler_t {
public:
    void on_commit(doc::document_t&) override { ++commits; }
    int commits = 0;
};

// Changes made while reading (one command or a sequence of them) are carried over: not an
// open transaction for the user's edit code, joined to the first step the user commits.
TEST(undo_redo, carried_over_changes_join_the_first_committed_step)
{
    for (std::size_t carried : {1u, 2u}) {
        SCOPED_TRACE(carried);
        test_document_t document;
        auto handler_ptr = std::make_shared<commit_counter_t>();
        document.set_update_handler(handler_ptr);
        commit_counter_t& handler = *handler_ptr;
        for (std::size_t i = 0; i < carried; ++i)
            document.add_vertex(new_device(L"read"));
        document.carry_loaded_changes();
        EXPECT_FALSE(document.has_open_transaction());
        EXPECT_TRUE(document.is_saved());

        // Ending or committing with nothing of the user's open does nothing.
        document.end_transaction(document, true, true);
        document.end_transaction(document, false, true);
        document.commit_transaction();
        EXPECT_EQ(document.plant_.num_vertices(), carried);
        EXPECT_TRUE(document.get_undo_list().empty());
        EXPECT_EQ(handler.commits, 0);

        // A rolled-back action takes only its own commands back, twice in a row.
        for (int round = 0; round < 2; ++round) {
            document.add_vertex(new_device(L"failed"));
            document.add_vertex(new_device(L"failed too"));
            ASSERT_TRUE(document.has_open_transaction());
            document.end_transaction(document, false, true);
            EXPECT_EQ(document.plant_.num_vertices(), carried);
            EXPECT_TRUE(document.has_carried_changes());
            EXPECT_FALSE(document.has_open_transaction());
        }
        EXPECT_EQ(handler.commits, 2);

        document.add_vertex(new_device(L"edit"));
        document.end_transaction(document, true, true);
        EXPECT_FALSE(document.has_carried_changes());
        ASSERT_EQ(document.get_undo_list().size(), 1u);
        EXPECT_FALSE(document.is_saved());
        document.undo(document);
        EXPECT_EQ(document.plant_.num_vertices(), 0u);
        EXPECT_TRUE(document.is_saved());
    }
}

class delete_node_test : public ::testing::TestWithParam<bool> {};

TEST_P(delete_node_test, removes_edges_and_own_pads_and_keeps_identified_devices_unless_forced)
{
    const bool force = GetParam();
    test_document_t document;
    doc_builder_t build(document);
    auto parent = build.device(L"parent", nullptr);
    auto parent_pad = build.pad(parent, plant::plimplates_e);
    auto device = build.device(L"device", nullptr, L"00A1B2");
    build.attach(device, parent_pad);
    auto own_pad = build.pad(device, plant::plimaccessories_e);
    auto second_pad = build.pad(device, plant::module_kb_e);
    auto child = build.device(L"child", nullptr);
    build.attach(child, own_pad);
    auto grandchild_pad = build.pad(child, plant::module_rf_e);
    (void)grandchild_pad;
    const auto device_id = document.plant_.get_vertex_id(device);
    const auto own_pad_id = document.plant_.get_vertex_id(own_pad);
    const auto second_pad_id = document.plant_.get_vertex_id(second_pad);
    const auto child_id = document.plant_.get_vertex_id(child);
    const auto before = take_snapshot(document.plant_);

    document.delete_node(device, force);
    document.end_transaction(document, true, true);

    EXPECT_EQ(document.plant_.find_vertex(own_pad_id), nullptr);
    EXPECT_EQ(document.plant_.find_vertex(second_pad_id), nullptr);
    auto left = document.plant_.find_vertex(device_id);
    if (force) {
        EXPECT_EQ(left, nullptr);
    } else {
        ASSERT_NE(left, nullptr);
        EXPECT_EQ(document.plant_.get_degree(left), 0u);
    }
    // The child stays, unattached, with its own pad.
    auto kept_child = document.plant_.find_vertex(child_id);
    ASSERT_NE(kept_child, nullptr);
    EXPECT_EQ(document.plant_.get_degree(kept_child), 1u);
    EXPECT_EQ(document.plant_.get_degree(parent_pad), 1u);

    document.undo(document);
    EXPECT_TRUE(same_plant(before, take_snapshot(document.plant_), identical_objects()));
}

INSTANTIATE_TEST_SUITE_P(force, delete_node_test, ::testing::Bool(), ::testing::PrintToStringParamName());

TEST(delete_node, identity_test_hook_decides_for_devices_without_identifier)
{
    test_document_t document;
    doc_builder_t build(document);
    auto badge = build.node(L"badge", nullptr);
    {
        test::restore_t hook(doc::document_services().has_identifier,
                             [](const plant::vertex_data_t& data) { return data.get_name() == L"badge"; });
        document.delete_node(badge, false);
    }
    document.end_transaction(document, true, true);
    EXPECT_TRUE(document.plant_.contains(badge));
}

// root -> gateways (pads of category plimplates_e); the root is found by its plimplant_e pad.
struct gateway_plant_t {
    test_document_t document;
    doc_builder_t build{document};
    test_type_t gsm_type{L"plate-gsm", doc::system_kind_independent};
    plant::vertex_handle_t root = build.node(L"root", nullptr);
    plant::vertex_handle_t root_pad = build.pad(root, plant::plimplant_e);
    plant::vertex_handle_t gateways = build.pad(root, plant::plimplates_e);

    plant::vertex_handle_t add(plant::vertex_handle_t pad, const std::wstring& name, const std::wstring& identifier,
                               doc::device_type_info_t* type = nullptr)
    {
        auto v = build.device(name, type, identifier);
        build.attach(v, pad);
        return v;
    }
};

TEST(collect_top_devices, finds_gateways_below_the_root)
{
    gateway_plant_t p;
    auto gw1 = p.add(p.gateways, L"gw1", L"123456");
    auto anonymous = p.add(p.gateways, L"gw2", L"");
    auto gsm = p.add(p.gateways, L"gsm", L"", &p.gsm_type);
    auto gw1_pad = p.build.pad(gw1, plant::plimaccessories_e);
    auto deep = p.add(gw1_pad, L"deep", L"");
    auto orphan = p.build.device(L"orphan", nullptr, L"ABCDEF");

    doc::vertex_list_t out;
    EXPECT_EQ(p.document.collect_top_devices(nullptr, out), 2u);
    EXPECT_EQ(out, (doc::vertex_list_t{gw1, gsm}));

    out.clear();
    EXPECT_EQ(p.document.collect_top_devices(deep, out), 1u);
    EXPECT_EQ(out, (doc::vertex_list_t{gw1}));

    // Nothing qualifies: 0 and no entry ("No gateway to plant!").
    for (auto vertex : {anonymous, orphan}) {
        out.clear();
        EXPECT_EQ(p.document.collect_top_devices(vertex, out), 0u);
        EXPECT_TRUE(out.empty());
    }
    test_document_t empty;
    out.clear();
    EXPECT_EQ(empty.collect_top_devices(nullptr, out), 0u);
    EXPECT_TRUE(out.empty());
}

TEST(versions, add_current_version_brings_the_history_up_to_date_once)
{
    test_document_t loaded;
    EXPECT_EQ(loaded.get_created_version(), L"N/A");
    loaded.add_current_version();
    EXPECT_EQ(loaded.software_version_, (std::vector<std::wstring>{L"N/A", L"7.1.0"}));
    loaded.add_current_version();
    EXPECT_EQ(loaded.software_version_.size(), 2u);
    EXPECT_EQ(loaded.get_created_version(), L"N/A");
    EXPECT_EQ(loaded.get_saved_version(), L"7.1.0");

    test_document_t fresh;
    fresh.set_new_document(true);
    fresh.add_current_version();
    EXPECT_EQ(fresh.software_version_, (std::vector<std::wstring>{L"7.1.0"}));

    test_document_t older;
    older.software_version_ = {L"5.2.0"};
    older.add_current_version();
    EXPECT_EQ(older.software_version_, (std::vector<std::wstring>{L"5.2.0", L"7.1.0"}));
}

TEST(title, file_name_without_folder_and_last_extension)
{
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"", L"unnamed"},
        {L"/home/x/a.b.ext", L"a.b"},
        {L"C:\\plants\\a.b.ext", L"a.b"},
        {L"a.b.ext", L"a.b"},
        {L"/home/x/plain", L"plain"},
        {L"/home/x/", L""},
        {L"/home/x.y/plant", L"plant"},
    };
    for (const auto& [file, title] : cases) {
        test_document_t document;
        document.file_ = file;
        EXPECT_EQ(document.get_title(), title) << to_utf8(file);
    }
}

TEST(ask_save_changes, answers_by_question)
{
    EXPECT_TRUE(doc::ask_save_changes(nullptr));
    test_document_t document;
    EXPECT_TRUE(doc::ask_save_changes(&document));  // saved: no question

    document.add_vertex(new_device(L"a"));
    document.end_transaction(document, true, true);
    int saves = 0;
    bool save_result = true;
    test::restore_t save_hook(doc::document_services().save, [&](doc::document_t&) {
        ++saves;
        return save_result;
    });
    struct case_t {
        int answer;
        bool save_ok;
        bool expected;
        int saves;
    };
    for (const case_t& c : {case_t{mb_result_yes_e, true, true, 1}, case_t{mb_result_yes_e, false, false, 1},
                            case_t{mb_result_no_e, true, true, 0}, case_t{mb_result_cancel_e, true, false, 0}}) {
        message_recorder_t messages(c.answer);
        saves = 0;
        save_result = c.save_ok;
        EXPECT_EQ(doc::ask_save_changes(&document), c.expected);
        EXPECT_EQ(saves, c.saves);
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_EQ(messages.texts[0], L"The document has been changed. Do you want to save it?");
    }
}

TEST(device_types, allowed_only_when_in_the_table)
{
    static const doc::device_type_ref_t table[] = {
        {L"devroot", 0, false}, {L"block_plim", 1, false}, {L"block_ossel", 1, true}, {nullptr, 0, false}};
    test_document_t document;
    EXPECT_FALSE(doc::is_device_type_allowed(document, L"devroot"));
    EXPECT_FALSE(doc::document_offers_block_ossel(document));
    document.table_ = table;
    EXPECT_TRUE(doc::is_device_type_allowed(document, L"block_plim"));
    EXPECT_FALSE(doc::is_device_type_allowed(document, L"BLOCK_PLIM"));
    EXPECT_FALSE(doc::is_device_type_allowed(document, L""));
    EXPECT_TRUE(doc::document_offers_block_ossel(document));
}

TEST(cache, vertex_lists_expire_at_end_of_transaction_and_on_undo_and_redo)
{
    test_document_t document;
    test_type_t server(L"server_sip", doc::system_kind_ip);
    test_type_t root_type(L"devroot", doc::system_kind_independent);
    auto root = document.add_vertex(boost::make_shared<plant::node_named_t>(L"root", &root_type));
    auto root_pad = document.add_vertex(boost::make_shared<plant::pad_t>(plant::ipplant_e, 64));
    document.add_edge(root, root_pad, 0, plant::own_pad_color_e);
    // A server below the root (a system device needs only a parent to count as linked).
    auto add_server = [&](const wchar_t* name) {
        auto v = document.add_vertex(new_device(name, &server));
        document.add_edge(root_pad, v, 0, plant::attach_color_e);
        return v;
    };
    doc::vertex_list_t found;
    auto first = add_server(L"s1");
    auto loose = document.add_vertex(new_device(L"loose", &server));
    document.end_transaction(document, true, true);
    found = {loose, root};   // replaced, not appended to
    doc::find_vertices_of_types(document, {L"server_sip", L"brakka-loc"}, found);
    EXPECT_EQ(found, (doc::vertex_list_t{first}));
    EXPECT_TRUE(document.has_cache_data(L"server_sip-CACHE"));

    // Cached until the transaction ends.
    auto second = add_server(L"s2");
    found.clear();
    doc::find_vertices_of_types(document, {L"server_sip"}, found);
    EXPECT_EQ(found.size(), 1u);
    document.end_transaction(document, true, true);
    EXPECT_FALSE(document.has_cache_data(L"server_sip-CACHE"));
    found.clear();
    doc::find_vertices_of_types(document, {L"server_sip"}, found);
    EXPECT_EQ(found, (doc::vertex_list_t{first, second}));

    // An undo removes the second server: the cached list must not name it any more.
    document.undo(document);
    found.clear();
    doc::find_vertices_of_types(document, {L"server_sip"}, found);
    EXPECT_EQ(found, (doc::vertex_list_t{first}));
    document.redo(document);
    found.clear();
    doc::find_vertices_of_types(document, {L"server_sip"}, found);
    EXPECT_EQ(found.size(), 2u);

    // A server removed inside the transaction that cached the list is left out (flagging
    // it would touch a vertex that is gone).
    first = document.plant_.find_vertex(document.plant_.get_vertex_id(first));
    plant::edge_handle_t first_edge;
    ASSERT_TRUE(plant::find_edge(document.plant_, document.plant_.find_vertex(document.plant_.get_vertex_id(root_pad)),
                                 first, first_edge));
    document.remove_edge(first_edge);
    document.remove_vertex(first);
    found.clear();
    doc::find_vertices_of_types(document, {L"server_sip"}, found);
    EXPECT_EQ(found.size(), 1u);
    doc::update_server_nodes(document);
    document.end_transaction(document, true, true);
}

TEST(cache, deleting_a_call_server_with_attached_devices_flags_only_live_vertices)
{
    test_document_t document;
    doc_builder_t build(document);
    test_type_t server_type(L"server_sip", doc::system_kind_ip, &doc::details::update_strategy_srv_only_t::instance());
    test_type_t module_type(L"module-test", doc::system_kind_ip,
                            &doc::details::update_strategy_edge_owner_t::instance());
    auto server = build.device(L"server", &server_type);
    auto pad = build.pad(server, plant::plimaccessories_e);
    auto module = build.device(L"module", &module_type);
    build.attach(module, pad);
    const auto before = take_snapshot(document.plant_);

    // The server's strategy caches the call servers while its edges are removed; the
    // module's strategy asks for them again while the server's pads are deleted, after the
    // server itself has left the plant.
    document.delete_node(server, true);
    document.end_transaction(document, true, true);
    EXPECT_FALSE(document.plant_.contains(server));
    EXPECT_TRUE(build.edited(module));
    document.undo(document);
    EXPECT_TRUE(same_plant(before, take_snapshot(document.plant_)));
}

TEST(note_changed_vertex, flags_vertex_and_ancestors_once_per_transaction)
{
    test_document_t document;
    doc_builder_t build(document);
    auto top = build.device(L"top", nullptr);
    auto top_pad = build.pad(top, plant::plimplates_e);
    auto middle = build.device(L"middle", nullptr);
    build.attach(middle, top_pad);
    auto middle_pad = build.pad(middle, plant::plimaccessories_e);
    auto leaf = build.device(L"leaf", nullptr);
    build.attach(leaf, middle_pad);
    auto other = build.device(L"other", nullptr);

    document.note_changed_vertex(document.plant_, leaf);
    EXPECT_TRUE(build.edited(leaf));
    EXPECT_TRUE(build.edited(middle));
    EXPECT_TRUE(build.edited(top));
    EXPECT_FALSE(build.edited(other));
    ASSERT_TRUE(document.has_open_transaction());
    auto* sequence = dynamic_cast<doc::command_seq_t*>(document.get_open_transaction().get());
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(sequence->commands().size(), 3u);
    // Ancestors first.
    EXPECT_EQ(dynamic_cast<doc::command_vertex_data_t&>(*sequence->commands()[0]).id(),
              document.plant_.get_vertex_id(top));

    // Once per transaction: cleared behind its back, it is not flagged again...
    dynamic_cast<plant::node_physical_t&>(document.plant_.data(middle)).edited_ = false;
    document.note_changed_vertex(document.plant_, leaf);
    EXPECT_FALSE(build.edited(middle));
    document.end_transaction(document, true, true);
    // ...until the transaction has ended.
    document.note_changed_vertex(document.plant_, middle);
    EXPECT_TRUE(build.edited(middle));
    document.end_transaction(document, false, true);
    EXPECT_FALSE(build.edited(middle));

    // A vertex removed in the transaction is forgotten: its handle may come back for a new
    // vertex, which must still be flagged.
    document.note_changed_vertex(document.plant_, other);
    ASSERT_TRUE(document.get_changed_set().count(other));
    document.remove_vertex(other);
    EXPECT_FALSE(document.get_changed_set().count(other));
    document.end_transaction(document, true, true);
}

// ---- randomized undo/redo -----------------------------------------------------------------

class random_editor_t {
public:
    explicit random_editor_t(unsigned seed) : random_(seed)
    {
        doc_builder_t build(document_);
        auto root = build.node(L"root", &root_type_);
        build.pad(root, plant::plimplant_e, 1);
        auto plates = build.pad(root, plant::plimplates_e, 8);
        for (int i = 0; i < 3; ++i) {
            auto panel = build.device(L"panel" + std::to_wstring(i), &panel_type_, i ? L"" : L"A0B1C2");
            build.attach(panel, plates);
            auto modules = build.pad(panel, plant::plimaccessories_e, 4);
            auto module = build.device(L"module" + std::to_wstring(i), &module_type_);
            build.attach(module, modules);
            build.pad(module, plant::user_group_e, 2);
        }
    }

    test_document_t& document() { return document_; }

    // One user action of one to three random edits.
    void edit()
    {
        const int count = 1 + pick(3);
        for (int i = 0; i < count; ++i)
            edit_once();
    }

private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }

    plant::vertex_handle_t any_vertex(int type = -1)
    {
        std::vector<plant::vertex_handle_t> all;
        plant::for_each_vertex(document_.plant_, [&](plant::vertex_handle_t v) {
            if (type < 0 || document_.plant_.data(v).type() == type)
                all.push_back(v);
        });
        return all.empty() ? nullptr : all[pick(static_cast<int>(all.size()))];
    }

    void edit_once()
    {
        auto& plant = document_.plant_;
        switch (pick(7)) {
        case 0: {  // a new device, perhaps with a pad of its own
            doc::device_type_info_t* types[] = {nullptr, &panel_type_, &module_type_};
            auto data = new_device(L"new" + std::to_wstring(++names_), types[pick(3)], pick(2) ? L"" : L"FF0011");
            auto device = document_.add_vertex(data);
            if (pick(2)) {
                auto pad = document_.add_vertex(boost::make_shared<plant::pad_t>(plant::plimaccessories_e, 3));
                document_.add_edge(device, pad, 0, plant::own_pad_color_e);
            }
            break;
        }
        case 1:
            if (auto v = any_vertex())
                document_.delete_node(v, pick(2) == 0);
            break;
        case 2: {
            auto pad = any_vertex(plant::pad_e);
            auto node = any_vertex(plant::node_e);
            if (pad && node)
                document_.add_edge(pad, node, pick(5) - 2, pick(2));
            break;
        }
        case 3: {
            auto v = any_vertex();
            if (v && plant.get_degree(v)) {
                auto [it, end] = plant.incident_edges(v);
                std::advance(it, pick(static_cast<int>(plant.get_degree(v))));
                document_.remove_edge(*it);
            }
            break;
        }
        case 4: {
            auto v = any_vertex();
            if (!v)
                break;
            boost::shared_ptr<plant::vertex_data_t> copy(plant.data(v).clone());
            if (auto* named = dynamic_cast<plant::node_named_t*>(copy.get()))
                named->name_ += L"'";
            document_.update_vertex(v, copy, pick(2) ? &doc::details::update_strategy_plates_t::instance() : nullptr);
            break;
        }
        case 5:
            if (auto v = any_vertex(plant::node_e))
                document_.flag_vertex(v, pick(2) == 0, false);
            break;
        case 6:
            if (auto v = any_vertex(plant::node_e))
                document_.note_changed_vertex(plant, v);
            break;
        }
    }

    std::mt19937 random_;
    test_document_t document_;
    test_type_t root_type_{L"devroot", doc::system_kind_independent};
    test_type_t panel_type_{L"plate-test", doc::system_kind_plim, &doc::details::update_strategy_plates_t::instance()};
    test_type_t module_type_{L"module-test", doc::system_kind_plim,
                             &doc::details::update_strategy_edge_owner_t::instance()};
    int names_ = 0;
};

class random_undo_redo_test : public ::testing::TestWithParam<unsigned> {};

TEST_P(random_undo_redo_test, undo_all_gives_the_original_and_redo_all_the_edited_plant)
{
    random_editor_t editor(GetParam());
    auto& document = editor.document();
    std::mt19937 random(GetParam() * 7919u + 1u);
    compare_options_t options = identical_objects();
    // Undo puts a removed edge back where it stood, so every incident list keeps its order.
    options.edge_order = true;

    // The states that undo and redo can reach, and where the document stands among them.
    std::vector<plant_snapshot_t> states{take_snapshot(document.plant_)};
    std::size_t position = 0;

    for (int step = 0; step < 300; ++step) {
        const int action = std::uniform_int_distribution<int>(0, 19)(random);
        if (action < 2 && position > 0) {
            document.undo(document);
            --position;
        } else if (action < 3 && position + 1 < states.size()) {
            document.redo(document);
            ++position;
        } else {
            editor.edit();
            if (!document.has_open_transaction())
                continue;
            if (action < 6) {
                document.end_transaction(document, false, true);
            } else {
                document.end_transaction(document, true, true);
                states.resize(position + 1);
                states.push_back(take_snapshot(document.plant_));
                ++position;
            }
        }
        ASSERT_TRUE(same_plant(states[position], take_snapshot(document.plant_), options))
            << "step " << step << " seed " << GetParam();
    }

    while (document.can_undo())
        document.undo(document);
    EXPECT_TRUE(same_plant(states.front(), take_snapshot(document.plant_), options));
    while (document.can_redo())
        document.redo(document);
    EXPECT_TRUE(same_plant(states.back(), take_snapshot(document.plant_), options));
}

INSTANTIATE_TEST_SUITE_P(seeds, random_undo_redo_test, ::testing::Values(1u, 2u, 3u, 42u, 2026u),
                         ::testing::PrintToStringParamName());

} // namespace
