#pragma once

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

// The table of clip properties that conditions can test, read once per
// process from the data resource "conditionkeys.plist": an array of
// dictionaries with "key" (the clip property's key path), "displayKey" (its
// name for the user), "conditionClassName" (the typed condition made for it)
// and optionally "defaultValue" (a number condition's first value). The
// keyword property is the last entry. A missing or malformed resource leaves
// the table empty (and says so on the console); entries that are not
// dictionaries are left out.
class RQConditionKeyInfo {
public:
    static RQConditionKeyInfo& conditionKeyInfo();

    const QVariantList& conditionKeyArray() const { return m_conditionKeyArray; }
    bool isEmpty() const { return m_conditionKeyArray.isEmpty(); }
    // Empty maps when the table is empty.
    QVariantMap firstEntry() const;
    QVariantMap lastEntry() const;
    QStringList displayKeyEntries() const;
    QStringList keyEntries() const;

    // Reads the table again from `path` (tests feed their own tables).
    void loadFromFile(const QString& path);

private:
    RQConditionKeyInfo();

    QVariantList m_conditionKeyArray;
};
