#include "blocks/template_node.hpp"

#include <boost/make_shared.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/string.hpp>

#include "base/text.hpp"
#include "core/archive_errors.hpp"
#include "core/document.hpp"
#include "core/export_implement.hpp"
#include "core/plant.hpp"
#include "core/serialize_instances.hpp"

LZ_EXPORT_IMPLEMENT(plant::node_template_t)

using boost::serialization::base_object;
using boost::serialization::make_nvp;

namespace doc {

// ---- the strategy that flags nothing -----------------------------------------------------------

void update_strategy_none_t::on_change(document_t&, vertex_handle_t, vertex_handle_t) {}
void update_strategy_none_t::mark_vertex(document_t&, vertex_handle_t, plant::vertex_data_t*) {}

update_strategy_none_t& update_strategy_none_t::instance()
{
    static update_strategy_none_t strategy;
    return strategy;
}

// ---- the drop rule of the content nodes ---------------------------------------------------------

int dragndrop_handler_always_t::accepts(vertex_handle_t target)
{
    if (!document_ || !target || !document_->plant_.contains(target))
        return 0;
    const auto* node = dynamic_cast<const plant::node_named_t*>(&document_->plant_.data(target));
    if (!node)
        return 0;
    // The stored key: the monitor units' types need not be registered in this program.
    const std::wstring key = node->get_type_name();
    if (key == L"user-kestro-eth" || key == L"user-kestro-wifi")
        return 0;
    return plant::text_note_e;
}

vertex_handle_t dragndrop_handler_always_t::drop(vertex_handle_t target)
{
    if (accepts(target) == 0 || !type_)
        return nullptr;
    document_t& document = *document_;
    // A strategy of the drop's own: neither edge flags anything.
    update_strategy_none_t none;
    vertex_handle_t pad = document.plant_.find_pad(target, plant::text_note_e);
    if (!pad) {
        pad = document.add_vertex(boost::make_shared<plant::pad_t>(plant::text_note_e, 16));
        document.add_edge(target, pad, 0, plant::own_pad_color_e, &none);
    }
    node_init_t init;
    init.name = translate(L"Note");
    vertex_handle_t vertex = type_->create_node(document, init);
    if (vertex)
        document.add_edge(pad, vertex, 0, plant::attach_color_e, &none);
    return nullptr;
}

// ---- the template type ------------------------------------------------------------------------

namespace {
const device_descriptor_t template_record{L"note.ico", L"Template", L"", nullptr, 0};
} // namespace

device_type_template_t::device_type_template_t() : content_type_t(template_record) {}

namespace {
const device_type_registrar_t register_template(typeinfo::ui_template, &device_type_template_t::create_instance);
} // namespace

} // namespace doc

namespace plant {

void register_template_node()
{
    // Referencing this file is enough: its static registrations run when it is linked.
}

node_template_t::node_template_t() = default;
node_template_t::node_template_t(std::wstring name, doc::device_type_info_t* type) : node_named_t(std::move(name), type) {}
node_template_t::node_template_t(const node_template_t& other) = default;
node_template_t::~node_template_t() = default;

vertex_data_t* node_template_t::clone() const { return new node_template_t(*this); }

doc::property_page_t* node_template_t::create_property_dialog(gui::widget_factory_t& parent)
{
    return new property_node_t<node_template_t>(parent, this);
}

bool operator==(const node_template_t& a, const node_template_t& b)
{
    return static_cast<const node_named_t&>(a) == static_cast<const node_named_t&>(b) && a.content_ == b.content_;
}

template <class Archive>
void node_template_t::serialize(Archive& ar, const unsigned int version)
{
    check_class_version("node_template_t", version, 0);
    ar & make_nvp("node_named_t", base_object<node_named_t>(*this));
    ar & make_nvp("content_", content_);
}

// ---- the page of the content nodes --------------------------------------------------------------

void content_properties_t::add_controls(gui::container_t& container, doc::document_t& document)
{
    if (!content_edit_.widget)
        content_edit_.widget = container.factory().make_memo(false, true);
    node_named_properties_t::add_controls(container, document);
    content_label_.caption = translate(L"Content");
    container << content_label_ << gui::newline << gui::push_context << gui::full_width << gui::height(144)
              << static_cast<gui::object_t*>(content_edit_.widget) << gui::pop_context << gui::newline;
}

void content_properties_t::show_content(const std::wstring& content)
{
    if (content_edit_.widget)
        content_edit_->set_text(content);
}

std::wstring content_properties_t::applied_content()
{
    return content_edit_.widget ? content_edit_->get_text() : std::wstring();
}

void node_template_t::properties_t::show(node_template_t& node, doc::document_t& document, vertex_handle_t vertex)
{
    node_named_properties_t::show(node, document, vertex);
    show_content(node.content_);
}

void node_template_t::properties_t::apply(node_template_t& copy, doc::document_t& document, vertex_handle_t vertex)
{
    node_named_properties_t::apply(copy, document, vertex);
    if (content_edit_.widget)
        copy.content_ = applied_content();
}

} // namespace plant
