#pragma once
// A plant with one node of every user and camera class for the tests of their property
// pages, laid out directly in a document (no commands, nothing to undo). The nodes take
// the device types the users layer registers; an IP-family block of the tests' own
// ("test-user-pages-ip") anchors the cameras' plate choice.
//
//   root "Test plant" (devroot)
//     Anna, Bert (badge)  Flat 1 "0012", Flat 2 (user_marlo)  Hall (user_marlo)
//     Extra (pilka_multi_user)  Keypad "1234", Other code "5555" (gsm_user_code)
//     GSM flat (gsm_user)      -> Phone A order 2, Phone B order 1 (gsm_user_telephone)
//     GSM panel (plate-gsm)    -> Dial (gsm_user_plate), Line (gsm_user_telephone)
//     Block (IP family)        -> Entrance (pad 29), Cam (camera), Web cam (ip_camera),
//                                 QMB (qmb01) -> Q cam, Switch (camerasel) -> S cam,
//                                 Users box (pad 16) -> Box cam, Plate cam (own pad 29)
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "core/device_type.hpp"
#include "core/document.hpp"
#include "core/node_services.hpp"
#include "core/plant.hpp"
#include "core/root_node.hpp"
#include "devtypes/node_gsm.hpp"
#include "devtypes/property_page.hpp"
#include "devtypes/user_nodes.hpp"
#include "gui/headless_factory.hpp"
#include "support/restore.hpp"
#include "users/user_pages.hpp"
#include "users/user_types.hpp"

namespace user_pages_test {

inline constexpr wchar_t block_key[] = L"test-user-pages-ip";

class block_type_t : public doc::type_helper_t<block_type_t, block_key> {
public:
    block_type_t() : doc::type_helper_t<block_type_t, block_key>(descriptor()) {}
    static const doc::device_descriptor_t& descriptor()
    {
        static const doc::device_descriptor_t record{L"test.ico", L"Test IP block", L"", L"", 0};
        return record;
    }
    doc::system_kind_t get_system_kind() const override { return doc::system_kind_t(doc::kind_ip_e); }
};

inline doc::device_type_registrar_t register_user_pages_block{block_key, &block_type_t::create_instance};

inline doc::device_type_info_t* registered(const std::wstring& key)
{
    doc::device_type_factory_t factory = nullptr;
    return doc::find_device_type(key, factory) && factory ? factory() : nullptr;
}

class document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return L"User pages test plant"; }
};

struct fixture_t {
    fixture_t()
    {
        doc::register_user_device_types();
        doc::register_devtypes_device_types();
        doc::install_page_services();
        plant::install_user_pages();

        auto root_node = boost::shared_ptr<plant::node_root_t>(plant::new_root_node(L"Test plant"));
        root = graph().add_vertex(root_node);
        root_data = root_node.get();
        tree = pad(root, plant::plimplant_e, 64);

        anna = add(boost::make_shared<plant::node_badge_user_t>(L"Anna", registered(L"badge"), L"1234\tabcdef01"), tree);
        bert = add(boost::make_shared<plant::node_badge_user_t>(L"Bert", registered(L"badge"), L""), tree);
        flat1 = unit(L"Flat 1", L"user_marlo", L"0012", tree);
        flat2 = unit(L"Flat 2", L"user_marlo", L"", tree);
        hall = unit(L"Hall", L"user_marlo", L"", tree);
        extra = add(boost::make_shared<plant::node_pilka_multi_user_t>(L"Extra", registered(L"pilka_multi_user"), L""),
                    tree);
        keypad = code_user(L"Keypad", L"1234", tree);
        other_code = code_user(L"Other code", L"5555", tree);

        gsm_flat = unit(L"GSM flat", L"gsm_user", L"", tree);
        plant::vertex_handle_t flat_phones = pad(gsm_flat, plant::badge_group_e, 5);
        phone_a = phone_user(L"Phone A", L"gsm_user_telephone", L"2", flat_phones);
        phone_b = phone_user(L"Phone B", L"gsm_user_telephone", L"1", flat_phones);

        gsm_panel = add(boost::make_shared<plant::node_named_t>(L"GSM panel", registered(L"plate-gsm")), tree);
        plant::vertex_handle_t panel_phones = pad(gsm_panel, plant::gsm_badge_group_e, 16);
        dial = phone_user(L"Dial", L"gsm_user_plate", L"0", panel_phones);
        line = phone_user(L"Line", L"gsm_user_telephone", L"0", panel_phones);

        block = add(boost::make_shared<plant::node_named_t>(L"Block", registered(block_key)), tree);
        plant::vertex_handle_t block_pad = pad(block, plant::plimplate_e, 16);
        entrance = add(boost::make_shared<plant::node_named_t>(L"Entrance", registered(block_key)), block_pad);
        entrance_cameras = pad(entrance, plant::plimplate_camera_e, 1);
        cam = add(boost::make_shared<plant::node_camera_t>(L"Cam", registered(L"camera")), block_pad);
        web_cam = add(boost::make_shared<plant::node_ip_camera_t>(L"Web cam", registered(L"ip_camera")), block_pad);
        qmb = add(boost::make_shared<plant::node_camera_selector_t>(L"QMB", registered(L"qmb01"), L""), block_pad);
        q_cam = add(boost::make_shared<plant::node_camera_t>(L"Q cam", registered(L"camera")),
                    pad(qmb, plant::plimcamera_in_e, 4));
        selector = add(boost::make_shared<plant::node_camera_selector_t>(L"Switch", registered(L"camerasel"), L""),
                       block_pad);
        s_cam = add(boost::make_shared<plant::node_camera_t>(L"S cam", registered(L"camera")),
                    pad(selector, plant::plimcamera_in_e, 4));
        // A camera input of a node with a user pad: its cameras choose no panel.
        plant::vertex_handle_t users_box =
            add(boost::make_shared<plant::node_named_t>(L"Users box", registered(block_key)), block_pad);
        pad(users_box, plant::user_group_e, 4);
        box_cam = add(boost::make_shared<plant::node_camera_t>(L"Box cam", registered(L"camera")),
                      pad(users_box, plant::plimcamera_in_e, 4));
        // A camera that is itself a panel's camera input is not listed with an aux event.
        plate_cam = add(boost::make_shared<plant::node_camera_t>(L"Plate cam", registered(L"camera")), block_pad);
        pad(plate_cam, plant::plimplate_camera_e, 0);
    }

