// For every plant kind and every type its palette offers, the drop rule, the "Add" menu and the
// refusal text agree: the menu on a device offers exactly the types whose drop rule takes it, a
// refusal that says where the device goes names only kinds the plant kind offers, that can be
// added (or that hang where it would go) and never the device pointed at, and the palette draws
// a row under a device only when that kind of device takes it. Checked on the new plant of each
// kind and on the plant grown from it by placing every offered type where it first fits.
#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "common/ip_catalogue/ip_wizard_fixture.hpp"
#include "core/plant_types.hpp"
#include "views/devices_view.hpp"

namespace ip_wizard_test {
namespace {

using gui::headless::fake_menu_t;

struct entry_t {
    gui::tree_item_t* item;
    gui::tree_item_t* parent;
    doc::dragndrop_handler_t* handler;
    std::wstring text;
};

struct kind_view_t {
    explicit kind_view_t(doc::document_t& document)
        : frame(gui::headless::window_kind_e::frame_e), notebook(frame.make_notebook(nullptr)),
          view(doc::view_tree_t::create(document, notebook.get()))
    {
        std::function<void(gui::tree_item_t*)> walk = [&](gui::tree_item_t* item) {
            for (gui::tree_item_t* child : view->palette()->get_children(item)) {
                entries.push_back(
                    {child, item, doc::view_tree_t::palette_handler(child), view->palette()->get_item_text(child)});
                walk(child);
            }
        };
        walk(nullptr);
    }
    gui::headless::window_t frame;
    std::unique_ptr<gui::widget_factory_t> notebook;
    std::shared_ptr<doc::view_tree_t> view;
    std::vector<entry_t> entries;
};

std::wstring kind_of(const plant::plant_t& plant, vertex_handle_t v)
{
    const doc::device_type_info_t* type = plant.data(v).get_device_type_info();
    return type ? type->get_display_name() : plant::get_node_name(plant, v);
}

// The names listed after `head` up to `end`, split at ", ".
names_t listed_after(const std::wstring& text, const std::wstring& head, const std::wstring& end)
{
    names_t names;
    const std::size_t start = text.find(head);
    if (start == std::wstring::npos)
        return names;
    const std::size_t from = start + head.size();
    const std::wstring list = text.substr(from, text.find(end, from) - from);
    for (std::size_t at = 0;;) {
        const std::size_t comma = list.find(L", ", at);
        names.push_back(list.substr(at, comma == std::wstring::npos ? std::wstring::npos : comma - at));
        if (comma == std::wstring::npos)
            break;
        at = comma + 2;
    }
    return names;
}

struct placement_agreement : ip_wizard_fixture_t {
    std::vector<vertex_handle_t> nodes()
    {
        std::vector<vertex_handle_t> out;
        plant::for_each_vertex(graph(), [&](vertex_handle_t v) {
            if (dynamic_cast<const plant::node_named_t*>(&graph().data(v)))
                out.push_back(v);
        });
        return out;
    }

    // Some device of the plant takes a device of the kind named (by its palette text).
    bool placeable(const kind_view_t& kinds, const std::wstring& name)
    {
        for (const entry_t& e : kinds.entries)
            if (e.handler && e.text == name)
                for (vertex_handle_t v : nodes())
                    if (e.handler->accepts(v) != 0)
                        return true;
        return false;
    }

    void check_stage(kind_view_t& kinds, const std::string& stage)
    {
        SCOPED_TRACE(stage);
        std::set<std::wstring> offered;
        for (const entry_t& e : kinds.entries)
            offered.insert(e.text);
        const std::vector<vertex_handle_t> vertices = nodes();
        for (vertex_handle_t v : vertices) {
            // The Add menu offers the types whose drop rule takes the device, each text once.
            std::set<std::wstring> taking;
            for (const entry_t& e : kinds.entries)
                if (e.handler && e.handler->accepts(v) != 0)
                    taking.insert(e.text);
            // (An alias is never offered an IP block.)
            if (plant::get_type_key(graph(), v) == doc::typeinfo::alias_generic_sip)
                taking.erase(L"IP block");
            gui::tree_item_t* item = kinds.view->wrapper().reveal_item(v);
            if (!item)
                continue;
            fake_menu_t add(&kinds.frame, L"Add");
            kinds.view->build_add_menu(item, &add);
            const names_t labels = add.labels();
            EXPECT_EQ(std::set<std::wstring>(labels.begin(), labels.end()), taking)
                << to_utf8(plant::get_node_name(graph(), v));
        }
        // Each refusal once per kind of device refused.
        std::set<std::pair<std::wstring, std::wstring>> seen;
        for (const entry_t& e : kinds.entries) {
            if (!e.handler || !e.handler->get_device_type())
                continue;
            for (vertex_handle_t v : vertices) {
                if (e.handler->accepts(v) != 0 || !seen.insert({e.text, kind_of(graph(), v)}).second)
                    continue;
                const std::wstring text = doc::drop_refusal_text(*document, *e.handler, v);
                SCOPED_TRACE(to_utf8(text));
                EXPECT_FALSE(text.empty());
                for (const std::wstring& name :
                     listed_after(text, L"add a device that takes it first (", L"), then place")) {
                    EXPECT_TRUE(offered.count(name)) << to_utf8(name);
                    EXPECT_NE(name, kind_of(graph(), v));
                    EXPECT_NE(name, e.text);
                    EXPECT_TRUE(placeable(kinds, name)) << to_utf8(name);
                }
                // "add X first, then Y under it, ...": X can be added now.
                const names_t chain = listed_after(text, L"takes it yet: add ", L" first, then");
                if (text.find(L" first, then") != std::wstring::npos && !chain.empty()) {
                    const std::wstring first = chain.front();
                    EXPECT_TRUE(offered.count(first)) << to_utf8(first);
                    EXPECT_NE(first, kind_of(graph(), v));
                    EXPECT_TRUE(placeable(kinds, first)) << to_utf8(first);
                }
                for (const std::wstring& name :
                     listed_after(text.substr(0, text.size() - 1), L"Place it under: ", L"\n")) {
                    bool found = false;
                    // The plant's root is named as the plant, by its name.
                    const std::wstring plant_prefix = L"the plant ";
                    if (name.rfind(plant_prefix, 0) == 0) {
                        const vertex_handle_t root = plant::find_root_node(graph());
                        found = root && plant::get_node_name(graph(), root) == name.substr(plant_prefix.size()) &&
                                e.handler->accepts(root) != 0;
                    }
                    for (vertex_handle_t w : vertices)
                        found = found || (kind_of(graph(), w) == name && e.handler->accepts(w) != 0);
                    EXPECT_TRUE(found) << to_utf8(name);
                }
            }
        }
    }

