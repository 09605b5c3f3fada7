#pragma once

#include "panels/inspector/RQClipGroupInspector.h"

#include <QLabel>
#include <QListWidget>
#include <QPointer>

#include <memory>

class RQSmartClipGroup;

// The inspector for smart groups: the group fields and, read-only, whether
// all or any of the conditions must hold and one sentence per condition.
// The inspected group is held, so deleting it while it is shown leaves the
// list valid until the next selection.
class RQSmartGroupInspector : public RQClipGroupInspector {
    Q_OBJECT

public:
    std::shared_ptr<RQSmartClipGroup> smartGroupBeingInspected() const { return m_smartGroupBeingInspected; }
    QListWidget* conditionTableView() const { return m_conditionTableView; }
    QLabel* andOrAnyTF() const { return m_andOrAnyTF; }
    void viewWillBeSwappedOut() override;

protected:
    bool accepts(const platform::ObjectPtr& object) const override;
    void setDescriptionOf(const platform::ObjectPtr& group, const QString& text) override;
    QString descriptionOf(const platform::ObjectPtr& group) const override;
    void buildExtraControls(QVBoxLayout* layout) override;
    void loadUIFromInspectedObject(const platform::ObjectPtr& group) override;
    void clearUIFields() override;

private:
    std::shared_ptr<RQSmartClipGroup> m_smartGroupBeingInspected;
    QPointer<QListWidget> m_conditionTableView;
    QPointer<QLabel> m_andOrAnyTF;
};
