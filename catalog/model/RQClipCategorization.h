#pragma once

#include <QString>

#include <optional>
#include <vector>

// A legacy clip categorization: a 16-bit value and its display name. The list
// of all of them comes from the data resource "clipcategorizations.plist",
// sorted by value and read once per process (retried while it is missing).
class RQClipCategorization {
public:
    RQClipCategorization(const QString& name, qint16 catValue) : m_catValue(catValue), m_name(name) {}

    qint16 catValue() const { return m_catValue; }
    QString name() const { return m_name; }
    // -1, 0 or 1 by value.
    int compare(const RQClipCategorization& other) const;
    friend bool operator==(const RQClipCategorization& a, const RQClipCategorization& b)
    {
        return a.m_catValue == b.m_catValue && a.m_name == b.m_name;
    }

    // Empty when the resource is missing.
    static std::vector<RQClipCategorization> possibleClipCategorizations();
    static std::optional<RQClipCategorization> categorizationForCatValue(qint16 value);
    // Null when no categorization has the value.
    static QString nameForCatValue(qint16 value);

private:
    qint16 m_catValue;
    QString m_name;
};
