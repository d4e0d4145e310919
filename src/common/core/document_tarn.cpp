#include "core/document_tarn.hpp"

#include <boost/archive/text_wiarchive.hpp>
#include <boost/archive/text_woarchive.hpp>
#include <boost/archive/xml_wiarchive.hpp>
#include <boost/archive/xml_woarchive.hpp>
#include <boost/make_shared.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/vector.hpp>

#include "base/text.hpp"
#include "core/offered_types.hpp"
#include "core/root_node.hpp"
#include "core/plant_iarchive.hpp"

namespace doc {

namespace {

// The version history of the concrete Tarn records, from stored version 1 on.
template <class Archive, class Document>
void serialize_tarn_record(Archive& ar, Document& document, const unsigned int version)
{
    using boost::serialization::make_nvp;
    if (version >= 1) {
        document.add_current_version();
        ar & make_nvp("software_version", document.software_version_);
    }
    ar & make_nvp("document_tarn_base_t", boost::serialization::base_object<document_tarn_base_t>(document));
}

} // namespace

const device_type_ref_t* tarn_device_types() { return offered_type_table(place_tarn_e); }
const device_type_ref_t* single_plate_tarn_device_types() { return offered_type_table(place_single_plate_tarn_e); }

// ---- document_tarn_base_t ---------------------------------------------------------------------------

document_tarn_base_t::document_tarn_base_t() = default;
document_tarn_base_t::~document_tarn_base_t() { protocol_.reset(); }

std::shared_ptr<net::protocol_t> document_tarn_base_t::connect() { return connect_device_bus(protocol_); }

std::size_t document_tarn_base_t::collect_top_devices(vertex_handle_t vertex, vertex_list_t& out)
{
    return collect_top_devices_or_null(vertex, out);
}

template <class Archive>
void document_tarn_base_t::serialize(Archive& ar, const unsigned int version)
{
    stdext::check_class_version("document_tarn_base_t", version, 0);
    ar & boost::serialization::make_nvp("document_t", boost::serialization::base_object<document_t>(*this));
}

// ---- document_tarn_t ------------------------------------------------------------------------------------

document_tarn_t::document_tarn_t() = default;
document_tarn_t::~document_tarn_t() = default;

const document_type_desc_t& document_tarn_t::descriptor()
{
    static const document_type_desc_t desc{L"icon_2tarn", L".quor-tarn", L"Plant Tarn", nullptr, nullptr};
    return desc;
}

document_t* document_tarn_t::create(bool)
{
    auto* document = new document_tarn_t();
    document->build_default_plant();
    return document;
}

std::wstring document_tarn_t::get_system_title() const { return translate(L"Plant Tarn"); }
const device_type_ref_t* document_tarn_t::get_device_types() const { return tarn_device_types(); }

void document_tarn_t::create_views(caption_sink_t* parent_frame, void* view_parent, view_selector_t* selector,
                                   void* extra)
{
    document_t::create_views(parent_frame, view_parent, selector, extra);
    create_family_views(*this, parent_frame, view_parent, selector, extra, true);
}

std::wstring document_tarn_t::get_file_filter() const { return make_file_filter(make_file_filter_entry(descriptor())); }

vertex_handle_t document_tarn_t::first_top_device(vertex_handle_t vertex)
{
    vertex_list_t devices;
    return collect_top_devices(vertex, devices) != 0 ? devices.front() : nullptr;
}

void document_tarn_t::build_default_plant()
{
    plant::plant_t& plant = plant_;
    boost::shared_ptr<plant::vertex_data_t> root(plant::new_root_node(translate(L"Plant Tarn")));
    vertex_handle_t root_vertex = plant.add_vertex(root);
    plant::add_own_pad(plant, root_vertex, boost::make_shared<plant::pad_t>(plant::tarnplant_e, 1));
    plant::add_own_pad(plant, root_vertex, boost::make_shared<plant::pad_address_t>(8, 8, 0));
    plant::add_own_pad(plant, root_vertex, boost::make_shared<plant::pad_t>(plant::fastel_transl_e, 1));
}

template <class Archive>
void document_tarn_t::serialize(Archive& ar, const unsigned int version)
{
    stdext::check_class_version("document_tarn_t", version, document_tarn_class_version);
    serialize_tarn_record(ar, *this, version);
}

// ---- document_single_plate_tarn_t -------------------------------------------------------------------------

document_single_plate_tarn_t::document_single_plate_tarn_t() = default;
document_single_plate_tarn_t::~document_single_plate_tarn_t() = default;

const document_type_desc_t& document_single_plate_tarn_t::descriptor()
{
    static const document_type_desc_t desc{L"icon_2tarn", L".quor-tarn", L"Single plate Tarn plant", nullptr,
                                           nullptr};
    return desc;
}

document_t* document_single_plate_tarn_t::create(bool)
{
    auto* document = new document_single_plate_tarn_t();
    document->build_default_plant();
    return document;
}

std::wstring document_single_plate_tarn_t::get_system_title() const { return translate(L"Single plate Tarn plant"); }
const device_type_ref_t* document_single_plate_tarn_t::get_device_types() const { return single_plate_tarn_device_types(); }

void document_single_plate_tarn_t::create_views(caption_sink_t* parent_frame, void* view_parent,
                                                view_selector_t* selector, void* extra)
{
    document_t::create_views(parent_frame, view_parent, selector, extra);
    create_family_views(*this, parent_frame, view_parent, selector, extra, false);
}

std::wstring document_single_plate_tarn_t::get_file_filter() const
{
    return make_file_filter(make_file_filter_entry(descriptor()));
}

std::size_t document_single_plate_tarn_t::collect_top_devices(vertex_handle_t, vertex_list_t& out)
{
    out.push_back(plant::find_root_node(plant_));
    return out.size();
}


void document_single_plate_tarn_t::build_default_plant()
{
    plant::plant_t& plant = plant_;
    boost::shared_ptr<plant::vertex_data_t> root(plant::new_root_node(translate(L"Single plate Tarn plant")));
    root->add_attach_category(plant::user_group_e);
    root->add_attach_category(plant::selfact_e);
    root->add_attach_category(plant::badge_reader_e);
    root->add_attach_category(plant::user_visible_e);
    vertex_handle_t root_vertex = plant.add_vertex(root);
    plant::add_own_pad(plant, root_vertex, boost::make_shared<plant::pad_t>(plant::tarnplates_e, 1));
    plant::add_own_pad(plant, root_vertex, boost::make_shared<plant::pad_t>(plant::tarnplate_e, 1));
    plant::add_own_pad(plant, root_vertex, boost::make_shared<plant::pad_t>(plant::tarnupline_e, 108));
    plant::add_own_pad(plant, root_vertex, boost::make_shared<plant::pad_address_t>(8, 8, 0));
    plant::add_own_pad(plant, root_vertex, boost::make_shared<plant::pad_address_t>(3, 5, 0));
    plant::add_own_pad(plant, root_vertex, boost::make_shared<plant::pad_address_t>(0, 3, 0));
}

template <class Archive>
void document_single_plate_tarn_t::serialize(Archive& ar, const unsigned int version)
{
    stdext::check_class_version("document_sp_tarn_t", version, document_sp_tarn_class_version);
    serialize_tarn_record(ar, *this, version);
}

} // namespace doc

#include "core/serialize_instances.hpp"

LZ_INSTANTIATE_SERIALIZE(doc::document_tarn_base_t)
LZ_INSTANTIATE_SERIALIZE(doc::document_tarn_t)
LZ_INSTANTIATE_SERIALIZE(doc::document_single_plate_tarn_t)
