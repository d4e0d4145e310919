#pragma once
// The program's main window with the block device types registered first: this test program
// also registers a stand-in "block_plim" of its own (the backup test's). The registry is put
// back, and the opened document dropped before the window goes, when the test ends.
#include <memory>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "blocks/block_types.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
#include "views/devices_view.hpp"
#include "wxport/tree.hpp"
#include "main_window_fixture.hpp"
#include "wx_test_support.hpp"

namespace wxtest {

class block_window_test : public main_window_test {
protected:
    void SetUp() override
    {
        auto& registry = doc::device_type_registry();
        saved_registry_ = registry;
        registry.insert(registry.begin(), {{doc::typeinfo::block_plim, &doc::device_type_block_plim_t::get_instance},
                                           {doc::typeinfo::block_tarn, &doc::device_type_block_tarn::get_instance}});
        main_window_test::SetUp();
    }
    void TearDown() override
    {
        document_.reset();
        if (window_)
            window_->set_document(nullptr);
        run_for(20);
        main_window_test::TearDown();
        doc::device_type_registry() = saved_registry_;
    }

    std::vector<doc::device_type_entry_t> saved_registry_;
    std::shared_ptr<doc::document_t> document_;
};

// The same window with a reference plant of tests/data/plants opened in its devices view: the
// view and its two trees at hand.
class plant_view_test : public block_window_test {
protected:
    void open(const char* plant_file)
    {
        frame_->SetSize(0, 0, 1000, 700);
        ASSERT_TRUE(window_->open_file(from_utf8(std::string(LZ_SOURCE_DIR) + "/tests/data/plants/" + plant_file)));
        document_ = window_->get_document();
        ASSERT_TRUE(document_);
        view_ = dynamic_cast<doc::view_tree_t*>(document_->get_views().front().get());
        ASSERT_NE(view_, nullptr);
        plant_tree_ = dynamic_cast<gui::wx::wx_tree_t*>(view_->plant_tree());
        palette_tree_ = dynamic_cast<gui::wx::wx_tree_t*>(view_->palette());
        ASSERT_TRUE(plant_tree_ && palette_tree_);
        run_for(50);
    }
    void TearDown() override
    {
        view_ = nullptr;
        block_window_test::TearDown();
    }

    doc::view_tree_t* view_ = nullptr;
    gui::wx::wx_tree_t* plant_tree_ = nullptr;
    gui::wx::wx_tree_t* palette_tree_ = nullptr;
};

} // namespace wxtest
