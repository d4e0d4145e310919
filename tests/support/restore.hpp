#pragma once
// Scoped guards that put process-wide hooks back as a test found them, also when the test
// ends early on a failed assertion. Tests run shuffled, so a hook left installed (or
// cleared) by one test would change the next.
//
//   test::restore_t saved(doc::document_services());           // the whole table
//   test::restore_t save(doc::document_services().save, fn);   // one member, replaced
//   test::installed_t hook(gui::set_message_box_hook, fn);     // setter returning the old one
#include <utility>

namespace test {

// Keeps a copy of `place` and assigns it back on destruction; optionally installs `value`.
template <class T>
class restore_t {
public:
    explicit restore_t(T& place) : place_(place), saved_(place) {}
    template <class V>
    restore_t(T& place, V&& value) : place_(place), saved_(std::exchange(place, std::forward<V>(value)))
    {
    }
    ~restore_t() { place_ = std::move(saved_); }
    restore_t(const restore_t&) = delete;
    restore_t& operator=(const restore_t&) = delete;

    const T& saved() const { return saved_; }

private:
    T& place_;
    T saved_;
};

template <class T>
restore_t(T&) -> restore_t<T>;
template <class T, class V>
restore_t(T&, V&&) -> restore_t<T>;

// Installs `value` through a setter that returns the previous value (`set_message_box_hook`,
// `set_progress_hook`, ...) and installs that previous value again on destruction.
template <class Setter, class T>
class installed_t {
public:
    installed_t(Setter setter, T value) : setter_(setter), previous_(setter_(std::move(value))) {}
    ~installed_t() { setter_(std::move(previous_)); }
    installed_t(const installed_t&) = delete;
    installed_t& operator=(const installed_t&) = delete;

    const T& previous() const { return previous_; }

private:
    Setter setter_;
    T previous_;
};

template <class R, class A, class V>
installed_t(R (*)(A), V&&) -> installed_t<R (*)(A), R>;
template <class R, class A, class V>
installed_t(R (*)(A) noexcept, V&&) -> installed_t<R (*)(A) noexcept, R>;

} // namespace test
