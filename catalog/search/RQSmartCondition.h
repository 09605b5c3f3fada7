#pragma once

#include "platform/Coding.h"
#include "platform/Object.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class RQVideoClip;

// One test of a clip, as a smart group's conditions hold it. The editor sets
// the condition key table entry, the operator and the values; the smart group
// asks clipMatches for every clip of the catalog.
//
// Entry types (entryType) tell the editor which value entry to show: 0 typed
// text, 1 a choice from possibleValues, 2 a date, 3 no value. Possible values
// are maps with "representedObject" (what setConditionValue takes) and
// "displayKey" (its title).
//
// Conditions are plain values: they post no notices and register no undo;
// copy() makes an independent condition of the same class.
class RQSmartCondition : public platform::Object, public platform::Coding {
public:
    enum EntryType { TextEntry = 0, ChoiceEntry = 1, DateEntry = 2, NoEntry = 3 };

    virtual bool clipMatches(const RQVideoClip& clip) = 0;
    virtual QVariantMap conditionInfo() = 0;
    virtual void setConditionInfo(const QVariantMap& info) = 0;
    virtual QString conditionKey() = 0;
    virtual QString conditionOperator() const = 0;
    virtual void setConditionOperator(const QString& name) = 0;
    virtual QStringList possibleConditionOperators() const = 0;
    virtual QString userReadableDescription() = 0;
    virtual QVariantList conditionValues() const = 0;
    virtual void setConditionValue(const QVariant& value, int index) = 0;
    virtual int entryType() const = 0;
    virtual QVariantList possibleValues() const = 0;
    virtual std::shared_ptr<RQSmartCondition> copy() const = 0;
};

using RQSmartConditionPtr = std::shared_ptr<RQSmartCondition>;
