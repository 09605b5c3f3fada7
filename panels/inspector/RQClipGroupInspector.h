#pragma once

#include "panels/inspector/RQGroupInspector.h"

// The inspector for a tape's clip groups and the catalog-wide groups.
// Its subclass shows smart groups; each accepts only its own kind.
class RQClipGroupInspector : public RQGroupInspector {
    Q_OBJECT

protected:
    bool accepts(const platform::ObjectPtr& object) const override;
    QString nameOf(const platform::ObjectPtr& group) const override;
    void setNameOf(const platform::ObjectPtr& group, const QString& name) override;
    QString descriptionOf(const platform::ObjectPtr& group) const override;
    void setDescriptionOf(const platform::ObjectPtr& group, const QString& text) override;
    int countOf(const platform::ObjectPtr& group) const override;
    QDateTime firstDateOf(const platform::ObjectPtr& group) const override;
    QDateTime lastDateOf(const platform::ObjectPtr& group) const override;
    bool isEditable(const platform::ObjectPtr& group) const override;
    QString noticeNameOf(const platform::ObjectPtr& group) const override;
};
