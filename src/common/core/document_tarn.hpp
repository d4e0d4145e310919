#pragma once
// The documents of the Tarn two-wire plants: "Plant Tarn" and "Single plate Tarn plant"
// (one modular entrance panel with its modules), programmed over a serial link. They run
// no upgrade after a load.
#include <memory>
#include <string>

#include <boost/serialization/version.hpp>

#include "core/document.hpp"
#include "core/plant_types.hpp"

namespace doc {

class document_tarn_base_t : public document_t {
public:
    document_tarn_base_t();
    ~document_tarn_base_t() override;

    // The serial stack of the configured port, kept only through a weak reference.
    std::shared_ptr<net::protocol_t> connect() override;
    // The gateways of the vertex, or one null entry when none qualifies.
    std::size_t collect_top_devices(vertex_handle_t vertex, vertex_list_t& out) override;

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);

private:
    std::weak_ptr<net::protocol_t> protocol_;
};

class document_tarn_t : public document_tarn_base_t {
public:
    document_tarn_t();
    ~document_tarn_t() override;

    static const document_type_desc_t& descriptor();
    // A new document with the default plant (the flag is ignored).
    static document_t* create(bool reload);

    std::wstring get_system_title() const override;
    const device_type_ref_t* get_device_types() const override;
    // The devices view, then the users view.
    void create_views(caption_sink_t* parent_frame, void* view_parent, view_selector_t* selector,
                      void* extra) override;
    std::wstring get_file_filter() const override;
    // The first gateway of the vertex, or null.
    vertex_handle_t first_top_device(vertex_handle_t vertex) override;

    void build_default_plant();

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

class document_single_plate_tarn_t : public document_tarn_base_t {
public:
    document_single_plate_tarn_t();
    ~document_single_plate_tarn_t() override;

    static const document_type_desc_t& descriptor();
    // A new document with the default plant (the flag is ignored).
    static document_t* create(bool reload);

    std::wstring get_system_title() const override;
    const device_type_ref_t* get_device_types() const override;
    // The devices view only.
    void create_views(caption_sink_t* parent_frame, void* view_parent, view_selector_t* selector,
                      void* extra) override;
    std::wstring get_file_filter() const override;
    // The plant's root node, for any vertex (also null); returns the size of out.
    std::size_t collect_top_devices(vertex_handle_t vertex, vertex_list_t& out) override;
    // first_top_device stays that of document_t (null): programming reaches this plant's panel
    // through collect_top_devices.

    void build_default_plant();

    template <class Archive>
    void serialize(Archive& ar, const unsigned int version);
};

inline constexpr unsigned document_tarn_class_version = 1;
inline constexpr unsigned document_sp_tarn_class_version = 1;

// The offered device types: the rows the families declare for the two Tarn plant types
// (core/offered_types.hpp; 83 and 62 entries in the program), then the end entry.
const device_type_ref_t* tarn_device_types();
const device_type_ref_t* single_plate_tarn_device_types();

} // namespace doc

BOOST_CLASS_VERSION(doc::document_tarn_t, 1)
BOOST_CLASS_VERSION(doc::document_single_plate_tarn_t, 1)
