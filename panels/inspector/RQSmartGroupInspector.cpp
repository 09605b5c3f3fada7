/*
 * Adds a read-only list of search conditions to the group fields of the base class. Loading a
 * group runs the base first, then fills the list and the line above it; clearing empties both. The
 * group is held by a shared pointer from loading until the fields are cleared or the view is
 * swapped out.
 */
#include "panels/inspector/RQSmartGroupInspector.h"

#include "catalog/search/RQCompoundCondition.h"
#include "catalog/search/RQSmartClipGroup.h"
#include "catalog/search/RQSmartCondition.h"
#include "catalog/support/Prefs.h"
#include "platform/Localization.h"

#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

bool RQSmartGroupInspector::accepts(const platform::ObjectPtr& object) const
{
    return std::dynamic_pointer_cast<RQSmartClipGroup>(object) != nullptr;
}

QString RQSmartGroupInspector::descriptionOf(const platform::ObjectPtr& group) const
{
    // The unchecked cast relies on accepts() having let the group through.
    return std::static_pointer_cast<RQSmartClipGroup>(group)->groupDescription();
}

void RQSmartGroupInspector::setDescriptionOf(const platform::ObjectPtr& group, const QString& text)
{
    std::static_pointer_cast<RQSmartClipGroup>(group)->setGroupDescription(text);
}

void RQSmartGroupInspector::buildExtraControls(QVBoxLayout* layout)
{
    m_andOrAnyTF = new QLabel;
    m_conditionTableView = new QListWidget;
    m_conditionTableView->setObjectName(QStringLiteral("conditionTableView"));
    QFont font = m_conditionTableView->font();
    font.setPointSize(11);
    m_conditionTableView->setFont(font);
    m_conditionTableView->setAlternatingRowColors(true);
    m_conditionTableView->setSelectionMode(QAbstractItemView::NoSelection);
    m_conditionTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Only the list's own palette copy is changed, so other widgets keep their background.
    QPalette palette = m_conditionTableView->palette();
    palette.setColor(QPalette::Base, Prefs::sharedPrefs().tableViewBackgroundColor());
    m_conditionTableView->setPalette(palette);
    layout->addWidget(m_andOrAnyTF);
    layout->addWidget(m_conditionTableView);
}

void RQSmartGroupInspector::loadUIFromInspectedObject(const platform::ObjectPtr& group)
{
    m_smartGroupBeingInspected = std::static_pointer_cast<RQSmartClipGroup>(group);
    RQClipGroupInspector::loadUIFromInspectedObject(group);
    // Emptied first, or the rows of the previous group would stay above the new ones.
    m_conditionTableView->clear();
    const auto top = m_smartGroupBeingInspected->topLevelCondition();
    if (top) {
        for (const auto& condition : top->conditions())
            m_conditionTableView->addItem(condition->userReadableDescription());
    }
    // A group without a top-level condition gets the ANY wording and an empty list.
    m_andOrAnyTF->setText(top && top->isAndCondition()
                              ? platform::tr("When ALL of the conditions are true:")
                              : platform::tr("When ANY of the conditions are true:"));
}

void RQSmartGroupInspector::clearUIFields()
{
    RQClipGroupInspector::clearUIFields();
    m_smartGroupBeingInspected.reset();
    // These pointers are null until buildExtraControls() has run and after the view is destroyed,
    // so clearing must work without the controls.
    if (m_conditionTableView)
        m_conditionTableView->clear();
    if (m_andOrAnyTF)
        m_andOrAnyTF->clear();
}

void RQSmartGroupInspector::viewWillBeSwappedOut()
{
    // The base goes first, while the group is still held here.
    RQClipGroupInspector::viewWillBeSwappedOut();
    m_smartGroupBeingInspected.reset();
}
