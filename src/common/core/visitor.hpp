#pragma once
// Acyclic visitors: a visitor implements visitor_t<C, R> for each class C it wants to
// see; a visitable object's accept asks the visitor, by a checked downcast, whether it
// implements the interface of its own class, and ignores it otherwise.

namespace stdext {

class visitor_base_t {
public:
    virtual ~visitor_base_t() = default;
};

template <class T, class R = void>
class visitor_t : public virtual visitor_base_t {
public:
    virtual R visit(T& object) = 0;
};

template <class R>
class visitable_base_t {
public:
    virtual ~visitable_base_t() = default;
    // Does nothing unless a class overrides it.
    virtual R accept(visitor_base_t&) { return R(); }

protected:
    // Calls visitor.visit(object) when the visitor implements visitor_t<T, R>.
    template <class T>
    static R accept_as(T& object, visitor_base_t& visitor)
    {
        if (auto* typed = dynamic_cast<visitor_t<T, R>*>(&visitor))
            return typed->visit(object);
        return R();
    }
};

} // namespace stdext
