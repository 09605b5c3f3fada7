#pragma once

#include <QMutex>
#include <QString>
#include <QVariant>

#include <optional>
#include <utility>
#include <vector>

// A fixed list of (value, display name) pairs read from a data resource: a
// property-list dictionary whose keys are decimal numbers written as text and
// whose values are the names.
class RQValueListResource {
public:
    using Entries = std::vector<std::pair<qint16, QString>>;

    // The entries sorted by value ascending (stable for equal values); keys that
    // are not 16-bit numbers and values that are not texts are left out.
    static Entries entriesFromPropertyList(const QVariant& plist);
    // Nothing, after logging "Did not find <name>.plist in the app wrapper.",
    // when the resource is missing or is not a dictionary.
    static std::optional<Entries> read(const QString& resourceName);

    // The items T(name, value) of the resource, made once per process for
    // each T (one resource per T); empty, and read again on the next call,
    // while the resource is missing. Thread-safe.
    template <typename T> static std::vector<T> cachedItems(const QString& resourceName)
    {
        static QMutex lock;
        static std::optional<std::vector<T>> items;
        QMutexLocker locker(&lock);
        if (!items) {
            const auto entries = read(resourceName);
            if (!entries)
                return {};
            items.emplace();
            for (const auto& [value, name] : *entries)
                items->emplace_back(name, value);
        }
        return *items;
    }

    // The first item whose value (read through the getter) is the one asked for.
    template <typename T>
    static std::optional<T> itemForValue(const std::vector<T>& items, qint16 (T::*valueOf)() const,
                                         qint16 value)
    {
        for (const T& item : items)
            if ((item.*valueOf)() == value)
                return item;
        return std::nullopt;
    }

    static int compareValues(qint16 a, qint16 b) { return a < b ? -1 : (a > b ? 1 : 0); }
};
