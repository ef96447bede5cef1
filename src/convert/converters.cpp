// The converters Qt runs on an ObjectHolder, one for every value type whose description accepts
// carried objects: the entry's test decides whether the held object can be taken as the type,
// then its reader makes the value.
#include "convert/errors.h"
#include "convert/valuetypes.h"

namespace vela {

namespace {

template <class T>
bool acceptsHeld(py::handle object)
{
    if constexpr (hasAcceptsHeld<ValueType<T>>::value)
        return ValueType<T>::acceptsHeld(object);
    else
        return ValueType<T>::accepts(object);
}

template <class T>
T readHeld(py::handle object)
{
    if constexpr (hasReadHeld<ValueType<T>>::value)
        return ValueType<T>::readHeld(object);
    else
        return ValueType<T>::read(object);
}

template <class T>
constexpr bool convertsHeld()
{
    return hasAccepts<ValueType<T>>::value || hasAcceptsHeld<ValueType<T>>::value;
}

} // namespace

template <class T>
T ObjectHolder::to(bool *ok) const
{
    *ok = false;
    T value{};
    if (object_.empty()) {
        if constexpr (hasEmptyHeld<ValueType<T>>::value)
            *ok = ValueType<T>::emptyHeld;
        return value;
    }
    withInterpreter([&] {
        try {
            const py::handle object = object_.ref();
            if (!acceptsHeld<T>(object))
                return;
            value = readHeld<T>(object);
            *ok = true;
        } catch (...) {
            dropConverterError();
        }
    });
    return value;
}

void registerHolderConverters()
{
    forEachValueType([](auto tag) {
        using T = typename decltype(tag)::type;
        if constexpr (convertsHeld<T>())
            QMetaType::registerConverter<ObjectHolder, T>(&ObjectHolder::to<T>);
    });
}

} // namespace vela
