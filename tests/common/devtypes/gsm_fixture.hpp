#pragma once
// A GSM plant with one GSM panel made by its device type, a programming helper over the
// document, and a pool sender that records what it is asked to send.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/document.hpp"
#include "core/document_gsm.hpp"
#include "core/plant.hpp"
#include "devtypes/node_gsm.hpp"
#include "devtypes/prog_value.hpp"
#include "devtypes/programming_helper.hpp"
#include "support/restore.hpp"

namespace gsm_test {

// One value as {id, bytes}, for readable comparisons.
struct value_t {
    std::uint16_t id;
    std::vector<std::uint8_t> bytes;
    friend bool operator==(const value_t& a, const value_t& b) { return a.id == b.id && a.bytes == b.bytes; }
};

inline std::ostream& operator<<(std::ostream& out, const value_t& v)
{
    out << v.id << " =";
    for (unsigned b : v.bytes)
        out << ' ' << std::hex << b << std::dec;
    return out;
}

inline std::vector<value_t> values_of(const std::vector<net::prog_value_t>& values)
{
    std::vector<value_t> out;
    for (const auto& v : values)
        out.push_back(value_t{v.id(), std::vector<std::uint8_t>(v.begin(), v.end())});
    return out;
}

class helper_t : public net::programming_helper_t {
public:
    explicit helper_t(doc::document_t& document) : document_(document) {}
    const plant::plant_t& get_plant() const override { return document_.plant_; }
    doc::document_t& get_document() const override { return document_; }
    void log_line(const std::wstring& text) override { lines.push_back(text); }

    std::vector<std::wstring> lines;

private:
    doc::document_t& document_;
};

// Records every pool it is asked to send, with the packet size.
class recording_sender_t : public net::prog_pool_sender_t {
public:
    void send(net::prog_pool_t& pool, net::programming_helper_t&, std::uint32_t max_packet_bytes,
              net::prog_feedback_t*) override
    {
        sent.push_back(values_of(pool.values_));
        packet_sizes.push_back(max_packet_bytes);
    }
    bool exchange(net::prog_pool_t&, net::programming_helper_t&, net::packet_t&, std::uint32_t) override
    {
        return true;
    }

    std::vector<std::vector<value_t>> sent;
    std::vector<std::uint32_t> packet_sizes;
};

// Installs a recording sender for the life of the object.
struct sender_scope_t {
    sender_scope_t() : previous(net::set_prog_pool_sender(&sender)) {}
    ~sender_scope_t() { net::set_prog_pool_sender(previous); }
    recording_sender_t sender;
    net::prog_pool_sender_t* previous;
};

// A device type known only by its key (the modules and users the panel looks for by type).
template <const wchar_t* KEY>
struct keyed_type_t : doc::device_type_info_t {
    std::wstring get_type_key() const override { return KEY; }
    static doc::device_type_info_t* instance()
    {
        static keyed_type_t type;
        return &type;
    }
};
inline constexpr wchar_t display_key[] = L"plate-mod-dy";
inline constexpr wchar_t buttons_key[] = L"plate-mod-bf";
inline const doc::device_type_registrar_t register_display{display_key, &keyed_type_t<display_key>::instance};
inline const doc::device_type_registrar_t register_buttons{buttons_key, &keyed_type_t<buttons_key>::instance};

inline doc::device_type_info_t* gsm_type() { return doc::device_type_plate_gsm_t::create_instance(); }

// A new GSM plant (its default plant) with one panel hung on the root's category-3 pad.
struct gsm_plant_t {
    gsm_plant_t() : document(doc::document_gsm_t::create(false))
    {
        root = plant::find_root_node(plant());
        doc::node_init_t init;
        init.name = L"GSM 1";
        panel = gsm_type()->create_node(*document, init);
        document->attach_to_pad(root, panel, plant::plimplate_e);
        commit();
    }

    plant::plant_t& plant() { return document->plant_; }
    plant::node_gsm_t& node() { return dynamic_cast<plant::node_gsm_t&>(plant().data(panel)); }
    void commit() { document->end_transaction(*document, true, true); }

    // A named node of the type hung on the panel's first own pad of the category.
    plant::vertex_handle_t hang(plant::category_t category, doc::device_type_info_t* type, const std::wstring& name)
    {
        plant::vertex_handle_t pad = plant().find_pad(panel, category);
        auto node = boost::make_shared<plant::node_named_t>(name, type);
        plant::vertex_handle_t vertex = plant().add_vertex(node);
        plant().add_edge(pad, vertex, 0, plant::attach_color_e);
        return vertex;
    }

    // The values the panel's programming builds.
    std::vector<value_t> program_values()
    {
        helper_t helper(*document);
        net::prog_pool_t pool;
        node().build_program(helper, panel, pool);
        return values_of(pool.values_);
    }

    std::unique_ptr<doc::document_t> document;
    plant::vertex_handle_t root = nullptr;
    plant::vertex_handle_t panel = nullptr;
};

} // namespace gsm_test
