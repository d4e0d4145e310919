#pragma once
// A plant of badge users in apartment groups, for the user merge and its dialog: a root, two
// apartment users (groups) with their badge pads, and users hung on those pads. Entries of
// device users are made the way a device's list gives them.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "common/core/doc_fixture.hpp"
#include "common/views/views_fixture.hpp"
#include "core/categories.hpp"
#include "devtypes/user_nodes.hpp"
#include "shell/encryption.hpp"
#include "views/view_user_entries.hpp"

namespace merge_test {

inline constexpr std::uint32_t group_a_address = 0x120;
inline constexpr std::uint32_t group_b_address = 0x130;

struct merge_plant_t {
    merge_plant_t()
    {
        root = build.node(L"devroot", L"Plant", nullptr);
        group_a = add_group(L"Flat A", group_a_address);
        group_b = add_group(L"Flat B", group_b_address);
    }

    plant::vertex_handle_t add_group(const std::wstring& name, std::uint32_t address)
    {
        auto data = boost::make_shared<plant::node_user_marlo_t>(name, views_test::type_of(L"user-ip"));
        data->address_ = address;
        plant::vertex_handle_t v = document.plant_.add_vertex(data);
        build.attach(v, build.tree_pad(root));
        build.pad(v, plant::badge_group_e);
        return v;
    }
    // A badge user on the group's badge pad, with its codes in clear (stored encrypted).
    plant::vertex_handle_t add_user(const std::wstring& name, plant::vertex_handle_t group, const std::wstring& rfid = L"",
                                    const std::wstring& manual = L"")
    {
        auto data = boost::make_shared<plant::node_badge_user_t>(name, nullptr, L"");
        data->rfid_ = rfid.empty() ? L"" : vfs::encrypt_text(rfid);
        data->manual_ = manual.empty() ? L"" : vfs::encrypt_text(manual);
        plant::vertex_handle_t v = document.plant_.add_vertex(data);
        build.attach(v, document.plant_.find_pad(group, plant::badge_group_e));
        return v;
    }
    std::uint32_t id(plant::vertex_handle_t v) const { return document.plant_.get_vertex_id(v); }
    std::wstring name(plant::vertex_handle_t v) const { return document.plant_.data(v).get_name(); }
    // The group the user hangs on (the owner of its badge pad).
    plant::vertex_handle_t group_of(plant::vertex_handle_t user) const
    {
        return plant::find_parent_node(document.plant_, user, plant::make_mask({plant::badge_group_e}));
    }

    test::test_document_t document;
    views_test::plant_builder_t build{document};
    plant::vertex_handle_t root = nullptr;
    plant::vertex_handle_t group_a = nullptr;
    plant::vertex_handle_t group_b = nullptr;
};

// A device user as a device's list gives it: flags 0x18 (with 0x01 for an RFID code).
inline plant::node_entry_t web_entry(std::uint32_t key, std::uint32_t group, const std::wstring& name,
                                     const std::wstring& rfid = L"")
{
    plant::node_entry_t entry;
    entry.flags_ = plant::node_entry_t::always_e | plant::node_entry_t::vertex_id_e |
                   (rfid.empty() ? 0u : static_cast<std::uint32_t>(plant::node_entry_t::rfid_e));
    entry.vertex_id_ = key;
    entry.bus_address_ = group;
    entry.user_name_ = name;
    entry.rfid_code_ = rfid;
    return entry;
}

// The names of the entries, in order.
inline std::vector<std::wstring> names(const std::vector<plant::node_entry_t>& entries)
{
    std::vector<std::wstring> out;
    for (const auto& e : entries)
        out.push_back(e.user_name_);
    return out;
}

} // namespace merge_test
