// The guard of a model's rows while it announces a change of them. Between beginInsertRows (or
// beginRemoveRows, beginMoveRows) and the change itself, a handler of the about-to signals that
// changed the rows again would leave the positions announced wrong, so such a change is refused.
#pragma once

#include <stdexcept>

namespace vela {

class Restructuring {
public:
    // RuntimeError with the refusal while the model is restructuring.
    static void requireSettled(bool restructuring, const char *refusal)
    {
        if (restructuring)
            throw std::runtime_error(refusal);
    }

    // Marks the model as restructuring for the life of the scope.
    Restructuring(bool &restructuring, const char *refusal) : restructuring_(restructuring)
    {
        requireSettled(restructuring_, refusal);
        restructuring_ = true;
    }
    ~Restructuring() { restructuring_ = false; }
    Restructuring(const Restructuring &) = delete;
    Restructuring &operator=(const Restructuring &) = delete;

private:
    bool &restructuring_;
};

} // namespace vela
