#include "core/document_gsm.hpp"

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
#include "core/plant_types.hpp"
#include "core/root_node.hpp"
#include "core/plant_iarchive.hpp"

namespace doc {

const device_type_ref_t* gsm_device_types() { return offered_type_table(place_gsm_e); }

// ---- document_gsm_base_t ---------------------------------------------------------------------------

document_gsm_base_t::document_gsm_base_t() = default;
document_gsm_base_t::~document_gsm_base_t() { protocol_.reset(); }

std::wstring document_gsm_base_t::get_system_title() const { return translate(get_document_type().title); }

void document_gsm_base_t::create_views(caption_sink_t* parent_frame, void* view_parent, view_selector_t* selector,
                                       void* extra)
{
    document_t::create_views(parent_frame, view_parent, selector, extra);
    create_family_views(*this, parent_frame, view_parent, selector, extra, true);
}

std::wstring document_gsm_base_t::get_file_filter() const
{
    return make_file_filter(make_file_filter_entry(get_document_type()));
}

std::shared_ptr<net::protocol_t> document_gsm_base_t::connect() { return connect_device_bus(protocol_); }

std::size_t document_gsm_base_t::collect_top_devices(vertex_handle_t vertex, vertex_list_t& out)
{
    return collect_top_devices_or_null(vertex, out);
}

vertex_handle_t document_gsm_base_t::first_top_device(vertex_handle_t vertex)
{
    vertex_list_t devices;
    collect_top_devices(vertex, devices);
    return devices.empty() ? nullptr : devices.front();
}

document_t* document_gsm_base_t::on_loaded()
{
    document_t* result = document_t::on_loaded();
    upgrade_loaded_document(*this);
    return result;
}

template <class Archive>
void document_gsm_base_t::serialize(Archive& ar, const unsigned int version)
{
    stdext::check_class_version("document_gsm_base_t", version, 0);
    ar & boost::serialization::make_nvp("document_t", boost::serialization::base_object<document_t>(*this));
}

// ---- document_gsm_t -----------------------------------------------------------------------------------

document_gsm_t::document_gsm_t() = default;
document_gsm_t::~document_gsm_t() = default;

const document_type_desc_t& document_gsm_t::descriptor()
{
    static const document_type_desc_t desc{L"icon_1zefra", L".quor-zefra", L"GSM block Plant", nullptr, nullptr};
    return desc;
}

document_t* document_gsm_t::create(bool)
{
    auto* document = new document_gsm_t();
    document->build_default_plant();
    return document;
}

const document_type_desc_t& document_gsm_t::get_document_type() const { return descriptor(); }
const device_type_ref_t* document_gsm_t::get_device_types() const { return gsm_device_types(); }

void document_gsm_t::reload_from_devices()
{
    family_services().rebuild_gsm_plant(*this);
}

void document_gsm_t::build_default_plant()
{
    plant::plant_t& plant = plant_;
    boost::shared_ptr<plant::vertex_data_t> root(plant::new_root_node(translate(descriptor().title)));
    root->add_attach_category(plant::user_group_e);
    root->add_attach_category(plant::selfact_e);
    root->add_attach_category(plant::badge_reader_e);
    root->add_attach_category(plant::user_visible_e);
    vertex_handle_t root_vertex = plant.add_vertex(root);
    plant::add_own_pad(plant, root_vertex, boost::make_shared<plant::pad_t>(plant::plimplate_e, 1));
    plant::add_own_pad(plant, root_vertex, boost::make_shared<plant::pad_t>(plant::plimplant_e, 1));
    plant::add_own_pad(plant, root_vertex, boost::make_shared<plant::pad_t>(plant::video_in_e, 1));
    plant::add_own_pad(plant, root_vertex, boost::make_shared<plant::pad_t>(plant::fastel_transl_e, 1));
    plant::add_own_pad(plant, root_vertex, boost::make_shared<plant::pad_address_t>(8, 8, 0));
    plant::add_own_pad(plant, root_vertex, boost::make_shared<plant::pad_address_t>(3, 5, 0));
    plant::add_own_pad(plant, root_vertex, boost::make_shared<plant::pad_address_t>(0, 3, 0));
    plant::add_own_pad(plant, root_vertex, boost::make_shared<plant::pad_t>(plant::tarnsubline_e, 1000));
}

template <class Archive>
void document_gsm_t::serialize(Archive& ar, const unsigned int version)
{
    using boost::serialization::base_object;
    using boost::serialization::make_nvp;
    stdext::check_class_version("document_gsm_t", version, document_gsm_class_version);
    if (version >= 2) {
        add_current_version();
        ar & make_nvp("software_version", software_version_);
    }
    if (version >= 1)
        ar & make_nvp("document_gsm_base_t", base_object<document_gsm_base_t>(*this));
    else
        ar & make_nvp("document_t", base_object<document_t>(*this));
}

} // namespace doc

#include "core/serialize_instances.hpp"

LZ_INSTANTIATE_SERIALIZE(doc::document_gsm_base_t)
LZ_INSTANTIATE_SERIALIZE(doc::document_gsm_t)
