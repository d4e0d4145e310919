// Which devices a link of the unit view's categories flags for programming.
#include "views/link_update_strategy.hpp"

#include <gtest/gtest.h>

#include <set>

#include "core/transaction.hpp"
#include "views_fixture.hpp"

namespace {

using plant::vertex_handle_t;
using names_t = std::set<std::wstring>;

// root (independent)
//   Zefra block ZB (Plim)
//     Zefra plate ZP (IP)
//     Tarn block TB (block_tarn)
//       Tarn plate TP (Tarn)
//       device D (Tarn)
//   server S (server_sip)
//   user U (user-like)
class link_strategy_test : public ::testing::Test {
protected:
    link_strategy_test() : build(document)
    {
        root = build.node(L"devroot", L"root", nullptr);
        zb = build.node(L"block_plim", L"ZB", root, true);
        zp = build.node(L"plate_ip", L"ZP", zb, true);
        tb = build.node(L"block_tarn", L"TB", zb, true);
        tp = build.node(L"plate_tarn", L"TP", tb, true);
        d = build.node(L"plate_tarn", L"D", tb, true);
        server = build.node(L"server_sip", L"S", root, true);
        user = build.node(L"user_plain", L"U", root, true);
        plant::for_each_vertex(document.plant_, [this](vertex_handle_t v) {
            if (auto* physical = dynamic_cast<plant::node_physical_t*>(&document.plant_.data(v)))
                physical->edited_ = false;
        });
    }

    names_t flagged()
    {
        names_t out;
        plant::for_each_vertex(document.plant_, [&](vertex_handle_t v) {
            auto* physical = dynamic_cast<plant::node_physical_t*>(&document.plant_.data(v));
            if (physical && physical->edited_)
                out.insert(physical->get_name());
        });
        return out;
    }

    test::test_document_t document;
    views_test::plant_builder_t build;
    vertex_handle_t root, zb, zp, tb, tp, d, server, user;
};

TEST_F(link_strategy_test, for_category_chooses_by_link_category)
{
    using strategy_t = doc::physical_parent_update_strategy_t;
    EXPECT_EQ(strategy_t::for_category(plant::user_group_e), strategy_t::for_category(plant::user_visible_e));
    EXPECT_NE(strategy_t::for_category(plant::selfact_e), strategy_t::for_category(plant::badge_reader_e));
    EXPECT_EQ(strategy_t::for_category(plant::numbered_e), nullptr);
    auto* selfact = dynamic_cast<strategy_t*>(strategy_t::for_category(plant::selfact_e));
    ASSERT_NE(selfact, nullptr);
    EXPECT_EQ(selfact->category(), plant::selfact_e);
}

TEST_F(link_strategy_test, a_link_flags_the_devices_its_category_asks_for)
{
    struct case_t {
        const char* what;
        plant::category_t category;
        vertex_handle_t link_from;  // the vertex linked
        vertex_handle_t pad_owner;
        names_t expected;
    };
    const case_t cases[] = {
        {"calls: the plate and the call servers, not the user", plant::user_group_e, user, zp, {L"ZP", L"S"}},
        {"index: the same", plant::user_visible_e, user, tp, {L"TP", L"S"}},
        {"calls on an independent owner: the servers only", plant::user_group_e, user, root, {L"S"}},
        {"activation from a Tarn plate stops at the Tarn block", plant::selfact_e, d, tp, {L"D", L"TB"}},
        {"activation from a Zefra plate passes the Tarn block", plant::selfact_e, d, zp, {L"D", L"TB", L"ZB"}},
        {"access control from the reader's parent up to the Tarn block", plant::badge_reader_e, user, d, {L"TB"}},
        {"access control of a Zefra reader", plant::badge_reader_e, user, zp, {L"ZB"}},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        vertex_handle_t pad = build.pad(c.pad_owner, c.category);
        plant::for_each_vertex(document.plant_, [this](vertex_handle_t v) {
            if (auto* physical = dynamic_cast<plant::node_physical_t*>(&document.plant_.data(v)))
                physical->edited_ = false;
        });
        {
            doc::transaction_t transaction(document);
            document.add_edge(c.link_from, pad, 0, plant::attach_color_e,
                              doc::physical_parent_update_strategy_t::for_category(c.category));
        }
        EXPECT_EQ(flagged(), c.expected);
    }
}

TEST_F(link_strategy_test, the_plate_only_strategy_flags_nothing_from_mark_vertex)
{
    doc::transaction_t transaction(document);
    doc::physical_parent_update_strategy_t::for_category(plant::user_group_e)
        ->mark_vertex(document, zp, &document.plant_.data(zp));
    transaction.commit();
    EXPECT_TRUE(flagged().empty());
}

} // namespace
