#include "aspects/modules.hpp"

#include <boost/serialization/base_object.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>

#include "core/archive_errors.hpp"
#include "core/export_implement.hpp"
#include "core/serialize_instances.hpp"

LZ_EXPORT_IMPLEMENT(plant::node_keyboard_t)
LZ_EXPORT_IMPLEMENT(plant::node_rfid_reader_t)

using boost::serialization::base_object;
using boost::serialization::make_nvp;

namespace plant {

void register_module_export_keys()
{
    // Referencing this file is enough: its static registrations run when it is linked.
}

namespace {

bool named_equal(const node_named_t& a, const node_named_t& b) { return a == b; }

} // namespace

// ---- key modules -----------------------------------------------------------------------------------

node_keyboard_t::node_keyboard_t() = default;
node_keyboard_t::node_keyboard_t(std::wstring name, doc::device_type_info_t* type, std::int32_t model)
    : node_named_t(std::move(name), type), model_(model)
{
}
node_keyboard_t::node_keyboard_t(const node_keyboard_t& other) = default;
node_keyboard_t::~node_keyboard_t() = default;

vertex_data_t* node_keyboard_t::clone() const { return new node_keyboard_t(*this); }

doc::property_page_t* node_keyboard_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return make_installed_page(*this, parent);
}

bool operator==(const node_keyboard_t& a, const node_keyboard_t& b)
{
    return named_equal(a, b) && a.model_ == b.model_ && a.search_type_ == b.search_type_ &&
           a.keyboard_layout_ == b.keyboard_layout_ && a.search_group_ == b.search_group_ &&
           a.button_function_ == b.button_function_;
}

// The page settings are not stored.
template <class Archive>
void node_keyboard_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_keyboard_t", version, node_keyboard_version);
    ar & make_nvp("node_named_t", base_object<node_named_t>(*this));
    ar & make_nvp("model_", model_);
}

// ---- RFID reader modules ---------------------------------------------------------------------------

node_rfid_reader_t::~node_rfid_reader_t() = default;

template <class Archive>
void node_rfid_reader_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_rfid_reader_t", version, node_rfid_reader_version);
    ar & make_nvp("node_named_t", base_object<node_named_t>(*this));
}

} // namespace plant
