#include "programming/can_id.hpp"

#include "base/text.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/nodes.hpp"
#include "core/transaction.hpp"
#include "shell/dialog_general.hpp"

namespace net {

dialog_set_can_id_t::dialog_set_can_id_t(doc::document_t& document, gui::widget_factory_t* parent,
                                         plant::node_physical_t* node, vertex_t vertex)
    : dialog_layer3_base_t(document, parent, node, vertex), label_(translate(L"Insert new value")),
      start_(translate(L"Start")), cancel_(translate(L"Cancel"))
{
}

dialog_set_can_id_t::~dialog_set_can_id_t()
{
    // The exchange posts into the widgets of this class: it ends before they go.
    stop_worker();
    cancel();
    end_worker();
}

void dialog_set_can_id_t::start(gui::container_t& container, void*)
{
    plant::node_physical_t* node = target_node();
    const std::wstring title = std::wstring(translate(L"Setting CAN ID for")) + L" " +
                               (node ? node->get_identifier() : std::wstring()) + L" (" +
                               (node ? node->get_name() : std::wstring()) + L")";
    container << gui::push_context << gui::width(288) << title << gui::newline << label_ << edit_ << gui::newline
              << gui::size(78, 28) << start_ << gui::mode(2) << cancel_ << gui::newline << gui::pop_context;
    start_->set_callback([this] { on_start(); });
    cancel_->set_callback([this] { on_closing(); });
}

void dialog_set_can_id_t::on_start()
{
    new_identifier_ = edit_->get_text();
    plant::node_physical_t* node = target_node();
    const doc::device_type_info_t* type = node ? node->get_device_type_info() : nullptr;
    if (!type || !type->is_valid_identifier(new_identifier_, &get_document())) {
        label_->set_text(std::wstring(translate(L"Invalid ID.")) + L" " +
                         (type ? type->get_identifier_hint(new_identifier_, &get_document()) : std::wstring()));
        return;
    }
    // The label takes the place of itself and the edit field; "Cancel" moves between the two
    // buttons' places.
    const geo::rect_t<int> start_rect = start_->get_rect();
    geo::rect_t<int> cancel_rect = cancel_->get_rect();
    cancel_rect.x = (start_rect.x + cancel_rect.x) / 2;
    const geo::rect_t<int> edit_rect = edit_->get_rect();
    geo::rect_t<int> label_rect = label_->get_rect();
    label_rect.width = edit_rect.right() - label_rect.x;
    start_->show(false);
    edit_->show(false);
    cancel_->set_rect(cancel_rect);
    label_->set_rect(label_rect);
    run(factory());
}

void dialog_set_can_id_t::set_text(const std::wstring& text)
{
    post_to_gui([this, text] {
        if (!label_.widget)
            return;
        label_->set_text(text);
        // A failure naming the device and its cause may take more lines: the window grows.
        gui::fit_label_height(container(), *label_.widget);
    });
}

void dialog_set_can_id_t::on_finished()
{
    if (cancel_.widget)
        cancel_->set_text(translate(L"Close"));
}

packet_t dialog_set_can_id_t::make_request(const std::wstring& identifier)
{
    const std::uint32_t value = parse_unsigned(identifier, 16);
    packet_t request;
    request.push_back(static_cast<std::uint8_t>(request_code));
    request.push_back(static_cast<std::uint8_t>(request_code >> 8));
    request.push_back(request_subcode);
    for (int shift = 0; shift < 32; shift += 8)
        request.push_back(static_cast<std::uint8_t>(value >> shift));
    return request;
}

void dialog_set_can_id_t::run_request(helper_t& helper)
{
    set_text(translate(L"Device contacted, getting version."));
    helper.send(make_request(new_identifier_));
    packet_t reply;
    if (!helper.wait_reply(reply, can_id_reply_timeout_ms)) {
        plant::node_physical_t* node = target_node();
        post_status(std::wstring(translate(L"Cannot contact node")) + L" " + (node ? node->get_name() : std::wstring()));
        return;
    }
    if (!reply.empty()) {
        post_status(translate(L"The device does not support this command."));
        return;
    }
    // Before the text, so a press on "Close" ends with it.
    set_result_if_ok(layer3_result::can_id_set);
    post_status(std::wstring(translate(L"Id set to ")) + new_identifier_ + L". " + translate(L"Now reset the device"));
}

int set_can_id(doc::document_t& document, plant::vertex_handle_t vertex)
{
    auto* node = vertex && document.plant_.contains(vertex)
                     ? dynamic_cast<plant::node_physical_t*>(&document.plant_.data(vertex))
                     : nullptr;
    if (!node)
        return 0;
    const std::uint32_t id = document.plant_.get_vertex_id(vertex);
    int result = 0;
    std::wstring identifier;
    {
        dialog_set_can_id_t dialog(document, gui::dialog_parent(), node, vertex);
        result = dialog.show_modal();
        identifier = dialog.new_identifier();
    }
    if (result != layer3_result::can_id_set)
        return result;
    vertex = document.plant_.find_vertex(id);
    if (!vertex)
        return result;
    doc::transaction_t transaction(document);
    document.update_identifier(
        vertex, [](plant::node_physical_t& n, std::wstring text) { return n.set_identifier(std::move(text)); },
        identifier);
    transaction.commit();
    return result;
}

} // namespace net
