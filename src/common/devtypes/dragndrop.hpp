#pragma once
// Drag-and-drop handlers: the data of a palette item of the devices view. A handler says
// whether (and through which pad category) a node of its device type may be added under
// a target vertex, and performs the drop by running the type's build wizard there.
//
// Every command a drop pushes joins the document's open transaction, which the devices
// view closes afterwards (one drop, one undo step). A drop that fails rolls the open
// transaction back before the error leaves `drop`, so no half-made node stays behind.
#include <string>

#include "core/build_wizard_fwd.hpp"
#include "core/categories.hpp"
#include "gui/aspects.hpp"

namespace doc {

class device_type_info_t;
class document_t;
using vertex_handle_t = void*;

class dragndrop_handler_t : public gui::tree_item_data_t, public build_source_t {
public:
    ~dragndrop_handler_t() override;

    // 0 here: the target is refused.
    int accepts(vertex_handle_t target) override;
    // Nothing here; returns null.
    vertex_handle_t drop(vertex_handle_t target) override;
    // 0x10000 here (no practical limit).
    unsigned int get_capacity(vertex_handle_t target) override;
    device_type_info_t* get_device_type() override = 0;
    // The plain build of build_wizard_t::build.
    void build_plain(build_wizard_t& wizard, document_t& document, vertex_handle_t parent) final;
};

// Adds one node of a device type under the target.
class dragndrop_handler_add_t : public dragndrop_handler_t {
public:
    dragndrop_handler_add_t(document_t* document, device_type_info_t* type, const plant::category_mask_t& categories);

    // The lowest category that the target still has a free pad for and that the handler
    // allows; 0 when there is none, or when the document's table of device types does not
    // offer the handler's type.
    int accepts(vertex_handle_t target) override;
    // Runs the type's wizard on the target (see the file comment); returns null.
    vertex_handle_t drop(vertex_handle_t target) override;
    device_type_info_t* get_device_type() override { return device_type_; }

    document_t* document() const { return document_; }
    const plant::category_mask_t& categories() const { return categories_; }

protected:
    document_t* document_;
    device_type_info_t* device_type_;
    plant::category_mask_t categories_;
};

// The document offers the type (its table of device types holds the type's key).
bool is_type_offered(const document_t& document, const device_type_info_t* type);

// The device type registered under the key; a document error naming the key when none is.
device_type_info_t& registered_device_type(const std::wstring& key);

} // namespace doc
