// Stored records of the plant graph: the plant, the graph (Boost Graph's adjacency-list
// layout, written by our own code so that its vertex and edge records keep the layout
// of plant files and a bad edge end is refused), and the vertex and edge records.
#include <unordered_map>

#include <boost/archive/text_wiarchive.hpp>
#include <boost/archive/text_woarchive.hpp>
#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/pending/property_serialize.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_free.hpp>
#include <boost/serialization/tracking.hpp>
#include <boost/serialization/version.hpp>

#include "core/archive_errors.hpp"
#include "core/graph_serialize.hpp"
#include "core/plant.hpp"
#include "core/plant_iarchive.hpp"

using boost::serialization::make_nvp;

namespace boost::serialization {

template <class Archive>
void save(Archive& ar, const plant::graph_t& graph, const unsigned int)
{
    int V = static_cast<int>(boost::num_vertices(graph));
    int E = static_cast<int>(boost::num_edges(graph));
    ar << BOOST_SERIALIZATION_NVP(V);
    ar << BOOST_SERIALIZATION_NVP(E);

    std::unordered_map<plant::vertex_handle_t, int> indices;
    indices.reserve(static_cast<std::size_t>(V));
    int index = 0;
    for (auto [it, end] = boost::vertices(graph); it != end; ++it) {
        indices[*it] = index++;
        ar << make_nvp("vertex_property", graph[*it]);
    }
    for (auto [it, end] = boost::edges(graph); it != end; ++it) {
        int u = indices.at(boost::source(*it, graph));
        int v = indices.at(boost::target(*it, graph));
        ar << BOOST_SERIALIZATION_NVP(u);
        ar << BOOST_SERIALIZATION_NVP(v);
        ar << make_nvp("edge_property", graph[*it]);
    }
    const boost::no_property graph_property;
    ar << make_nvp("graph_property", graph_property);
}

template <class Archive>
void load(Archive& ar, plant::graph_t& graph, const unsigned int version)
{
    plant::check_class_version("adjacency_list", version, 1);
    unsigned int V = 0;
    unsigned int E = 0;
    ar >> BOOST_SERIALIZATION_NVP(V);
    ar >> BOOST_SERIALIZATION_NVP(E);

    std::vector<plant::vertex_handle_t> vertices;
    vertices.reserve(std::min<unsigned int>(V, 1u << 16));
    for (unsigned int i = 0; i < V; ++i) {
        plant::vertex_handle_t vertex = boost::add_vertex(graph);
        vertices.push_back(vertex);
        ar >> make_nvp("vertex_property", graph[vertex]);
    }
    for (unsigned int i = 0; i < E; ++i) {
        int u = 0;
        int v = 0;
        ar >> BOOST_SERIALIZATION_NVP(u);
        ar >> BOOST_SERIALIZATION_NVP(v);
        if (u < 0 || v < 0 || static_cast<std::size_t>(u) >= vertices.size() ||
            static_cast<std::size_t>(v) >= vertices.size())
            throw plant::archive_content_error_t("edge " + std::to_string(i) + " joins vertex positions " +
                                                 std::to_string(u) + " and " + std::to_string(v) +
                                                 ", outside the " + std::to_string(vertices.size()) +
                                                 " stored vertices");
        auto edge = boost::add_edge(vertices[static_cast<std::size_t>(u)], vertices[static_cast<std::size_t>(v)],
                                    graph)
                        .first;
        ar >> make_nvp("edge_property", graph[edge]);
    }
    boost::no_property graph_property;
    ar >> make_nvp("graph_property", graph_property);
}

template <class Archive>
void serialize(Archive& ar, plant::graph_t& graph, const unsigned int version)
{
    split_free(ar, graph, version);
}

} // namespace boost::serialization

namespace plant {

namespace {

void report_archive_progress(int step)
{
    node_services().archive_progress(step);
}

} // namespace

template <class Archive>
void vertex_base_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("vertex_base_t", version, 0);
    ar & make_nvp("id_", id_);
    ar & make_nvp("data_", data_);
    if (Archive::is_loading::value && !data_)
        throw archive_content_error_t("the vertex with id " + std::to_string(id_) + " holds no node or pad");
    report_archive_progress(0);
}

template <class Archive>
void vertex_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("vertex_t", version, 0);
    boost::no_property base;
    ar & make_nvp("property_base", base);
    ar & make_nvp("property_value", static_cast<vertex_base_t&>(*this));
}

template <class Archive>
void edge_info_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("edge_info_t", version, 0);
    ar & make_nvp("extra", extra);
    ar & make_nvp("color", color);
    report_archive_progress(1);
}

template <class Archive>
void graph_edge_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("graph_edge_t", version, 0);
    boost::no_property base;
    ar & make_nvp("property_base", base);
    ar & make_nvp("property_value", static_cast<edge_info_t&>(*this));
}

template <class Archive>
void plant_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("plant_t", version, 0);
    if (Archive::is_loading::value)
        clear();
    details::label_archive_scope_t labels(*this);
    ar & make_nvp("graph_", graph_);
    ar & make_nvp("next_", next_);
    if (Archive::is_loading::value) {
        rebuild_indexes();
        check_loaded_ids();
        labels.resolve_loaded();
    }
}

void plant_t::check_loaded_ids()
{
    std::uint32_t highest = 0;
    if (vmap_.size() != boost::num_vertices(graph_))
        throw archive_content_error_t("two stored vertices have the same id");
    if (vmap_.count(0) != 0)
        throw archive_content_error_t("a stored vertex has the id 0");
    if (!vmap_.empty())
        highest = vmap_.rbegin()->first;
    // An id handed out again would make commands address the wrong vertex.
    if (next_ <= highest)
        next_ = highest + 1;
    if (next_ == 0)
        next_ = 1;
}

} // namespace plant

#include "core/serialize_instances.hpp"

LZ_INSTANTIATE_SERIALIZE(plant::vertex_base_t)
LZ_INSTANTIATE_SERIALIZE(plant::vertex_t)
LZ_INSTANTIATE_SERIALIZE(plant::edge_info_t)
LZ_INSTANTIATE_SERIALIZE(plant::graph_edge_t)
LZ_INSTANTIATE_SERIALIZE(plant::plant_t)

#define LZ_INSTANTIATE_GRAPH(archive) \
    template void boost::serialization::serialize(archive&, plant::graph_t&, const unsigned int);
LZ_INSTANTIATE_GRAPH(boost::archive::xml_wiarchive)
LZ_INSTANTIATE_GRAPH(boost::archive::xml_woarchive)
LZ_INSTANTIATE_GRAPH(plant::plant_xml_oarchive_t)
LZ_INSTANTIATE_GRAPH(boost::archive::text_wiarchive)
LZ_INSTANTIATE_GRAPH(boost::archive::text_woarchive)
LZ_INSTANTIATE_GRAPH(plant::plant_xml_iarchive_t)
LZ_INSTANTIATE_GRAPH(plant::plant_text_iarchive_t)
#undef LZ_INSTANTIATE_GRAPH
