/*
 * Turns the name of an operator into the text shown to the user, by looking it up in a fixed table
 * and translating the English text on each call.
 */
#include "catalog/search/RQConditionOperator.h"

#include "platform/Localization.h"

#include <QHash>

QString RQConditionOperator::stringDescriptionForConditionOperator(const QString& name)
{
    // English display texts, translated through the strings table.
    static const QHash<QString, const char*> texts = {
        {containsConditionOperator(), "contains"},
        {doesNotContainConditionOperator(), "does not contain"},
        {startsWithConditionOperator(), "starts with"},
        {endsWithConditionOperator(), "ends with"},
        {isEqualToConditionOperator(), "is"},
        {isNotEqualToConditionOperator(), "is not"},
        {isEmptyConditionOperator(), "is empty"},
        {isNotEmptyConditionOperator(), "is not empty"},
        {isLessThanConditionOperator(), "is less than"},
        {isGreaterThanConditionOperator(), "is greater than"},
        {existsConditionOperator(), "is on"},
        {doesNotExistConditionOperator(), "is off"},
    };
    // One lookup serves both the test and the value. Names must match in full and in case:
    // "contains" is a text here, not a key, so it finds nothing.
    const auto it = texts.constFind(name);
    return it == texts.constEnd() ? QString(QStringLiteral("")) : platform::tr(it.value());
}
