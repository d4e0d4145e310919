#pragma once
// A registry of entries keyed by class: a layer owns it, later layers add the entry of each
// class they bring (a page factory, the menu entries of a device class), and a lookup with an
// object's dynamic type finds the entries of the registered classes the object is. Which entry
// wins follows the classes, not the order in which the layers added them: the entry of the
// most-derived registered class, or all of them with a class's entries after its bases'.
#include <cstddef>
#include <typeinfo>
#include <utility>
#include <vector>

namespace lz {

// Whether the class of `derived` is the class of `base` or derives from it (directly or
// not, virtually or not), read from the type information of the C++ ABI.
bool derives_from(const std::type_info& derived, const std::type_info& base);

template <class Entry>
class class_registry_t {
public:
    struct row_t {
        const std::type_info* type;
        Entry entry;
    };

    // The entry of class `type`; a class added again keeps its place and takes the new entry
    // (a layer installed twice changes nothing).
    void add(const std::type_info& type, Entry entry)
    {
        for (row_t& row : rows_)
            if (*row.type == type) {
                row.entry = std::move(entry);
                return;
            }
        rows_.push_back(row_t{&type, std::move(entry)});
    }
    template <class Class>
    void add(Entry entry)
    {
        add(typeid(Class), std::move(entry));
    }

    // The entry of the most-derived registered class that `dynamic` is or derives from; null
    // when there is none. Of two matching classes neither of which derives from the other
    // (a class with two registered bases), the one added first.
    const Entry* most_derived(const std::type_info& dynamic) const
    {
        const row_t* best = nullptr;
        for (const row_t& row : rows_)
            if (derives_from(dynamic, *row.type) && (!best || is_strict_base(*best->type, *row.type)))
                best = &row;
        return best ? &best->entry : nullptr;
    }

    // The entries of every registered class that `dynamic` is or derives from: the entries of a
    // class after those of its registered bases, otherwise in the order they were added.
    std::vector<const Entry*> all_of(const std::type_info& dynamic) const
    {
        std::vector<const row_t*> matches;
        for (const row_t& row : rows_)
            if (derives_from(dynamic, *row.type))
                matches.push_back(&row);
        // Repeatedly take the first match none of whose registered bases is still waiting.
        std::vector<const Entry*> out;
        while (!matches.empty()) {
            std::size_t next = 0;
            while (has_waiting_base(matches, next))
                ++next;
            out.push_back(&matches[next]->entry);
            matches.erase(matches.begin() + static_cast<std::ptrdiff_t>(next));
        }
        return out;
    }

    const std::vector<row_t>& rows() const { return rows_; }
    bool empty() const { return rows_.empty(); }
    void clear() { rows_.clear(); }

private:
    static bool is_strict_base(const std::type_info& base, const std::type_info& derived)
    {
        return base != derived && derives_from(derived, base);
    }

    // Whether another waiting match is a base of the one at `index` (a class never derives
    // from itself and the base relation has no cycles, so some match has no waiting base).
    static bool has_waiting_base(const std::vector<const row_t*>& matches, std::size_t index)
    {
        for (const row_t* other : matches)
            if (is_strict_base(*other->type, *matches[index]->type))
                return true;
        return false;
    }

    std::vector<row_t> rows_;
};

} // namespace lz
