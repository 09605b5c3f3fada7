#pragma once

#include <QString>

#include <optional>
#include <vector>

// How exact a date typed for analog footage is: a 16-bit value and its display name. The list
// of all of them comes from the data resource "dateaccuracies.plist",
// sorted by value and read once per process (retried while it is missing).
class RQAnalogDateAccuracy {
public:
    RQAnalogDateAccuracy(const QString& name, qint16 accuracyValue)
        : m_accuracyValue(accuracyValue), m_name(name)
    {
    }

    qint16 accuracyValue() const { return m_accuracyValue; }
    QString name() const { return m_name; }
    // -1, 0 or 1 by value.
    int compare(const RQAnalogDateAccuracy& other) const;
    friend bool operator==(const RQAnalogDateAccuracy& a, const RQAnalogDateAccuracy& b)
    {
        return a.m_accuracyValue == b.m_accuracyValue && a.m_name == b.m_name;
    }

    // Empty when the resource is missing.
    static std::vector<RQAnalogDateAccuracy> possibleDateAccuracies();
    static std::optional<RQAnalogDateAccuracy> dateAccuracyForValue(qint16 value);
    // Null when no accuracy has the value.
    static QString nameForAccuracyValue(qint16 value);

private:
    qint16 m_accuracyValue;
    QString m_name;
};
