#include "core/transaction.hpp"

#include <exception>

namespace doc {

transaction_t::transaction_t(document_t& document, kind_e kind)
    : document_(document),
      apart_(kind == apart_e),
      owner_(kind != part_e && document.transaction_guards_ == 0),
      exceptions_(std::uncaught_exceptions())
{
    ++document_.transaction_guards_;
}

transaction_t::~transaction_t() noexcept(false)
{
    if (done_)
        return;
    release();
    if (std::uncaught_exceptions() > exceptions_) {
        try {
            document_.end_transaction(document_, false, true);
        } catch (...) {
            // The exception already leaving the scope is the one the caller sees.
        }
        return;
    }
    if (owner_)
        end_action();
}

void transaction_t::end_action()
{
    if (apart_)
        document_.commit_apart_from_carried(document_, true);
    else
        document_.end_transaction(document_, true, true);
}

void transaction_t::release()
{
    done_ = true;
    --document_.transaction_guards_;
}

void transaction_t::commit()
{
    if (done_)
        return;
    release();
    if (owner_)
        end_action();
}

void transaction_t::revert()
{
    if (done_)
        return;
    release();
    document_.end_transaction(document_, false, true);
}

} // namespace doc
