#pragma once
// A document and stand-in device types with product codes for the tests of found devices
// and the serial-number import. The stand-ins go to the front of the device-type registry
// while a fixture lives (so product-code and key lookups find them first) and the registry
// is put back as it was afterwards.
#include <string>
#include <vector>

#include <boost/make_shared.hpp>
#include <gtest/gtest.h>

#include "common/core/doc_fixture.hpp"
#include "core/build_wizard_fwd.hpp"
#include "core/categories.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"

namespace import_test {

// A device type with a product code whose identifiers are 8 hexadecimal digits starting
// with its code text (6 hexadecimal digits when the code text is empty); create_node makes
// a physical node from the init record.
class stand_in_type_t : public doc::device_type_info_t {
public:
    stand_in_type_t(std::wstring key, std::wstring display_name, int product_code, const wchar_t* code_text)
        : key_(std::move(key)), display_name_(std::move(display_name)), product_code_(product_code),
          code_text_(code_text)
    {
    }
    std::wstring get_type_key() const override { return key_; }
    std::wstring get_display_name() const override { return display_name_; }
    int get_product_code() const override { return product_code_; }
    bool is_valid_identifier(const std::wstring& identifier, const doc::document_t*) const override
    {
        return *code_text_ ? doc::is_valid_identifier_for_code(identifier, code_text_)
                           : doc::is_hex_digits(identifier, 6);
    }
    plant::vertex_handle_t create_node(doc::document_t& document, const doc::node_init_t& init) override
    {
        return document.add_vertex(boost::make_shared<plant::node_physical_t>(init.name, this, init.identifier));
    }

private:
    std::wstring key_;
    std::wstring display_name_;
    int product_code_;
    const wchar_t* code_text_;
};

// A Tarn-like panel (product code 0x4C, identifiers 4C000000-4C7FFFFF), a Plim-like block
// (product code 300, six hexadecimal digits) and a type that makes no node (code 0x51).
inline stand_in_type_t* panel_type()
{
    static stand_in_type_t type(L"imp_panel", L"Panel \u00C9lan", 0x4C, L"4C");
    return &type;
}
inline stand_in_type_t* block_type()
{
    static stand_in_type_t type(L"imp_block", L"Block", 300, L"");
    return &type;
}
class nodeless_type_t : public stand_in_type_t {
public:
    using stand_in_type_t::stand_in_type_t;
    plant::vertex_handle_t create_node(doc::document_t&, const doc::node_init_t&) override { return nullptr; }
};
inline stand_in_type_t* nodeless_type()
{
    static nodeless_type_t type(L"imp_nodeless", L"Nodeless", 0x51, L"51");
    return &type;
}

class fixture_t : public ::testing::Test {
protected:
    fixture_t() : saved_registry_(doc::device_type_registry())
    {
        auto& registry = doc::device_type_registry();
        const std::vector<doc::device_type_entry_t> front = {
            {L"imp_panel", [] { return static_cast<doc::device_type_info_t*>(panel_type()); }},
            {L"imp_block", [] { return static_cast<doc::device_type_info_t*>(block_type()); }},
            {L"imp_nodeless", [] { return static_cast<doc::device_type_info_t*>(nodeless_type()); }},
        };
        registry.insert(registry.begin(), front.begin(), front.end());
    }
    ~fixture_t() override { doc::device_type_registry() = saved_registry_; }

    // The (type key, name, identifier) of every node of the plant that is not linked to
    // the root, in vertex order.
    std::vector<std::wstring> detached_devices() const
    {
        std::vector<std::wstring> out;
        const plant::plant_t& plant = document.plant_;
        plant::for_each_vertex(plant, [&](plant::vertex_handle_t vertex) {
            const plant::vertex_data_t& data = plant.data(vertex);
            const doc::device_type_info_t* type = data.get_device_type_info();
            if (!type || data.type() != plant::node_e || plant::find_parent_node(plant, vertex, plant::tree_categories()))
                return;
            out.push_back(type->get_type_key() + L"|" + data.get_name() + L"|" + data.get_identifier());
        });
        return out;
    }

    std::vector<doc::device_type_entry_t> saved_registry_;
    test::test_document_t document;
    test::doc_builder_t builder{document};
};

} // namespace import_test
