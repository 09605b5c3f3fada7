#pragma once

#include <QString>

// The display names of the legacy clip categorizations, by value; used when an
// old clip's categorization is turned into the keyword of the same name.
class RQClipCategorizationNames {
public:
    virtual ~RQClipCategorizationNames() = default;

    // Empty when no categorization has the value.
    virtual QString nameForCatValue(qint16 value) const = 0;
};
