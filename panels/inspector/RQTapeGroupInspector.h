#pragma once

#include "panels/inspector/RQGroupInspector.h"

#include <QLabel>
#include <QPointer>

// The inspector for tape groups: the group fields (the count is the number
// of tapes) and a note shown for a group built from a removable volume.
class RQTapeGroupInspector : public RQGroupInspector {
    Q_OBJECT

public:
    QLabel* removeableMediaTF() const { return m_removeableMediaTF; }

protected:
    bool accepts(const platform::ObjectPtr& object) const override;
    QString countTitle() const override;
    QString nameOf(const platform::ObjectPtr& group) const override;
    void setNameOf(const platform::ObjectPtr& group, const QString& name) override;
    QString descriptionOf(const platform::ObjectPtr& group) const override;
    void setDescriptionOf(const platform::ObjectPtr& group, const QString& text) override;
    int countOf(const platform::ObjectPtr& group) const override;
    QDateTime firstDateOf(const platform::ObjectPtr& group) const override;
    QDateTime lastDateOf(const platform::ObjectPtr& group) const override;
    bool isEditable(const platform::ObjectPtr& group) const override;
    QString noticeNameOf(const platform::ObjectPtr& group) const override;
    void buildExtraControls(QVBoxLayout* layout) override;
    void loadUIFromInspectedObject(const platform::ObjectPtr& group) override;
    void clearUIFields() override;

private:
    QPointer<QLabel> m_removeableMediaTF;
};
