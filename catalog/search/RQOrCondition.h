#pragma once

#include "catalog/search/RQCompoundCondition.h"

// The any-of: matches a clip that at least one condition matches, tried in order; an empty list matches
// nothing.
class RQOrCondition : public RQCompoundCondition {
public:
    bool isAndCondition() const override { return false; }
    bool clipMatches(const RQVideoClip& clip) override;
    QString archiveClassName() const override { return QStringLiteral("RQOrCondition"); }

protected:
    std::shared_ptr<RQCompoundCondition> newCompound() const override;
};
