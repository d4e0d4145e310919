#pragma once
// The templates view of Ossel plants (only with the option "enable-panelsmith"): the
// grouping skeleton of the plant (root, user groups, areas, blocks, call servers, IP users,
// sub-blocks, SIP gateways and IP monitors) as a tree, and beside it the template page of
// the selected node, on which the installer chooses its user-interface template.
#include <memory>
#include <string>

#include <boost/shared_ptr.hpp>

#include "core/view.hpp"
#include "views/tree_walkers.hpp"
#include "views/tree_wrapper.hpp"

namespace gui {
class accelerator_t;
class image_list_t;
class tree_item_t;
class widget_factory_t;
} // namespace gui

namespace doc {

class document_t;
class template_page_t;

class view_templates_t : public view_t {
public:
    view_templates_t(document_t& document, gui::widget_factory_t* parent);
    ~view_templates_t() override;

    static std::shared_ptr<view_templates_t> create(document_t& document, gui::widget_factory_t* parent);
    // The view when the option "enable-panelsmith" is set, else null.
    static std::shared_ptr<view_templates_t> create_if_enabled(document_t& document, gui::widget_factory_t* parent);
    // The rule of the tree: the grouping device types, hidden when attached to a pad of
    // category 29 or 59.
    static std::unique_ptr<plant::visible_type_list_cond_t> make_rule();
    // Every offered type's icon and its "master" image (the tree shows images without state).
    static gui::image_list_t* make_image_list(gui::widget_factory_t& factory, const document_t& document);

    std::wstring get_name() const override;  // "Templates view"
    std::wstring get_icon() const override;  // "users.png"
    void activate(void* menu) override;
    void refresh(const touched_list_t& touched) override;

    // The selection moved: applies the open page and opens the new node's page.
    void on_select(gui::tree_item_t* item);
    // The item's context menu: Expand and Collapse.
    void on_item_menu(gui::tree_item_t* item);

    gui::view_std_tree_wrapper_t& wrapper() const { return *wrapper_; }
    gui::tree_t* tree() const { return wrapper_->tree(); }
    template_page_t* page() const { return page_.get(); }
    gui::accelerator_t* accelerators() const { return accelerators_.get(); }

private:
    document_t& document_;
    std::unique_ptr<gui::widget_factory_t> panel_;
    std::unique_ptr<gui::widget_factory_t> side_;
    std::unique_ptr<gui::widget_factory_t> page_pane_;
    std::unique_ptr<gui::widget_factory_t> empty_pane_;
    std::unique_ptr<gui::view_std_tree_wrapper_t> wrapper_;
    std::unique_ptr<gui::accelerator_t> accelerators_;
    vertex_handle_t page_vertex_ = nullptr;
    boost::shared_ptr<plant::vertex_data_t> page_data_;
    std::unique_ptr<template_page_t> page_;
    std::shared_ptr<bool> alive_;
};

} // namespace doc
