// Group nodes and generic devices have no class of their own: a plant holding plain named,
// addressable and physical nodes saves and reads back in both file forms, narrow texts beyond
// ASCII included.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include <boost/make_shared.hpp>

#include "base/text.hpp"
#include "common/core/file_test_util.hpp"
#include "core/document.hpp"
#include "core/document_file.hpp"
#include "core/document_plim.hpp"
#include "core/nodes.hpp"
#include "core/plant.hpp"

namespace {

TEST(plain_nodes_file, group_and_generic_nodes_save_and_read_back_in_both_forms)
{
    test::temp_folder_t temp;
    std::unique_ptr<doc::document_t> document(doc::document_plim_t::create(false));
    plant::plant_t& plant = document->plant_;
    auto users = boost::make_shared<plant::node_named_t>(L"Users", nullptr);
    // Narrow texts beyond ASCII (UTF-8 bytes) pass both file forms byte for byte.
    users->label_file_as_json_ = {{"\xC3\x89tage", "{\"labels\":[\"\xC3\x84\xE2\x82\xAC\"]}"}};
    plant.add_vertex(users);
    auto group = boost::make_shared<plant::node_addressable_t>(L"Badges", nullptr);
    group->set_address(0x000300);
    plant.add_vertex(group);
    plant.add_vertex(boost::make_shared<plant::node_physical_t>(L"Generic", nullptr, L"A1B2C3"));

    for (const std::string name : {"plain.quor-zefra", "plain.txt"}) {
        SCOPED_TRACE(name);
        const std::string path = temp.path(name);
        ASSERT_NO_THROW(doc::save_document_file(*document, from_utf8(path)));
        std::unique_ptr<doc::document_t> loaded = doc::open_document_file(from_utf8(path));
        ASSERT_TRUE(loaded);
        int named = 0, addressable = 0, physical = 0;
        plant::for_each_vertex(loaded->plant_, [&](plant::vertex_handle_t v) {
            const auto* node = dynamic_cast<const plant::node_t*>(&loaded->plant_.data(v));
            if (!node)
                return;
            if (typeid(*node) == typeid(plant::node_named_t) && node->get_name() == L"Users") {
                ++named;
                EXPECT_EQ(static_cast<const plant::node_named_t*>(node)->label_file_as_json_,
                          users->label_file_as_json_);
            }
            if (typeid(*node) == typeid(plant::node_addressable_t) &&
                static_cast<const plant::node_addressable_t*>(node)->get_address() == 0x000300)
                ++addressable;
            if (typeid(*node) == typeid(plant::node_physical_t) && node->get_identifier() == L"A1B2C3")
                ++physical;
        });
        EXPECT_EQ(named, 1);
        EXPECT_EQ(addressable, 1);
        EXPECT_EQ(physical, 1);
    }
}

} // namespace