    // Places one node of every offered type not yet placed where it first fits (its node made
    // and attached as a drop links it, without its wizard); false when nothing more fits.
    bool grow(const kind_view_t& kinds, std::set<std::wstring>& placed)
    {
        bool grown = false;
        for (const entry_t& e : kinds.entries) {
            doc::device_type_info_t* type = e.handler ? e.handler->get_device_type() : nullptr;
            if (!type || placed.count(type->get_type_key()))
                continue;
            for (vertex_handle_t v : nodes()) {
                const int category = e.handler->accepts(v);
                if (category == 0)
                    continue;
                doc::node_init_t init;
                init.name = e.text;
                const vertex_handle_t made = type->create_node(*document, init);
                if (made && document->attach_to_pad(v, made, static_cast<plant::category_t>(category))) {
                    placed.insert(type->get_type_key());
                    grown = true;
                }
                break;
            }
        }
        settle();
        return grown;
    }
};

TEST_F(placement_agreement, drop_rule_add_menu_refusal_and_palette_agree_for_every_plant_kind)
{
    for (const doc::document_type_t& kind : doc::document_types()) {
        SCOPED_TRACE(to_utf8(kind.title));
        doc::restart_wizard_proposals();
        document.reset(kind.factory(false));
        ASSERT_TRUE(document);
        document->set_new_document(true);
        kind_view_t kinds(*document);

        // The palette draws a row under a device only when a new device of that kind takes it.
        std::unique_ptr<doc::document_t> fresh(kind.factory(false));
        for (const entry_t& e : kinds.entries) {
            // Rows under the top entry (the plant itself) are left to the drop rules.
            const auto above_entry = std::find_if(kinds.entries.begin(), kinds.entries.end(),
                                                  [&](const entry_t& other) { return other.item == e.parent; });
            if (!e.handler || above_entry == kinds.entries.end() || !above_entry->parent)
                continue;
            doc::dragndrop_handler_t* above = doc::view_tree_t::palette_handler(e.parent);
            doc::device_type_info_t* parent_type = above ? above->get_device_type() : nullptr;
            // (A row without a drop handler, a group heading, is not a device that takes anything.)
            if (!parent_type)
                continue;
            // A kind whose wizard adds its places once linked shows them on no new node.
            if (parent_type->has(doc::capability_e::places_from_wizard))
                continue;
            doc::node_init_t init;
            init.name = L"probe";
            vertex_handle_t parent_node = nullptr;
            try {
                parent_node = parent_type->create_node(*fresh, init);
            } catch (const std::exception&) {
            }
            // A kind that builds no node outside its plant cannot be tried: the table's place stands.
            if (!parent_node)
                continue;
            std::unique_ptr<doc::dragndrop_handler_t> there(
                e.handler->get_device_type()->make_dragndrop_handler(*fresh));
            // The new device or a part built with it takes the row. (A users or porters place of
            // the Tarn bus counts on the bus line its owner hangs on, which the new node has not:
            // owning one of the row's categories there is taking it.)
            bool takes = false;
            vertex_list_t parts{parent_node};
            for (std::size_t i = 0; there && parent_node && i < parts.size() && !takes; ++i) {
                takes = there->accepts(parts[i]) != 0;
                if (auto* add = dynamic_cast<doc::dragndrop_handler_add_t*>(there.get()))
                    for (plant::category_t bus : {plant::tarnusers_e, plant::porters_tarn_e})
                        takes = takes || (add->categories().test(bus) && fresh->plant_.find_pad(parts[i], bus));
                for (vertex_handle_t part : plant::get_child_nodes(fresh->plant_, parts[i], plant::tree_categories()))
                    parts.push_back(part);
            }
            EXPECT_TRUE(takes)
                << to_utf8(e.text) << " drawn under " << to_utf8(kinds.view->palette()->get_item_text(e.parent));
        }

        check_stage(kinds, "new plant");
        std::set<std::wstring> placed;
        for (int pass = 1; pass <= 6 && grow(kinds, placed); ++pass)
            check_stage(kinds, "after pass " + std::to_string(pass));
        EXPECT_TRUE(env.messages().empty()) << to_utf8(env.messages().front().text);
    }
}

} // namespace
} // namespace ip_wizard_test
