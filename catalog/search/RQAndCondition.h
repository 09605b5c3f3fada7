#pragma once

#include "catalog/search/RQCompoundCondition.h"

// The all-of: matches a clip that every condition matches, tried in order; an empty list matches nothing.
class RQAndCondition : public RQCompoundCondition {
public:
    bool isAndCondition() const override { return true; }
    bool clipMatches(const RQVideoClip& clip) override;
    QString archiveClassName() const override { return QStringLiteral("RQAndCondition"); }

protected:
    std::shared_ptr<RQCompoundCondition> newCompound() const override;
};
