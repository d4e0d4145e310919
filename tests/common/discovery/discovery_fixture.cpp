#include "discovery_fixture.hpp"

#include <stdexcept>

#include "core/device_type.hpp"
#include "devtypes/user_nodes.hpp"

namespace discovery_test {

namespace {

// A stand-in type with a product code whose nodes are physical devices (badges for "badge").
template <const wchar_t* Key, std::uint32_t Kind, int Code>
class stand_in_type_t : public test::test_type_t {
public:
    stand_in_type_t() : test::test_type_t(Key, Kind, nullptr, std::wstring(L"Model ") + Key) {}
    static doc::device_type_info_t* instance()
    {
        static stand_in_type_t type;
        return &type;
    }
    int get_product_code() const override { return Code; }
    std::wstring get_icon() const override { return std::wstring(Key) + L".ico"; }
    bool is_valid_identifier(const std::wstring& identifier, const doc::document_t*) const override
    {
        return !identifier.empty();
    }
    plant::vertex_handle_t create_node(doc::document_t& document, const doc::node_init_t& init) override
    {
        if (std::wstring(Key) == L"badge")
            return document.add_vertex(boost::make_shared<plant::node_badge_user_t>(init.name, this, init.identifier));
        if (std::wstring(Key) == L"devroot")
            return nullptr;
        // Devices hang on a Plim block's bus pad; the block hangs on a plant root (or on
        // another block's bus) and owns that pad.
        auto node = boost::make_shared<plant::node_physical_t>(init.name, this, init.identifier);
        const bool block = std::wstring(Key) == L"block_plim";
        node->mask_ = block ? plant::make_mask({plant::ipplant_e, plant::plimplant_e, plant::plimplates_e})
                            : plant::category_mask_t(plant::plimplates_e);
        const plant::vertex_handle_t vertex = document.add_vertex(node);
        if (block) {
            const plant::vertex_handle_t pad = document.add_vertex(boost::make_shared<plant::pad_t>(plant::plimplates_e, 64));
            document.add_edge(vertex, pad, 0, plant::own_pad_color_e);
        }
        return vertex;
    }
};

// A panel whose type builds parts with it, as the bus panels' types do: a pad of built-in
// modules holding a push-button module (with a pad of keys holding a relay), a pad of keys
// and an address pad, both empty.
class built_panel_type_t : public test::test_type_t {
public:
    built_panel_type_t() : test::test_type_t(built_panel_key, doc::system_kind_plim, nullptr, L"Model built panel") {}
    static doc::device_type_info_t* instance()
    {
        static built_panel_type_t type;
        return &type;
    }
    int get_product_code() const override { return built_panel_code; }
    std::wstring get_icon() const override { return L"plate.ico"; }
    bool is_valid_identifier(const std::wstring& identifier, const doc::document_t*) const override
    {
        return !identifier.empty();
    }
    plant::vertex_handle_t create_node(doc::document_t& document, const doc::node_init_t& init) override
    {
        auto node = boost::make_shared<plant::node_physical_t>(init.name, this, init.identifier);
        node->mask_ = plant::category_mask_t(plant::plimplates_e);
        const plant::vertex_handle_t panel = document.add_vertex(node);
        auto own_pad = [&](plant::vertex_handle_t owner, plant::category_t category) {
            const plant::vertex_handle_t pad = document.add_vertex(boost::make_shared<plant::pad_t>(category, 8));
            document.add_edge(owner, pad, 0, plant::own_pad_color_e);
            return pad;
        };
        const plant::vertex_handle_t modules = own_pad(panel, plant::plimaccessories_e);
        own_pad(panel, plant::module_buttons_e);
        own_pad(panel, plant::address_alloc_e);
        const plant::vertex_handle_t module =
            document.add_vertex(boost::make_shared<plant::node_named_t>(L"Push button module", nullptr));
        document.add_edge(modules, module, 0, plant::attach_color_e);
        const plant::vertex_handle_t keys = own_pad(module, plant::module_buttons_e);
        const plant::vertex_handle_t relay = document.add_vertex(boost::make_shared<plant::node_named_t>(L"Relay", nullptr));
        document.add_edge(keys, relay, 0, plant::attach_color_e);
        return panel;
    }
};

const doc::device_type_registrar_t discovery_register_built_panel(built_panel_key, &built_panel_type_t::instance);

#define DISCOVERY_TEST_TYPE(name, key, kind, code)                                                             \
    constexpr wchar_t discovery_##name##_key[] = key;                                                        \
    const doc::device_type_registrar_t discovery_register_##name(                                            \
        discovery_##name##_key, &stand_in_type_t<discovery_##name##_key, kind, code>::instance);

DISCOVERY_TEST_TYPE(devroot, L"devroot", doc::system_kind_independent, -1)
DISCOVERY_TEST_TYPE(block_plim, L"block_plim", doc::system_kind_plim, 2)
DISCOVERY_TEST_TYPE(plate_plim_a, L"plate_plim_a", doc::system_kind_plim, 0x4C)
DISCOVERY_TEST_TYPE(drassa, L"drassa", doc::system_kind_tarn, 0xA4)
DISCOVERY_TEST_TYPE(badge, L"badge", doc::system_kind_code_carrier, 254)
DISCOVERY_TEST_TYPE(unknown, L"unknown", 0, 256)
DISCOVERY_TEST_TYPE(unknown_tarn, L"unknown-tarn", doc::system_kind_tarn, 0xFF)

const doc::device_type_ref_t discovery_offered_types[] = {
    {L"devroot", 0, 1}, {L"block_plim", 1, 1}, {L"plate_plim_a", 2, 1}, {L"drassa", 2, 1}, {L"badge", 2, 1}, {L"unknown", 1, 1}, {L"unknown-tarn", 1, 1}, {built_panel_key, 2, 1}, {nullptr, 0, 0}};

} // namespace

doc::device_type_info_t* type_of(const std::wstring& key)
{
    doc::device_type_factory_t factory = nullptr;
    if (!doc::find_device_type(key, factory) || !factory)
        throw std::logic_error("no stand-in type");
    return factory();
}

emulated_document_t::emulated_document_t()
{
    root = plant_.add_vertex(boost::make_shared<plant::node_named_t>(L"Devices", type_of(L"devroot")));
    root_pad = plant_.add_vertex(boost::make_shared<plant::pad_t>(plant::ipplant_e, 0x10000));
    plant_.add_edge(root, root_pad, 0, plant::own_pad_color_e);
}

std::shared_ptr<net::protocol_t> emulated_document_t::connect()
{
    ++connects;
    if (port.empty())
        throw std::runtime_error("Cannot open COM port. none: no such port");
    return net::make_device_protocol(std::wstring(port.begin(), port.end()));
}

const doc::device_type_ref_t* emulated_document_t::get_device_types() const { return discovery_offered_types; }

plant::vertex_handle_t emulated_document_t::add_linked(const std::wstring& key, const std::wstring& name,
                                                       const std::wstring& identifier)
{
    boost::shared_ptr<plant::vertex_data_t> data;
    if (key == L"badge")
        data = boost::make_shared<plant::node_badge_user_t>(name, type_of(key), identifier);
    else
        data = boost::make_shared<plant::node_physical_t>(name, type_of(key), identifier);
    const plant::vertex_handle_t v = plant_.add_vertex(data);
    plant_.add_edge(root_pad, v, 0, plant::attach_color_e);
    return v;
}

emulated_plant_t::emulated_plant_t(const std::vector<std::string>& commands)
{
    if (emulator.command("id " + std::to_string(block_address)) != "ok")
        throw std::logic_error("emulator refused its identifier");
    for (const std::string& line : commands)
        if (emulator.command(line) != "ok")
            throw std::logic_error("emulator refused: " + line);
    document.port = emulator.open_pty();
}

std::vector<std::pair<std::wstring, std::wstring>> describe(const plant::plant_t& plant,
                                                            const std::vector<plant::vertex_handle_t>& vertices)
{
    std::vector<std::pair<std::wstring, std::wstring>> out;
    for (plant::vertex_handle_t v : vertices) {
        auto* node = dynamic_cast<plant::node_named_t*>(&plant.data(v));
        auto* badge = dynamic_cast<plant::node_badge_user_t*>(node);
        out.emplace_back(node ? node->get_type_name() : L"?", badge ? badge->get_rfid() : plant.data(v).get_identifier());
    }
    return out;
}

} // namespace discovery_test
