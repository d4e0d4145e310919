#pragma once
// A Plim plant around one Plim block, for the block's programming and read-back tests: a root
// holding an address block of category 0 (0 .. 0xFFFFF) and an area without address holding
// the block (a block's group range is its parent's), the block with its
// panel, door, unit and accessory pads, and builders for panels, devices, units, badges and
// groups. The helper is the fake one (virtual clock) that acknowledges every packet with an
// empty reply unless told otherwise, and keeps the calls handed to the GUI thread.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "blocks/block_nodes.hpp"
#include "blocks/install.hpp"
#include "blocks/plim_block_records.hpp"
#include "common/core/doc_fixture.hpp"
#include "core/document_plim.hpp"
#include "devtypes/user_nodes.hpp"
#include "panel_catalogue/panel_nodes.hpp"
#include "programming/fake_helper.hpp"
#include "programming/pool_sender.hpp"
#include "shell/encryption.hpp"

namespace plim_block_test {

using plant::vertex_handle_t;
using bytes_t = std::vector<std::uint8_t>;

// A device type with a key, a system kind word and a product code.
class coded_type_t : public test::test_type_t {
public:
    coded_type_t(std::wstring key, std::uint32_t kind, int code) : test_type_t(std::move(key), kind), code_(code) {}
    int get_product_code() const override { return code_; }

private:
    int code_;
};

inline constexpr std::uint32_t plim_kind = 0x2;
inline constexpr std::uint32_t tarn_kind = 0x4;

// A Plim plant document that offers the Ossel block (an Ossel plant). An Ossel plant keeps
// no backup, so it is never saved (the class is not registered with the archives).
class ossel_document_t : public doc::document_plim_t {
public:
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t types[] = {
            {L"devroot", 0, false}, {L"block_plim", 0, false}, {L"block_ossel", 1, false}, {nullptr, 0, false}};
        return types;
    }
};

// The fake helper: empty replies to everything, GUI calls kept until run_posted.
class block_helper_t : public test::fake_helper_t {
public:
    explicit block_helper_t(doc::document_t* document) : fake_helper_t(document) { otherwise = bytes_t{}; }
    void post_to_gui(std::function<void()> call) override { posted.push_back(std::move(call)); }
    void run_posted()
    {
        auto calls = std::move(posted);
        posted.clear();
        for (auto& call : calls)
            call();
    }
    std::vector<std::function<void()>> posted;
};

// One item of a packet sent.
struct item_t {
    std::uint16_t id = 0;
    bytes_t bytes;
    bool operator==(const item_t&) const = default;
    // "id lo, id hi, length, bytes" in capital hex, as the device receives it.
    std::string hex() const
    {
        std::string out;
        char text[4];
        bytes_t all{std::uint8_t(id), std::uint8_t(id >> 8), std::uint8_t(bytes.size())};
        all.insert(all.end(), bytes.begin(), bytes.end());
        for (const std::uint8_t byte : all) {
            std::snprintf(text, sizeof text, "%s%02X", out.empty() ? "" : " ", byte);
            out += text;
        }
        return out;
    }
    friend void PrintTo(const item_t& item, std::ostream* out) { *out << item.hex(); }
};

// The items of packets, in order.
inline std::vector<item_t> items_of(const std::vector<bytes_t>& packets)
{
    std::vector<item_t> items;
    for (const bytes_t& packet : packets)
        for (std::size_t at = 0; at + 3 <= packet.size(); at += 3 + packet[at + 2])
            items.push_back(item_t{std::uint16_t(packet[at] | packet[at + 1] << 8),
                                   bytes_t(packet.begin() + at + 3, packet.begin() + at + 3 + packet[at + 2])});
    return items;
}

inline std::vector<std::uint16_t> ids_of(const std::vector<item_t>& items)
{
    std::vector<std::uint16_t> ids;
    for (const item_t& item : items)
        ids.push_back(item.id);
    return ids;
}

