// Device types of the family, upgrade and root-node tests.
#include "family_fixture.hpp"

#include "core/address_ranges.hpp"

namespace test {

namespace {

#define FAMILY_TEST_TYPE(name, key, kind)                    \
    doc::device_type_info_t* name##_type()                   \
    {                                                        \
        static test_type_t type(key, kind);                  \
        return &type;                                        \
    }                                                        \
    const doc::device_type_registrar_t name##_registrar(key, &name##_type);

FAMILY_TEST_TYPE(devroot, L"devroot", doc::system_kind_independent)
FAMILY_TEST_TYPE(block_tarn, L"block_tarn", doc::system_kind_tarn | doc::system_kind_code_carrier)
FAMILY_TEST_TYPE(block_plim, L"block_plim", doc::system_kind_plim | doc::system_kind_code_carrier)
FAMILY_TEST_TYPE(users, L"users", doc::system_kind_independent)
FAMILY_TEST_TYPE(area, L"area", doc::system_kind_independent)
FAMILY_TEST_TYPE(plate_vrel_a, L"plate_vrel_a", doc::system_kind_plim)
FAMILY_TEST_TYPE(brakka_sip, L"brakka-sip", doc::system_kind_ip)
FAMILY_TEST_TYPE(block_ossel, L"block_ossel", doc::system_kind_ip)
FAMILY_TEST_TYPE(server_sip, L"server_sip", doc::system_kind_ip)
FAMILY_TEST_TYPE(io_point, L"family-io-point", doc::system_kind_independent | doc::system_kind_io_point)

#undef FAMILY_TEST_TYPE

} // namespace

doc::device_type_info_t* family_type(const std::wstring& key)
{
    doc::device_type_factory_t factory = nullptr;
    return doc::find_device_type(key, factory) && factory ? factory() : nullptr;
}

std::vector<pad_spec_t> address_pads_of(const plant::plant_t& plant, plant::vertex_handle_t node)
{
    std::vector<pad_spec_t> pads;
    for (plant::vertex_handle_t vertex : address_pad_vertices(plant, node)) {
        auto& pad = dynamic_cast<const plant::pad_address_t&>(plant.data(vertex));
        pads.push_back(pad_spec_t{plant::addresses::get_address_category(pad.start_), pad.bits_per_block_,
                                  pad.bits_per_level_});
    }
    return pads;
}

std::vector<plant::vertex_handle_t> address_pad_vertices(const plant::plant_t& plant, plant::vertex_handle_t node)
{
    std::vector<plant::vertex_handle_t> pads;
    for (plant::typed_neighbour_iterator_t<plant::pad_address_t> it(plant, node, plant::own_pad_color_e); it; ++it)
        pads.push_back(it.vertex());
    return pads;
}

} // namespace test
