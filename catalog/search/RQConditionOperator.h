#pragma once

#include <QString>

// The operator names conditions store and compare by text; each is also the
// key of the operator's display text.
class RQConditionOperator {
public:
    RQConditionOperator() = delete;

    static QString containsConditionOperator() { return QStringLiteral("containsConditionOperator"); }
    static QString doesNotContainConditionOperator()
    {
        return QStringLiteral("doesNotContainConditionOperator");
    }
    static QString startsWithConditionOperator() { return QStringLiteral("startsWithConditionOperator"); }
    static QString endsWithConditionOperator() { return QStringLiteral("endsWithConditionOperator"); }
    static QString isEqualToConditionOperator() { return QStringLiteral("isEqualToConditionOperator"); }
    static QString isNotEqualToConditionOperator() { return QStringLiteral("isNotEqualToConditionOperator"); }
    static QString isEmptyConditionOperator() { return QStringLiteral("isEmptyConditionOperator"); }
    static QString isNotEmptyConditionOperator() { return QStringLiteral("isNotEmptyConditionOperator"); }
    static QString isLessThanConditionOperator() { return QStringLiteral("isLessThanConditionOperator"); }
    static QString isGreaterThanConditionOperator()
    {
        return QStringLiteral("isGreaterThanConditionOperator");
    }
    static QString existsConditionOperator() { return QStringLiteral("existsConditionOperator"); }
    static QString doesNotExistConditionOperator() { return QStringLiteral("doesNotExistConditionOperator"); }

    // The localized display text of an operator; the empty text for a name
    // that is not one of the twelve.
    static QString stringDescriptionForConditionOperator(const QString& name);
};