// The ids with each run of equal ids written once.
inline std::vector<std::uint16_t> id_runs(const std::vector<item_t>& items)
{
    std::vector<std::uint16_t> ids;
    for (const item_t& item : items)
        if (ids.empty() || ids.back() != item.id)
            ids.push_back(item.id);
    return ids;
}

inline std::vector<item_t> with_id(const std::vector<item_t>& items, std::uint16_t id)
{
    std::vector<item_t> out;
    for (const item_t& item : items)
        if (item.id == id)
            out.push_back(item);
    return out;
}

struct plim_block_fixture : ::testing::Test {
    static constexpr std::uint32_t block_address = 0x010100;

    explicit plim_block_fixture(bool ossel_plant = false) : ossel(ossel_plant)
    {
        plant::install_blocks();
        plant::register_panel_node_export_keys();
        root = build.node(L"Plant", &root_type);
        root_pad = build.pad(root, plant::plimplant_e);
        root_range = address_pad(root, 0, 20);
        area = build.node(L"Area", &area_type);
        build.attach(area, root_pad);
        plant_pad = build.pad(area, plant::plimplates_e);
        auto node = boost::make_shared<plant::node_blockplim_t>(L"Block Zefra", &block_type, L"0B10C0");
        node->address_ = block_address;
        block = plant.add_vertex(node);
        build.attach(block, plant_pad);
        plates = build.pad(block, plant::plimplate_e, 12);
        video = build.pad(block, plant::video_in_e, 12);
        door_pad = build.pad(block, plant::door_unlock_e, 1);
        units = build.pad(block, plant::tarnupline_e, 250);
        accessories = build.pad(block, plant::plimaccessories_e, 64);
    }
    ~plim_block_fixture() override { net::set_prog_pool_sender(previous_sender); }

    plant::node_blockplim_t& node() { return dynamic_cast<plant::node_blockplim_t&>(plant.data(block)); }

    vertex_handle_t address_pad(vertex_handle_t owner, std::uint32_t first, std::uint32_t bits)
    {
        auto pad = boost::make_shared<plant::pad_address_t>(0, bits, 0);
        pad->start_ = first;
        vertex_handle_t v = plant.add_vertex(pad);
        plant.add_edge(owner, v, 0, plant::own_pad_color_e);
        return v;
    }
    // The block's parent (whose range is the block's) reserves 256 addresses from the
    // block's own: the block's own group.
    void reserve_block_range() { build.attach(address_pad(area, block_address, 8), root_range); }

    // A Plim panel of a special-code model (programming protocol 1) on the pad.
    vertex_handle_t panel(const std::wstring& name, std::uint32_t address, const std::wstring& identifier,
                          vertex_handle_t pad = nullptr)
    {
        auto data = boost::make_shared<plant::node_plate_plim_t>(name, &panel_type, identifier);
        data->address_ = address;
        vertex_handle_t v = plant.add_vertex(data);
        build.attach(v, pad ? pad : plates);
        return v;
    }
    vertex_handle_t device(doc::device_type_info_t* type, std::uint32_t address, const std::wstring& identifier,
                           vertex_handle_t pad)
    {
        auto data = boost::make_shared<plant::node_physical_t>(L"Device", type, identifier);
        data->address_ = address;
        vertex_handle_t v = plant.add_vertex(data);
        build.attach(v, pad);
        return v;
    }
    vertex_handle_t addressable(const std::wstring& name, doc::device_type_info_t* type, std::uint32_t address,
                                vertex_handle_t pad, std::uint32_t id = 0)
    {
        auto data = boost::make_shared<plant::node_addressable_t>(name, type);
        data->address_ = address;
        vertex_handle_t v = plant.add_vertex(data, id);
        build.attach(v, pad);
        return v;
    }
    // A unit on the pad with a badge of that manual code; `id` is the badge's vertex id.
    vertex_handle_t badge(vertex_handle_t unit_pad, std::uint32_t unit_address, const std::wstring& code,
                          std::uint32_t id = 0)
    {
        vertex_handle_t unit = addressable(L"Unit", &unit_type, unit_address, unit_pad);
        auto data = boost::make_shared<plant::node_badge_user_t>(L"Anna", &badge_type, L"");
        data->manual_ = vfs::encrypt_text(code);
        vertex_handle_t v = plant.add_vertex(data, id);
        build.attach(v, build.pad(unit, plant::badge_group_e));
        return v;
    }
    // A group node on the block's units reserving 256 addresses from `first`.
    vertex_handle_t group(const std::wstring& name, std::uint32_t first)
    {
        vertex_handle_t v = addressable(name, &unit_type, first, units);
        build.attach(address_pad(v, first, 8), root_range);
        return v;
    }
    // A device at that address whose pad of the category links `to` with the colour.
    vertex_handle_t member(std::uint32_t address, vertex_handle_t to, plant::category_t category,
                           std::int32_t color = plant::attach_color_e)
    {
        vertex_handle_t v = addressable(L"Reader", &reader_type, address, accessories);
        build.attach(to, build.pad(v, category), color);
        return v;
    }
    void set_password(const std::wstring& password)
    {
        document.store_cache_data(L"plant-info", vfs::encrypt_text(password), false);
    }

