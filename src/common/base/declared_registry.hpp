#pragma once
// A registry of entries by stable id: the layer that owns it declares every id, in the order its
// entries are used; later layers register the entry of each id they bring at their install. The
// entries are used in the declared order whatever the order in which the layers registered
// them, so a step that runs several entries (contributors to a panel's programming, the commands
// of a menu) gives the same result with any start-up order. Registering an id the owner did not
// declare is a fault of the program: it throws.
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lz {

template <class Entry>
class declared_registry_t {
public:
    struct row_t {
        std::string id;
        std::optional<Entry> entry;
    };

    // The declared ids, in their order.
    explicit declared_registry_t(std::initializer_list<std::string_view> ids)
        : declared_registry_t(std::vector<std::string_view>(ids))
    {
    }
    explicit declared_registry_t(const std::vector<std::string_view>& ids)
    {
        for (std::string_view id : ids)
            rows_.push_back(row_t{std::string(id), std::nullopt});
    }

    // The entry of the declared `id`; registered again, the new entry takes the place of the
    // old one (a layer installed twice changes nothing).
    void add(std::string_view id, Entry entry) { row(id).entry = std::move(entry); }
    // The entry of `id` no longer registered (a test's stand-in for a layer that is not there).
    void remove(std::string_view id) { row(id).entry.reset(); }
    // The entry of `id`, registered or not (for a scoped replacement).
    std::optional<Entry>& slot(std::string_view id) { return row(id).entry; }

    // The entry of `id`; null when no layer registered one (or the id is not declared).
    const Entry* find(std::string_view id) const
    {
        for (const row_t& r : rows_)
            if (r.id == id)
                return r.entry ? &*r.entry : nullptr;
        return nullptr;
    }
    bool contains(std::string_view id) const { return find(id) != nullptr; }

    // Every declared id with its entry, in the declared order.
    const std::vector<row_t>& rows() const { return rows_; }
    // The declared ids no layer registered.
    std::vector<std::string> missing() const
    {
        std::vector<std::string> out;
        for (const row_t& r : rows_)
            if (!r.entry)
                out.push_back(r.id);
        return out;
    }
    void clear()
    {
        for (row_t& r : rows_)
            r.entry.reset();
    }

private:
    row_t& row(std::string_view id)
    {
        for (row_t& r : rows_)
            if (r.id == id)
                return r;
        throw std::logic_error("\"" + std::string(id) + "\" is not a declared id of the registry");
    }

    std::vector<row_t> rows_;
};

// Registers `entry` for `id` for the scope (or, with nullopt, no entry); the destructor puts
// back what was there, also when the scope ends by an exception.
template <class Entry>
class scoped_entry {
public:
    scoped_entry(declared_registry_t<Entry>& registry, std::string_view id, std::optional<Entry> entry)
        : slot_(registry.slot(id)), saved_(std::exchange(slot_, std::move(entry)))
    {
    }
    ~scoped_entry() { slot_ = std::move(saved_); }
    scoped_entry(const scoped_entry&) = delete;
    scoped_entry& operator=(const scoped_entry&) = delete;

private:
    std::optional<Entry>& slot_;
    std::optional<Entry> saved_;
};

template <class Entry, class E>
scoped_entry(declared_registry_t<Entry>&, std::string_view, E&&) -> scoped_entry<Entry>;

} // namespace lz
