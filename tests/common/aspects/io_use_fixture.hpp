#pragma once
// A document whose plant title the test chooses and which counts its commits, and device
// types known by their key alone, for the tests of the input/output-use rows and the
// relays they hang on a panel. The rows ask the registry what a key declares: the Pavro
// panels' keys are registered with the linked tests' types.
#include <memory>
#include <string>
#include <vector>

#include <boost/make_shared.hpp>

#include "aspects/aspect_alarm_osd_page.hpp"
#include "aspects/aspect_lift_notify_page.hpp"
#include "base/text.hpp"
#include "core/commands.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "devtypes/aspect_chain.hpp"
#include "gui/headless_factory.hpp"
#include "linked_fixture.hpp"

namespace io_use_test {

// The translated plant titles the rows look at.
inline constexpr wchar_t gsm_title[] = L"GSM block Plant";
inline constexpr wchar_t other_title[] = L"Zefra/Kit plant";

class document_t : public doc::document_t {
public:
    std::shared_ptr<net::protocol_t> connect() override { return nullptr; }
    std::wstring get_system_title() const override { return title_; }
    const doc::device_type_ref_t* get_device_types() const override
    {
        static const doc::device_type_ref_t none[] = {{nullptr, 0, false}};
        return none;
    }
    void end_transaction(doc::document_t& document, bool commit, bool notify) override
    {
        if (commit && notify)
            ++commits_;
        doc::document_t::end_transaction(document, commit, notify);
    }

    std::wstring title_ = other_title;
    int commits_ = 0;
};

// A device type known only by its key (the panel models the rows tell apart); not registered.
class keyed_type_t : public doc::device_type_info_t {
public:
    explicit keyed_type_t(std::wstring key) : key_(std::move(key)) {}
    std::wstring get_type_key() const override { return key_; }

private:
    std::wstring key_;
};

// A plate class of the tests: the door-open alarm, the I/O use of the instance, the on-screen
// display, the lift control and the door-open notification over the plate base, in the
// order of the modular Zefra panel's page.
template <class IoUse>
using test_chain_t = plant::node_inherit_t<plant::aspect_dooropen_notify_t, plant::aspect_liftctrl_t, plant::aspect_osd_t,
                                           IoUse, plant::aspect_door_open_alarm_t, plant::node_plate_t>;

template <class IoUse>
class test_plate_t : public plant::node_clonable_t<test_plate_t<IoUse>, test_chain_t<IoUse>> {
public:
    using base_t = plant::node_clonable_t<test_plate_t<IoUse>, test_chain_t<IoUse>>;

    test_plate_t(const std::wstring& name, doc::device_type_info_t* type) : base_t(name, type, L"") {}
    test_plate_t(const test_plate_t& other) = default;

    doc::property_page_t* create_property_dialog(gui::widget_factory_t& parent) override
    {
        return new plant::property_node_t<test_plate_t>(parent, this);
    }

    friend bool operator==(const test_plate_t& a, const test_plate_t& b)
    {
        return static_cast<const plant::node_plate_t&>(a) == static_cast<const plant::node_plate_t&>(b) &&
               a.chain_equal(b);
    }
};

// The page of a test plate of a type key in a plant of the chosen kind, on the headless
// widget factory.
struct page_fixture_t {
    // A new plate of the instance hung in the plant (without commands); returns it.
    template <class IoUse>
    test_plate_t<IoUse>& add_plate(const std::wstring& key, bool gsm_plant)
    {
        document.title_ = gsm_plant ? gsm_title : other_title;
        types.push_back(std::make_unique<keyed_type_t>(key));
        auto node = boost::make_shared<test_plate_t<IoUse>>(L"Plate", types.back().get());
        vertex = document.plant_.add_vertex(node);
        return *node;
    }
    // The plate's page, shown; the window it fills.
    gui::headless::window_t& open()
    {
        page.reset(dynamic_cast<plant::node_named_t&>(document.plant_.data(vertex)).create_property_dialog(frame));
        page->show(document, vertex);
        return *frame.children().back();
    }
    // Applies the page; the text of the error that stopped it, empty when none did.
    std::wstring apply()
    {
        try {
            page->apply();
        } catch (const doc::document_exception_t& error) {
            return from_utf8(error.what());
        }
        return std::wstring();
    }
    std::size_t undo_steps() const { return document.get_undo_list().size(); }
    template <class Node>
    Node& node()
    {
        return dynamic_cast<Node&>(document.plant_.data(vertex));
    }

    gui::headless::environment_t env;
    gui::headless::window_t frame{gui::headless::window_kind_e::frame_e};
    std::vector<std::unique_ptr<keyed_type_t>> types;
    document_t document;
    plant::vertex_handle_t vertex = nullptr;
    std::unique_ptr<doc::property_page_t> page;
};

} // namespace io_use_test
