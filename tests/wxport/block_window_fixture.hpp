#pragma once
// The program's main window with the block device types registered first: this test program
// also registers a stand-in "block_plim" of its own (the backup test's). The registry is put
// back, and the opened document dropped before the window goes, when the test ends.
#include <memory>
#include <vector>

#include "blocks/block_types.hpp"
#include "core/device_type.hpp"
#include "core/document.hpp"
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

} // namespace wxtest
