#pragma once
// The drop rules of the panel catalogue's types and the wizard of the Tarn panels.
//
//   dragndrop_handler_plate_t       Plim-family panels: the lowest free accepted category,
//                                   provided the target still has a free pad of every
//                                   required category (the video input for video panels)
//   dragndrop_handler_keyb_t        keypads and button modules: refuses the end of a chain of
//                                   ten modules (eleven of "module-glm8")
//   dragndrop_handler_rfid_gorra_t  RFID reader, Gorra and Fastel modules: one of the three on
//                                   a panel, unless the panel has a GLM8 module pad
//   tarn_panel_build_wizard_t       Tarn panels: the wizard fitting the document it builds in
//
// Like every handler of dragndrop_handler_add_t, they refuse everything in a document that
// does not offer their type.
#include <memory>
#include <string>

#include "core/build_wizard_fwd.hpp"
#include "core/categories.hpp"
#include "devtypes/dragndrop.hpp"

namespace doc {

class dragndrop_handler_plate_t : public dragndrop_handler_add_t {
public:
    dragndrop_handler_plate_t(document_t* document, device_type_info_t* type, const plant::category_mask_t& categories,
                              const plant::category_mask_t& required);

    int accepts(vertex_handle_t target) override;

    const plant::category_mask_t& required() const { return required_; }

private:
    plant::category_mask_t required_;
};

class dragndrop_handler_keyb_t : public dragndrop_handler_add_t {
public:
    using dragndrop_handler_add_t::dragndrop_handler_add_t;

    // c as the add handler; then n = 1 + the number of successive parents of the target
    // through pads of category c: refused when n - 2 reaches 10 (11 for category 50).
    int accepts(vertex_handle_t target) override;
};

class dragndrop_handler_rfid_gorra_t : public dragndrop_handler_add_t {
public:
    // The mask is {19, 31, 60}; own_category is the accessory's own category among them.
    dragndrop_handler_rfid_gorra_t(document_t* document, device_type_info_t* type, plant::category_t own_category);

    // A target owning a category-50 pad: own_category when that pad of the target is free.
    // Any other target: own_category only while its pads of all three categories are free.
    int accepts(vertex_handle_t target) override;

    plant::category_t own_category() const { return own_category_; }

private:
    plant::category_t own_category_;
};

// The pad categories of the three panel accessories: 19, 31 and 60.
plant::category_mask_t panel_accessory_categories();

// The wizard of a Tarn panel type ("plate_tarn_a", "plate_tarn_av"). Which wizard it is
// depends on the document it runs or builds in, read then and there: the description-and-
// count page where the document offers "block_tarn", else the dialog-less single-panel
// wizard (make_tarn_panel_wizard). Nothing is remembered between documents.
class tarn_panel_build_wizard_t : public build_wizard_t {
public:
    explicit tarn_panel_build_wizard_t(std::wstring key);
    ~tarn_panel_build_wizard_t() override;

    bool run(document_t& document) override;
    std::wstring get_name() const override { return name_; }
    std::wstring get_text2() const override { return text2_; }
    void set_name(std::wstring text) override;
    void set_text2(std::wstring text) override;
    void build(document_t& document, build_vertex_t parent, build_source_t& handler) override;
    void before_link(document_t& document, build_vertex_t parent, build_vertex_t vertex) override;
    void after_link(document_t& document, build_vertex_t parent, build_vertex_t vertex) override;

    // The wizard chosen for the last document, null before the first run or build.
    build_wizard_t* chosen() const { return chosen_.get(); }

private:
    // The wizard for the document, made anew when the document changes.
    build_wizard_t& choose(document_t& document);

    std::wstring key_;
    std::wstring name_;
    std::wstring text2_;
    const document_t* chosen_for_ = nullptr;
    std::unique_ptr<build_wizard_t> chosen_;
};

} // namespace doc
