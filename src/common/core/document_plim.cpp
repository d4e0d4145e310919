#include "core/document_plim.hpp"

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
#include "core/device_type.hpp"
#include "core/root_node.hpp"
#include "core/plant_iarchive.hpp"

namespace doc {

namespace {

const device_type_ref_t plim_types[] = {
    {L"devroot", 0, false},
    {L"block_plim", 1, false},
    {L"plate_plim_a", 2, false},
    {L"plate_plim_va", 2, false},
    {L"plate_vrel_a", 2, false},
    {L"plate_vrel_av", 2, false},
    {L"plate-modzefra-a", 2, false},
    {L"plate-modzefra-av", 2, false},
    {L"hxvt-08", 2, false},
    {L"hxt-08", 2, false},
    {L"camerasel", 2, false},
    {L"camera", 3, false},
    {L"module-tsn08", 2, true},
    {L"module-ojw16e", 3, true},
    {L"plate-can-rfid", 2, true},
    {L"rfid-input", 3, true},
    {L"plate-na-can", 2, true},
    {L"codeinput", 3, true},
    {L"plimgresk3", 2, false},
    {L"relayevent", 3, false},
    {L"plate_acc", 1, true},
    {L"keyboard", 2, true},
    {L"module-combo", 2, true},
    {L"text_transl", 3, true},
    {L"rfid_reader", 2, true},
    {L"gorra_module", 2, true},
    {L"codeinput", 3, true},
    {L"tradesman", 2, true},
    {L"module-hrn2", 2, true},
    {L"gresk2relay", 2, true},
    {L"relayevent", 2, true},
    {L"module-glm4", 2, true},
    {L"module-glm8", 2, true},
    {L"plate-mod-acc", 1, false},
    {L"plate-mod-dy", 2, false},
    {L"plate-mod-kb", 2, true},
    {L"codeinput", 3, true},
    {L"plate-mod-rfid", 2, false},
    {L"rfid-input", 3, true},
    {L"plate-mod-bf", 2, false},
    {L"camera", 2, false},
    {L"plate-mod-ch", 2, false},
    {L"nuvelmulti", 1, true},
    {L"porter-tarn", 1, true},
    {L"drassa-sb", 2, false},
    {L"pilka_multi_user", 2, false},
    {L"text-note", 1, false},
    {L"users", 1, false},
    {L"user_marlo", 2, false},
    {L"pilka_multi_user", 3, false},
    {L"badge_group", 2, true},
    {L"badge", 3, true},
    {L"rec_xxx", 1, true},
    {L"drassa", 2, true},
    {L"drassaxl", 2, true},
    {L"belto", 2, true},
    {L"pesk", 2, true},
    {L"zaum-bas", 2, true},
    {L"new_zaum-bas", 2, true},
    {L"halvex_7_tarn", 2, true},
    {L"vosk_wifi", 2, true},
    {L"umbrin", 2, true},
    {L"yr300", 2, true},
    {L"yr301", 2, true},
    {L"yr310", 2, true},
    {L"vb300", 2, true},
    {L"tazo", 2, true},
    {L"wenli", 2, true},
    {L"ulw", 2, true},
    {L"ulx", 2, true},
    {L"quib", 2, true},
    {L"zaum-bld", 2, true},
    {L"new_zaum-bld", 2, true},
    {L"vosk", 2, true},
    {L"yq300", 2, true},
    {L"wr300", 2, true},
    {L"ub350", 2, true},
    {L"nuvelmono", 2, true},
    {L"oqf-wze", 2, true},
    {L"it_xxx", 1, true},
    {L"ebt300", 2, true},
    {L"ro300", 2, true},
    {L"jqa", 2, true},
    {L"unknown-tarn", 0, false},
    {L"nuvel", 0, false},
    {L"relay", 0, false},
    {L"relay_doorstatus", 0, false},
    {L"relay_plateactive", 0, false},
    {L"relay_opendoor", 0, false},
    {L"digitalinput", 0, false},
    {L"gresk3inputs", 0, false},
    {L"gresk3outputs", 0, false},
    {L"pozz-zefra", 0, false},
    {nullptr, 0, false},
};

const device_type_ref_t plim_mb_types[] = {
    {L"devroot", 0, false},
    {L"block_plim", 1, false},
    {L"plate_plim_a", 2, false},
    {L"plate_plim_va", 2, false},
    {L"plate_vrel_a", 2, false},
    {L"plate_vrel_av", 2, false},
    {L"plate-modzefra-a", 2, false},
    {L"plate-modzefra-av", 2, false},
    {L"hxvt-08", 2, false},
    {L"hxt-08", 2, false},
    {L"camerasel", 2, false},
    {L"camera", 3, false},
    {L"module-tsn08", 2, true},
    {L"module-ojw16e", 3, true},
    {L"plate-can-rfid", 2, true},
    {L"rfid-input", 3, true},
    {L"plate-na-can", 2, true},
    {L"codeinput", 3, true},
    {L"plimgresk3", 2, false},
    {L"relayevent", 3, false},
    {L"block_tarn", 1, false},
    {L"plate_tarn_a", 2, false},
    {L"plate_tarn_av", 2, false},
    {L"corvane-4", 2, false},
    {L"corvane-a4", 2, false},
    {L"hxvt-01", 2, false},
    {L"hxt-01", 2, false},
    {L"plate-modra-av", 2, false},
    {L"plate-modra-a", 2, false},
    {L"plate-modra-lite", 2, false},
    {L"plate-pavrov", 2, false},
    {L"plate-pavroa", 2, false},
    {L"plate-pavrov-plus", 2, false},
    {L"plate-mod-door", 0, false},
    {L"plate-mod-io", 0, false},
    {L"plate_mod_ioa", 0, false},
    {L"plate_mod_io2", 0, false},
    {L"plate_mod_io3", 0, false},
    {L"qmb01", 2, false},
    {L"camera", 3, false},
    {L"plate_acc", 1, true},
    {L"keyboard", 2, true},
    {L"module-combo", 2, true},
    {L"text_transl", 3, true},
    {L"rfid_reader", 2, true},
    {L"gorra_module", 2, true},
    {L"codeinput", 3, true},
    {L"tradesman", 2, true},
    {L"module-hrn2", 2, true},
    {L"gresk2relay", 2, true},
    {L"relayevent", 2, true},
    {L"module-glm4", 2, true},
    {L"module-glm8", 2, true},
    {L"plate-mod-acc", 1, false},
    {L"plate-mod-dy", 2, false},
    {L"plate-mod-kb", 2, true},
    {L"codeinput", 3, true},
    {L"plate-mod-rfid", 2, false},
    {L"rfid-input", 3, true},
    {L"plate-mod-bf", 2, false},
    {L"camera", 2, false},
    {L"plate-mod-ch", 2, false},
    {L"nuvelmulti", 1, true},
    {L"porter-tarn", 1, true},
    {L"drassa-sb", 2, false},
    {L"pilka_multi_user", 2, false},
    {L"text-note", 1, false},
    {L"users", 1, false},
    {L"user_marlo", 2, false},
    {L"pilka_multi_user", 3, false},
    {L"badge_group", 2, true},
    {L"badge", 3, true},
    {L"rec_xxx", 1, true},
    {L"drassa", 2, true},
    {L"drassaxl", 2, true},
    {L"belto", 2, true},
    {L"pesk", 2, true},
    {L"zaum-bas", 2, true},
    {L"new_zaum-bas", 2, true},
    {L"halvex_7_tarn", 2, true},
    {L"vosk_wifi", 2, true},
    {L"umbrin", 2, true},
    {L"yr300", 2, true},
    {L"yr301", 2, true},
    {L"yr310", 2, true},
    {L"vb300", 2, true},
    {L"tazo", 2, true},
    {L"wenli", 2, true},
    {L"ulw", 2, true},
    {L"ulx", 2, true},
    {L"quib", 2, true},
    {L"zaum-bld", 2, true},
    {L"new_zaum-bld", 2, true},
    {L"vosk", 2, true},
    {L"yq300", 2, true},
    {L"wr300", 2, true},
    {L"ub350", 2, true},
    {L"nuvelmono", 2, true},
    {L"oqf-wze", 2, true},
    {L"it_xxx", 1, true},
    {L"ebt300", 2, true},
    {L"ro300", 2, true},
    {L"jqa", 2, true},
    {L"unknown-tarn", 0, false},
    {L"nuvel", 0, false},
    {L"relay", 0, false},
    {L"relay_doorstatus", 0, false},
    {L"relay_plateactive", 0, false},
    {L"relay_opendoor", 0, false},
    {L"digitalinput", 0, false},
    {L"gresk3inputs", 0, false},
    {L"gresk3outputs", 0, false},
    {L"pozz-zefra", 0, false},
    {nullptr, 0, false},
};


} // namespace

const device_type_ref_t* plim_device_types() { return plim_types; }
const device_type_ref_t* plim_mb_device_types() { return plim_mb_types; }

// ---- document_plim_base_t ------------------------------------------------------------------------

document_plim_base_t::document_plim_base_t() = default;
document_plim_base_t::~document_plim_base_t() { protocol_.reset(); }

std::wstring document_plim_base_t::get_system_title() const { return translate(get_document_type().title); }

void document_plim_base_t::create_views(caption_sink_t* parent_frame, void* view_parent, view_selector_t* selector,
                                        void* extra)
{
    document_t::create_views(parent_frame, view_parent, selector, extra);
    create_family_views(*this, parent_frame, view_parent, selector, extra, true);
}

std::wstring document_plim_base_t::get_file_filter() const
{
    return make_file_filter(make_file_filter_entry(get_document_type()));
}

std::shared_ptr<net::protocol_t> document_plim_base_t::connect() { return connect_device_bus(protocol_); }

std::size_t document_plim_base_t::collect_top_devices(vertex_handle_t vertex, vertex_list_t& out)
{
    return collect_top_devices_or_null(vertex, out);
}

vertex_handle_t document_plim_base_t::first_top_device(vertex_handle_t vertex)
{
    vertex_list_t devices;
    collect_top_devices(vertex, devices);
    return devices.empty() ? nullptr : devices.front();
}

document_t* document_plim_base_t::on_loaded()
{
    document_t* result = document_t::on_loaded();
    upgrade_loaded_document(*this);
    return result;
}

void document_plim_base_t::build_default_plant()
{
    plant::plant_t& plant = plant_;
    boost::shared_ptr<plant::vertex_data_t> root(plant::new_root_node(translate(get_document_type().title)));
    vertex_handle_t root_vertex = plant.add_vertex(root);
    plant::add_own_pad(plant, root_vertex, boost::make_shared<plant::pad_t>(plant::plimplant_e, 1));
    plant::add_own_pad(plant, root_vertex, boost::make_shared<plant::pad_t>(plant::video_in_e, 1));
    plant::add_own_pad(plant, root_vertex, boost::make_shared<plant::pad_t>(plant::fastel_transl_e, 1));
    plant::add_own_pad(plant, root_vertex, boost::make_shared<plant::pad_address_t>(8, 8, 0));
    plant::add_own_pad(plant, root_vertex, boost::make_shared<plant::pad_address_t>(3, 5, 0));
    plant::add_own_pad(plant, root_vertex, boost::make_shared<plant::pad_address_t>(0, 3, 0));
    plant::add_own_pad(plant, root_vertex, boost::make_shared<plant::pad_t>(plant::cvgroup_e, 16));
}

template <class Archive>
void document_plim_base_t::serialize(Archive& ar, const unsigned int version)
{
    stdext::check_class_version("document_plim_base_t", version, 0);
    ar & boost::serialization::make_nvp("document_t", boost::serialization::base_object<document_t>(*this));
}

// ---- document_plim_mb_t -----------------------------------------------------------------------------

document_plim_mb_t::document_plim_mb_t() = default;
document_plim_mb_t::~document_plim_mb_t() = default;

const document_type_desc_t& document_plim_mb_t::descriptor()
{
    static const document_type_desc_t desc{L"icon_1zefra", L".quor-zefra", L"Zefra/Multi block Plant", nullptr,
                                           nullptr};
    return desc;
}

document_t* document_plim_mb_t::create(bool)
{
    auto* document = new document_plim_mb_t();
    document->build_default_plant();
    return document;
}

const document_type_desc_t& document_plim_mb_t::get_document_type() const { return descriptor(); }
const device_type_ref_t* document_plim_mb_t::get_device_types() const { return plim_mb_types; }

template <class Archive>
void document_plim_mb_t::serialize(Archive& ar, const unsigned int version)
{
    using boost::serialization::make_nvp;
    stdext::check_class_version("document_plim_mb_t", version, document_plim_mb_class_version);
    if (version >= 1) {
        add_current_version();
        ar & make_nvp("software_version", software_version_);
    }
    ar & make_nvp("document_plim_base_t", boost::serialization::base_object<document_plim_base_t>(*this));
}

// ---- document_plim_t ------------------------------------------------------------------------------------

document_plim_t::document_plim_t() = default;
document_plim_t::~document_plim_t() = default;

const document_type_desc_t& document_plim_t::descriptor()
{
    static const document_type_desc_t desc{L"icon_1zefra", L".quor-zefra", L"Zefra/Single block Plant", L"TL08",
                                           L"tl08.png"};
    return desc;
}

document_t* document_plim_t::create(bool reload)
{
    auto document = std::make_unique<document_plim_t>();
    document->build_default_plant();
    if (!reload)
        return document.release();
    // The backup reading works on a temporary plant of this type and gives a new document.
    auto& read_backup = family_services().read_plant_backup;
    return read_backup ? read_backup(*document) : nullptr;
}

const document_type_desc_t& document_plim_t::get_document_type() const { return descriptor(); }
const device_type_ref_t* document_plim_t::get_device_types() const { return plim_types; }

template <class Archive>
void document_plim_t::serialize(Archive& ar, const unsigned int version)
{
    using boost::serialization::base_object;
    using boost::serialization::make_nvp;
    stdext::check_class_version("document_plim_t", version, document_plim_class_version);
    if (version >= 2) {
        add_current_version();
        ar & make_nvp("software_version", software_version_);
    }
    if (version >= 1)
        ar & make_nvp("document_plim_base_t", base_object<document_plim_base_t>(*this));
    else
        ar & make_nvp("document_t", base_object<document_t>(*this));
}

} // namespace doc

namespace plant {

vertex_handle_t find_node_by_product_code(const plant_t& plant, int product_code)
{
    for (auto [it, end] = boost::vertices(plant.graph()); it != end; ++it) {
        auto* node = dynamic_cast<const node_physical_t*>(&plant.data(*it));
        if (!node)
            continue;
        doc::device_type_info_t* type = node->get_device_type_info();
        if (type && type->get_product_code() == product_code)
            return *it;
    }
    return nullptr;
}

} // namespace plant

#include "core/serialize_instances.hpp"

LZ_INSTANTIATE_SERIALIZE(doc::document_plim_base_t)
LZ_INSTANTIATE_SERIALIZE(doc::document_plim_mb_t)
LZ_INSTANTIATE_SERIALIZE(doc::document_plim_t)
