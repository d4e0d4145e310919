#pragma once
// Sends a pool to the target device as the block's programming does: 48-byte packets through
// the programming helper of a layer-3 exchange. The status text is "sent", or the error.
#include <exception>

#include "base/text.hpp"
#include "programming/layer3_dialog.hpp"
#include "programming/pool_sender.hpp"

namespace test {

class backup_pool_exchange_t : public net::dialog_layer3_simple_t {
public:
    backup_pool_exchange_t(doc::document_t& document, plant::node_physical_t* node, plant::vertex_handle_t vertex,
                           net::prog_pool_t& pool)
        : dialog_layer3_simple_t(document, nullptr, node, vertex, L"Programming"), pool_(pool)
    {
    }
    ~backup_pool_exchange_t() override
    {
        stop_worker();
        cancel();
        end_worker();
    }
    void run_request(helper_t& helper) override
    {
        try {
            pool_.send(helper, 48);
            post_status(L"sent");
        } catch (const std::exception& e) {
            post_status(from_utf8(e.what()));
        }
    }

private:
    net::prog_pool_t& pool_;
};

} // namespace test
