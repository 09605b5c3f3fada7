#pragma once

#include <QString>
#include <QVariant>

#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>

// Whether several objects share one value, for showing several clips' values
// as one. A value is absent when it is an invalid QVariant, a QVariant holding
// a null pointer, an empty std::optional or a null pointer. Pointer values
// compare the objects they point to when those can be compared, else identity.
//
// The value of an object comes from a callable (value(object)), from a key
// (object->valueForKey(name)) or from a key path (object->valueForKeyPath(path)).
class RQComparison {
public:
    struct Key {
        QString name;
    };
    struct KeyPath {
        QString path;
    };

    RQComparison() = delete;

    // True for fewer than two objects. Otherwise the first object's value is
    // compared with each other's: two absent values are the same, an absent
    // and a present value differ, present values must be equal.
    template <typename Objects, typename Getter>
    requires std::invocable<Getter&, const typename Objects::value_type&>
    static bool allValuesTheSameForObjects(const Objects& objects, Getter value)
    {
        auto it = std::begin(objects);
        const auto end = std::end(objects);
        if (it == end)
            return true;
        const auto first = value(*it);
        for (++it; it != end; ++it) {
            if (!sameValue(first, value(*it)))
                return false;
        }
        return true;
    }

    template <typename Objects> static bool allValuesTheSameForObjects(const Objects& objects, const Key& key)
    {
        return allValuesTheSameForObjects(
            objects, [&key](const auto& object) { return object->valueForKey(key.name); });
    }

    template <typename Objects>
    static bool allValuesTheSameForObjects(const Objects& objects, const KeyPath& keyPath)
    {
        return allValuesTheSameForObjects(
            objects, [&keyPath](const auto& object) { return object->valueForKeyPath(keyPath.path); });
    }

    // False for fewer than two objects; otherwise true when some object's
    // value for the key equals the given value. An absent value matches nothing.
    template <typename Objects>
    static bool atLeastOneValueEqualForObjects(const Objects& objects, const QString& key,
                                               const QVariant& value)
    {
        if (std::size(objects) < 2 || isAbsent(value))
            return false;
        for (const auto& object : objects) {
            const QVariant candidate = object->valueForKey(key);
            if (!isAbsent(candidate) && candidate == value)
                return true;
        }
        return false;
    }

    template <typename T> static bool isAbsent(const T& value)
    {
        if constexpr (std::is_same_v<T, QVariant>)
            return !value.isValid() || value.isNull();
        else if constexpr (requires { value.has_value(); })
            return !value.has_value();
        else if constexpr (std::is_pointer_v<T> || requires {
                               value.get();
                               value == nullptr;
                           })
            return value == nullptr;
        else
            return false;
    }

private:
    template <typename T> static bool sameValue(const T& a, const T& b)
    {
        const bool absentA = isAbsent(a);
        const bool absentB = isAbsent(b);
        if (absentA || absentB)
            return absentA && absentB;
        if constexpr (std::is_pointer_v<T> || requires {
                          a.get();
                          a == nullptr;
                      }) {
            if constexpr (requires { *a == *b; })
                return *a == *b;
            else
                return a == b;
        } else {
            return a == b;
        }
    }
};
