#pragma once
// The documents of the Plim bus plants: "Zefra/Single block Plant" and "Zefra/Multi block
// Plant" (which also offers the Tarn blocks and panels), programmed over a serial link.
#include <memory>
#include <string>

#include <boost/serialization/version.hpp>

#include "core/document.hpp"
#include "core/plant_types.hpp"

namespace doc {

class document_plim_base_t : public document_t {
public:
    document_plim_base_t();
    ~document_plim_base_t() override;

    // The type descriptor of the concrete document.
    virtual const document_type_desc_t& get_document_type() const = 0;

    std::wstring get_system_title() const override;
    // The devices view, then the users view.
    void create_views(caption_sink_t* parent_frame, void* view_parent, view_selector_t* selector,
                      void* extra) override;
    std::wstring get_file_filter() const override;
    // The serial stack of the configured port, kept only through a weak reference.
    std::shared_ptr<net::protocol_t> connect() override;
    // The gateways of the vertex, or one null entry when none qualifies.
    std::size_t collect_top_devices(vertex_handle_t vertex, vertex_list_t& out) override;
    vertex_handle_t first_top_device(vertex_handle_t vertex) override;
    // Index rebuild, then the upgrade (its changes stay in the open transaction).
    document_t* on_loaded() override;

    // Builds the default plant into the (empty) plant, without commands.
    void build_default_plant();

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    std::weak_ptr<net::protocol_t> protocol_;
};

// Multi block.
class document_plim_mb_t : public document_plim_base_t {
public:
    document_plim_mb_t();
    ~document_plim_mb_t() override;

    static const document_type_desc_t& descriptor();
    // A new document with the default plant (the flag is ignored).
    static document_t* create(bool reload);

    const document_type_desc_t& get_document_type() const override;
    const device_type_ref_t* get_device_types() const override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

// Single block.
class document_plim_t : public document_plim_base_t {
public:
    document_plim_t();
    ~document_plim_t() override;

    static const document_type_desc_t& descriptor();
    // reload false: a new document with the default plant. reload true: the plant backup
    // read from the Plim-bus devices as a new document, or null when nothing was read.
    static document_t* create(bool reload);

    const document_type_desc_t& get_document_type() const override;
    const device_type_ref_t* get_device_types() const override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

inline constexpr unsigned document_plim_class_version = 2;
inline constexpr unsigned document_plim_mb_class_version = 1;

// The offered device types: the rows the families declare for the two Plim plant types
// (core/offered_types.hpp; 93 and 113 entries in the program), then the end entry.
const device_type_ref_t* plim_device_types();
const device_type_ref_t* plim_mb_device_types();

} // namespace doc

namespace plant {
// The first physical node, in vertex order, whose device type has the product code;
// null when none has.
vertex_handle_t find_node_by_product_code(const plant_t& plant, int product_code);
} // namespace plant

BOOST_CLASS_VERSION(doc::document_plim_t, 2)
BOOST_CLASS_VERSION(doc::document_plim_mb_t, 1)
