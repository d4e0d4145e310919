#pragma once
// A single-function seam: a later layer (or a test) installs the function an earlier layer
// calls. Calling a hook that nobody installed gives its documented fall-back: the result
// type's value-initialised value (nothing, false, 0, an empty string, null), or the value
// handed to call_or. scoped_hook replaces a hook for a scope (a test's seam) and puts the
// previous function back when the scope ends, also when it ends by an exception.
#include <functional>
#include <type_traits>
#include <utility>

namespace lz {

template <class Signature>
class hook_t;

template <class R, class... A>
class hook_t<R(A...)> {
public:
    using function_type = std::function<R(A...)>;

    hook_t() = default;
    hook_t(std::nullptr_t) {}
    // The formatter of the house style cannot lay out requires clauses.
    // clang-format off
    template <class F>
        requires std::is_invocable_r_v<R, F&, A...> && (!std::is_same_v<std::remove_cvref_t<F>, hook_t>)
    hook_t(F&& function) : function_(std::forward<F>(function))
    {
    }
    // clang-format on

    // Whether a function is installed.
    explicit operator bool() const { return static_cast<bool>(function_); }

    // The installed function's result; without one, the fall-back of the result type.
    R operator()(A... args) const
    {
        if (function_)
            return function_(std::forward<A>(args)...);
        if constexpr (!std::is_void_v<R>)
            return R{};
    }

    // The installed function's result; without one, `fall_back`.
    // clang-format off
    template <class V>
        requires(!std::is_void_v<R>)
    R call_or(V&& fall_back, A... args) const
    {
        return function_ ? function_(std::forward<A>(args)...) : R(std::forward<V>(fall_back));
    }
    // clang-format on

    const function_type& function() const { return function_; }

private:
    function_type function_;
};

// Installs `replacement` in `hook` for the scope; the destructor puts back what was there.
template <class Hook>
class scoped_hook {
public:
    template <class F>
    scoped_hook(Hook& hook, F&& replacement) : hook_(hook), saved_(std::exchange(hook, Hook(std::forward<F>(replacement))))
    {
    }
    ~scoped_hook() { hook_ = std::move(saved_); }
    scoped_hook(const scoped_hook&) = delete;
    scoped_hook& operator=(const scoped_hook&) = delete;

private:
    Hook& hook_;
    Hook saved_;
};

template <class Hook, class F>
scoped_hook(Hook&, F&&) -> scoped_hook<Hook>;

} // namespace lz