    plant::plant_t& graph() { return document.plant_; }

    template <class Data>
    plant::vertex_handle_t add(boost::shared_ptr<Data> data, plant::vertex_handle_t on_pad)
    {
        plant::vertex_handle_t v = graph().add_vertex(data);
        graph().add_edge(on_pad, v, 0, plant::attach_color_e);
        return v;
    }
    plant::vertex_handle_t pad(plant::vertex_handle_t owner, plant::category_t category, std::uint32_t degree)
    {
        plant::vertex_handle_t p = graph().add_vertex(boost::make_shared<plant::pad_t>(category, degree));
        graph().add_edge(owner, p, 0, plant::own_pad_color_e);
        return p;
    }
    plant::vertex_handle_t unit(const std::wstring& name, const std::wstring& key, const std::wstring& code,
                                plant::vertex_handle_t on_pad)
    {
        auto node = boost::make_shared<plant::node_user_marlo_t>(name, registered(key));
        node->call_code_ = code;
        return add(node, on_pad);
    }
    plant::vertex_handle_t code_user(const std::wstring& name, const std::wstring& code, plant::vertex_handle_t on_pad)
    {
        auto node = boost::make_shared<plant::node_gsm_code_user_t>(name, registered(L"gsm_user_code"));
        node->code_ = code;
        return add(node, on_pad);
    }
    plant::vertex_handle_t phone_user(const std::wstring& name, const std::wstring& key, const std::wstring& order,
                                      plant::vertex_handle_t on_pad)
    {
        auto node = boost::make_shared<plant::node_gsm_phone_user_t>(name, registered(key));
        node->order_ = order;
        node->phone_ = L"3355501";
        return add(node, on_pad);
    }

    template <class Node>
    Node& node(plant::vertex_handle_t vertex)
    {
        return dynamic_cast<Node&>(graph().data(vertex));
    }

    // The page of the vertex's node, shown in the frame; the panel it fills.
    gui::headless::window_t& open(plant::vertex_handle_t vertex)
    {
        page.reset(static_cast<plant::node_t&>(graph().data(vertex)).create_property_dialog(frame));
        if (!page)
            throw std::logic_error("no page");
        page->show(document, vertex);
        return *frame.children().back();
    }

    // The edit a row's caption names as the page lays it out: the one beside the caption,
    // else the nearest one below it (edits made before the rows are laid out come first in
    // creation order, so the order of creation does not tell).
    static gui::headless::fake_edit_t& edit_of(gui::headless::window_t& panel, const std::wstring& caption)
    {
        const auto label = panel.label(caption).rect();
        gui::headless::fake_edit_t* below = nullptr;
        for (auto* widget : panel.widgets_of(gui::headless::widget_kind_e::edit_e)) {
            auto& edit = dynamic_cast<gui::headless::fake_edit_t&>(*widget);
            const auto rect = edit.rect();
            if (rect.y == label.y && rect.x > label.x)
                return edit;
            if (rect.y > label.y && (!below || rect.y < below->rect().y))
                below = &edit;
        }
        if (!below)
            throw gui::headless::not_found_t("no edit beside or below the caption");
        return *below;
    }

    std::vector<std::wstring> messages() const
    {
        std::vector<std::wstring> texts;
        for (const auto& m : env.messages())
            texts.push_back(m.text);
        return texts;
    }

    std::size_t undo_steps() const { return document.get_undo_list().size(); }

    test::restore_t<plant::node_services_t> saved_services{plant::node_services()};
    gui::headless::environment_t env;
    gui::headless::window_t frame{gui::headless::window_kind_e::frame_e};
    document_t document;
    std::unique_ptr<doc::property_page_t> page;

    plant::node_root_t* root_data = nullptr;
    plant::vertex_handle_t root = nullptr, tree = nullptr;
    plant::vertex_handle_t anna = nullptr, bert = nullptr, flat1 = nullptr, flat2 = nullptr, hall = nullptr;
    plant::vertex_handle_t extra = nullptr, keypad = nullptr, other_code = nullptr;
    plant::vertex_handle_t gsm_flat = nullptr, phone_a = nullptr, phone_b = nullptr;
    plant::vertex_handle_t gsm_panel = nullptr, dial = nullptr, line = nullptr;
    plant::vertex_handle_t block = nullptr, entrance = nullptr, entrance_cameras = nullptr, cam = nullptr;
    plant::vertex_handle_t web_cam = nullptr, qmb = nullptr, q_cam = nullptr, selector = nullptr, s_cam = nullptr;
    plant::vertex_handle_t box_cam = nullptr, plate_cam = nullptr;
};

} // namespace user_pages_test
