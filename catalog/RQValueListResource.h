#pragma once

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
};
