#pragma once

// A named value of a component that reads and writes through the component's own accessors, so that
// program code can say `Label1->Caption = text;` and `int i = RadioGroup1->ItemIndex;`.
template <class Owner, class T, T (Owner::*Get)() const, void (Owner::*Set)(const T &)> class TProperty {
public:
    explicit TProperty(Owner *owner)
        : m_owner(owner)
    { }
    TProperty(const TProperty &) = delete;

    operator T() const { return (m_owner->*Get)(); }
    T operator()() const { return (m_owner->*Get)(); }

    TProperty &operator=(const T &value)
    {
        (m_owner->*Set)(value);
        return *this;
    }
    TProperty &operator=(const TProperty &other) { return *this = other(); }

private:
    Owner *m_owner;
};

// Stores `value` and tells whether that changed anything, for setters that repaint or notify only on a
// change.
template <class T> bool Assign(T &field, const T &value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
