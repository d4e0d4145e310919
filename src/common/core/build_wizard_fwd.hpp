#pragma once
// The base of the wizards that ask for a new node's details and build it, the record a
// new node is created with, and what a build asks of the drop handler that started it.
//
// Device types instantiate their wizard class by value (type_helper_t), so the base is a
// complete type wherever a device type is defined and all its operations are inline.
// The plain build itself needs the document and the device type, which this header
// cannot see: the drop handler (doc::dragndrop_handler_t, device-type layer) carries it
// out through build_source_t::build_plain.
#include <string>

namespace doc {

class build_wizard_t;
class device_type_info_t;
class document_t;
using build_vertex_t = void*;

// What a new node is created with (passed to device_type_info_t::create_node).
class node_init_t {
public:
    std::wstring name;        // the new node's name
    std::wstring identifier;  // the device identifier, empty when not asked
    int value = 0;            // a type-specific number (relay event kind, keypad size ...)
    std::wstring extra1;      // three type-specific texts, empty when not set
    std::wstring extra2;
    std::wstring extra3;
};

// The questions a build asks of the drop handler that started it. The drop handlers of
// the device-type layer (doc::dragndrop_handler_t) implement it.
class build_source_t {
public:
    build_source_t() = default;
    build_source_t(const build_source_t&) = delete;
    build_source_t& operator=(const build_source_t&) = delete;
    virtual ~build_source_t() = default;

    // The pad category through which a new node would hang under the target; 0 refuses.
    virtual int accepts(build_vertex_t target) = 0;
    // Performs a drop on the target; the vertex worth reporting, or null.
    virtual build_vertex_t drop(build_vertex_t target) = 0;
    // How many more nodes may still be added under the target.
    virtual unsigned int get_capacity(build_vertex_t target) = 0;
    // The type the handler creates.
    virtual device_type_info_t* get_device_type() = 0;
    // The plain build of a wizard (create through the type, hooks, link); see
    // build_wizard_t::build.
    virtual void build_plain(build_wizard_t& wizard, document_t& document, build_vertex_t parent) = 0;
};

// The plain wizard: asks nothing and builds one node named after the type.
class build_wizard_t {
public:
    build_wizard_t() = default;
    build_wizard_t(const build_wizard_t&) = delete;
    build_wizard_t& operator=(const build_wizard_t&) = delete;
    virtual ~build_wizard_t() = default;

    // Asks the user; true to go on. Here: true without asking.
    virtual bool run(document_t& document) { return true; }
    // Texts the drop handler sets before `run`: the type key of the device the node is
    // dropped on, and that of its parent. Here they are not kept.
    virtual std::wstring get_name() const { return std::wstring(); }
    virtual std::wstring get_text2() const { return std::wstring(); }
    virtual void set_name(std::wstring text) {}
    virtual void set_text2(std::wstring text) {}
    // Creates the node under the parent through the pad category the handler accepts:
    // c = accepts(parent) (0 stops); the handler's type creates the node with the type's
    // display name (null stops); before_link; attach to the parent's pad of category c;
    // after_link. A failure rolls the document's open transaction back and propagates.
    virtual void build(document_t& document, build_vertex_t parent, build_source_t& handler)
    {
        handler.build_plain(*this, document, parent);
    }
    // Hooks around the link of a new vertex. Here: nothing.
    virtual void before_link(document_t& document, build_vertex_t parent, build_vertex_t vertex) {}
    virtual void after_link(document_t& document, build_vertex_t parent, build_vertex_t vertex) {}
};

} // namespace doc
