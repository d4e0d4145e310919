#pragma once
// The document of the "GSM block Plant" type: a plant built around a GSM entrance panel,
// its modules, GSM users, relays and inputs, programmed over a serial link.
#include <memory>
#include <string>

#include <boost/serialization/version.hpp>

#include "core/document.hpp"
#include "core/plant_types.hpp"

namespace doc {

class document_gsm_base_t : public document_t {
public:
    document_gsm_base_t();
    ~document_gsm_base_t() override;

    // The type descriptor of the concrete document.
    virtual const document_type_desc_t& get_document_type() const = 0;

    std::wstring get_system_title() const override;
    // The devices view, then the users view; the devices view becomes the active one.
    void create_views(caption_sink_t* parent_frame, void* view_parent, view_selector_t* selector,
                      void* extra) override;
    std::wstring get_file_filter() const override;
    // The serial stack of the configured port, kept only through a weak reference.
    std::shared_ptr<net::protocol_t> connect() override;
    // The first gateway that slot collect_top_devices gives for the vertex, or null.
    // The gateways of the vertex, or one null entry when none qualifies.
    std::size_t collect_top_devices(vertex_handle_t vertex, vertex_list_t& out) override;
    vertex_handle_t first_top_device(vertex_handle_t vertex) override;
    // Index rebuild, then the upgrade (its changes stay in the open transaction).
    document_t* on_loaded() override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    std::weak_ptr<net::protocol_t> protocol_;
};

class document_gsm_t : public document_gsm_base_t {
public:
    document_gsm_t();
    ~document_gsm_t() override;

    static const document_type_desc_t& descriptor();
    // The plant-type factory: a new document with the default plant (the flag is ignored).
    static document_t* create(bool reload);

    const document_type_desc_t& get_document_type() const override;
    const device_type_ref_t* get_device_types() const override;
    // Rebuilds the plant from the devices on the bus.
    void reload_from_devices() override;

    // Builds the default plant into the (empty) plant, without commands.
    void build_default_plant();

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

inline constexpr unsigned document_gsm_class_version = 2;

// The offered device types of the GSM plant: the rows the families declare for it
// (core/offered_types.hpp; 22 entries in the program), then the end entry.
const device_type_ref_t* gsm_device_types();

} // namespace doc

BOOST_CLASS_VERSION(doc::document_gsm_t, 2)
