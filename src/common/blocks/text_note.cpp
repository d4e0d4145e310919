#include "blocks/text_note.hpp"

#include <boost/make_shared.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>

#include "base/text.hpp"
#include "core/archive_errors.hpp"
#include "core/document.hpp"
#include "core/export_implement.hpp"
#include "core/offered_types.hpp"
#include "core/plant.hpp"
#include "core/serialize_instances.hpp"

LZ_EXPORT_IMPLEMENT(plant::node_text_note_t)

using boost::serialization::base_object;
using boost::serialization::make_nvp;

namespace doc {

namespace {
const device_descriptor_t text_note_record{L"note.ico", L"Note", L"", nullptr, 0};
} // namespace

device_type_text_note_t::device_type_text_note_t() : content_type_t(text_note_record) {}

namespace {
const device_type_registrar_t register_text_note_type(typeinfo::text_note, &device_type_text_note_t::create_instance);

// Every plant type offers the note.
constexpr type_branch_row_t text_note_rows[] = {{L"text-note", 0, false}};
const offered_rows_t offer_text_note(text_note_rows, {{place_gsm_e, 30, 1},
                                                      {place_ossel_e, 70, 1},
                                                      {place_ossel_kit_e, 60, 1},
                                                      {place_wan_e, 110, 1},
                                                      {place_plate_serverless_e, 50, 1},
                                                      {place_plim_e, 70, 1},
                                                      {place_plim_mb_e, 70, 1},
                                                      {place_single_plate_tarn_e, 50, 1},
                                                      {place_tarn_e, 60, 1}});
} // namespace

} // namespace doc

namespace plant {

void register_text_note()
{
    // Referencing this file is enough: its static registrations run when it is linked.
}

node_text_note_t::node_text_note_t() = default;
node_text_note_t::node_text_note_t(std::wstring name, doc::device_type_info_t* type)
    : node_named_t(std::move(name), type)
{
}
node_text_note_t::node_text_note_t(const node_text_note_t& other) = default;
node_text_note_t::~node_text_note_t() = default;

vertex_data_t* node_text_note_t::clone() const { return new node_text_note_t(*this); }

doc::property_page_t* node_text_note_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return new property_node_t<node_text_note_t>(parent, this);
}

bool operator==(const node_text_note_t& a, const node_text_note_t& b)
{
    return static_cast<const node_named_t&>(a) == static_cast<const node_named_t&>(b) && a.content_ == b.content_;
}

template <class Archive>
void node_text_note_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_text_note_t", version, 0);
    ar & make_nvp("node_named_t", base_object<node_named_t>(*this));
    ar & make_nvp("content_", content_);
}

void node_text_note_t::properties_t::show(node_text_note_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_named_properties_t::show(node, document, vertex);
    show_content(node.content_);
}

void node_text_note_t::properties_t::apply(node_text_note_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_named_properties_t::apply(copy, document, vertex);
    if (content_edit_.widget)
        copy.content_ = applied_content();
}

} // namespace plant
