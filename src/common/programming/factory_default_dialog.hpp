#pragma once
// The factory-default service: a layer-3 simple dialog ("Restoring factory default...") whose
// exchange, on either route, is the device node's session sequence (factory_default.hpp)
// through the dialog's helper, reported as "Default done.", "No reply" with the link's
// pending error detail, or the text of any other failure.
//
// The default commands travel as they are: the dialog's Plim-route stack is the Plim
// programming layer itself, without the application-programming layer.
#include "programming/layer3_dialog.hpp"

namespace net {

class dialog_factory_default_t : public dialog_layer3_simple_t {
public:
    dialog_factory_default_t(doc::document_t& document, gui::widget_factory_t* parent, plant::node_physical_t* node,
                             vertex_t vertex);

    std::shared_ptr<protocol_t> make_protocol(std::shared_ptr<protocol_t> lower) override;
    void run_request(helper_t& helper) override;
    void run_request_direct(helper_t& helper) override;

private:
    void restore(helper_t& helper);
};

// Restores the factory default of the vertex's device in a modal dialog over `parent`.
// Answers the dialog's result, or -1 (and shows nothing) when the vertex is no physical
// device.
int restore_factory_default(doc::document_t& document, details::vertex_t vertex,
                            gui::widget_factory_t* parent = nullptr);

} // namespace net