    // Programs the block: the exception's text, or "" when it returned true.
    std::string program()
    {
        try {
            return node().program(*helper, block) ? "" : "false";
        } catch (const net::programming_warning_t& warning) {
            return "warning: " + to_utf8(warning.message());
        } catch (const std::exception& e) {
            return e.what();
        }
    }
    // The items sent after the probe.
    std::vector<item_t> pool_items() const
    {
        return items_of(std::vector<bytes_t>(helper->sent.begin() + (helper->sent.empty() ? 0 : 1), helper->sent.end()));
    }

    net::prog_pool_sender_t* previous_sender = net::install_prog_pool_sender();
    const bool ossel;
    doc::document_plim_t plim_document;
    ossel_document_t ossel_document;
    doc::document_t& document = ossel ? static_cast<doc::document_t&>(ossel_document) : plim_document;
    plant::plant_t& plant = document.plant_;
    test::doc_builder_t build{document};
    coded_type_t root_type{L"devroot", 0, 0};
    coded_type_t area_type{L"area", 0, 0};
    coded_type_t block_type{L"block_plim", 0x42, 2};
    coded_type_t panel_type{L"plate_plim_a", plim_kind, 5};
    coded_type_t camera_type{L"camera_plim", plim_kind, 4};
    coded_type_t tarn_type{L"plate_tarn", tarn_kind, 9};
    coded_type_t gresk_type{L"plimgresk3", plim_kind, 7};
    coded_type_t porter_type{L"porter-tarn", tarn_kind, 0};
    coded_type_t unit_type{L"unit", 0x10, 0};
    coded_type_t reader_type{L"reader", plim_kind, 0};
    coded_type_t badge_type{doc::typeinfo::badge_user, 0x10, 0};
    // The plant: root -> area (the block's parent, without address) -> block.
    vertex_handle_t root = nullptr, root_pad = nullptr, root_range = nullptr, area = nullptr;
    vertex_handle_t plant_pad = nullptr, block = nullptr;
    vertex_handle_t plates = nullptr, video = nullptr, door_pad = nullptr, units = nullptr, accessories = nullptr;
    std::unique_ptr<block_helper_t> helper = std::make_unique<block_helper_t>(&document);

    // A new helper for the next run (a helper keeps what the device sent after the last
    // packet of a run).
    void new_run() { helper = std::make_unique<block_helper_t>(&document); }
};

struct plim_block_ossel_fixture : plim_block_fixture {
    plim_block_ossel_fixture() : plim_block_fixture(true) {}
};

} // namespace plim_block_test
