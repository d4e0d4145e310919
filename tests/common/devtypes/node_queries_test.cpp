// Queries that read the node classes of the device-type layer.
#include "devtypes/node_queries.hpp"

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "common/core/doc_fixture.hpp"
#include "devtypes/user_nodes.hpp"

namespace {

TEST(NodeQueries, IpCameraUrl)
{
    test::test_document_t document;
    auto main_only = boost::make_shared<plant::node_ip_camera_t>(L"Cam 1", nullptr);
    main_only->url_camera_ = L"rtsp://10.0.0.5/main";
    auto both = boost::make_shared<plant::node_ip_camera_t>(L"Cam 2", nullptr);
    both->url_camera_ = L"rtsp://10.0.0.6/main";
    both->url_camera_secondary_ = L"rtsp://10.0.0.6/sub";
    const plant::plant_t& plant = document.plant_;
    EXPECT_EQ(plant::get_ip_camera_url(plant, document.plant_.add_vertex(main_only)), L"rtsp://10.0.0.5/main");
    EXPECT_EQ(plant::get_ip_camera_url(plant, document.plant_.add_vertex(both)),
              L"rtsp://10.0.0.6/main rtsp://10.0.0.6/sub");
    EXPECT_EQ(plant::get_ip_camera_url(plant, test::doc_builder_t(document).node(L"Other", nullptr)), L"");
    EXPECT_EQ(plant::get_ip_camera_url(plant, nullptr), L"");
}

TEST(NodeQueries, ValueTextOfATable)
{
    static const plant::combo_entry_t table[] = {{L"Off", 0}, {L"On", 1}, {L"Also on", 1}, {nullptr, 2}};
    EXPECT_EQ(plant::find_value_text(table, 1), L"On");   // the first row with the value
    EXPECT_EQ(plant::find_value_text(table, 0), L"Off");
    EXPECT_EQ(plant::find_value_text(table, 2), L"");     // the end row is no row
    EXPECT_EQ(plant::find_value_text(nullptr, 0), L"");
}

} // namespace
