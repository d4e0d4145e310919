#pragma once
// Setting the CAN identifier of a device on the CAN bus of a modular panel ("Set CAN ID" of
// the discovery window's device menu).
//
// The dialog asks for the new identifier ("Insert new value"); "Start" checks it with the
// device type's identifier check ("Invalid ID." and the type's hint keep the edit and both
// buttons), then connects as every layer-3 dialog does (layer3_dialog.hpp). On the Plim route
// the request goes inside an application-programming data frame (integers low byte first):
//   04 00 04 i0 i1 i2 i3       the new identifier i, read as hexadecimal
// and the device has 500 ms to answer:
//   an empty reply        "Id set to <id>. Now reset the device": result can_id_set (11)
//   a reply with content  "The device does not support this command."
//   no reply              "Cannot contact node <name>"
// A device on the direct route gets no request (the dialog waits for the user).
//
// The dialog's button keeps the result it has: "Close" after the empty reply ends with 11,
// "Cancel" before the end with `cancelled` (10), failures with their codes. set_can_id gives
// the node the new identifier exactly for 11, so the plant learns an identifier the device
// took and only that.
#include "gui/container.hpp"
#include "programming/layer3_dialog.hpp"

#include <cstdint>
#include <string>

namespace net {

// The time the device has to answer the request, in milliseconds.
inline constexpr std::uint32_t can_id_reply_timeout_ms = 500;

class dialog_set_can_id_t : public dialog_layer3_base_t {
public:
    // The request's code word and sub-code.
    static constexpr std::uint16_t request_code = 4;
    static constexpr std::uint8_t request_subcode = 4;

    dialog_set_can_id_t(doc::document_t& document, gui::widget_factory_t* parent, plant::node_physical_t* node,
                        vertex_t vertex);
    ~dialog_set_can_id_t() override;

    // Lays out the window: the title, "Insert new value" with the edit field, "Start" and
    // "Cancel".
    void start(gui::container_t& container, void* parameter) override;
    // The label is the status text once "Start" was accepted.
    void set_text(const std::wstring& text) override;
    // "Cancel" becomes "Close".
    void on_finished() override;
    // The request on the Plim route.
    void run_request(helper_t& helper) override;

    // The identifier typed when "Start" was pressed.
    const std::wstring& new_identifier() const { return new_identifier_; }
    // The request for an identifier text.
    static packet_t make_request(const std::wstring& identifier);

private:
    // GUI thread: the "Start" button.
    void on_start();

    gui::edit_slot_t edit_;
    gui::label_slot_t label_;
    gui::button_slot_t start_;
    gui::button_slot_t cancel_;
    std::wstring new_identifier_;
};

// Shows the dialog for the physical node at the vertex; on result can_id_set gives the node
// the new identifier (doc::document_t::update_identifier with set_identifier) and ends the
// transaction: one undo step. Any other ending leaves the plant as it was. Returns the
// dialog's result; 0 without a dialog (no physical node at the vertex).
int set_can_id(doc::document_t& document, plant::vertex_handle_t vertex);

} // namespace net
