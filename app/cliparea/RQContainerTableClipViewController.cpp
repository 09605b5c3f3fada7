/*
 * Shows a list of containers as table rows and keeps the inspector in step with the selected ones.
 * A subclass passes its list to setContainers, which fills the model the table reads. A selection
 * change then runs from the selection model through selectedContainers and objectsToInspect to
 * inspectObjects. Changed contents are repainted in place, which keeps the selection, while a
 * swap-in clears it.
 */
#include "app/cliparea/RQContainerTableClipViewController.h"

#include "widgets/OAGradientTableView.h"
#include "widgets/RQWhiteHighlightTextFieldCell.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>

#include <algorithm>

RQContainerTableClipViewController::RQContainerTableClipViewController(
    std::vector<RQClipContainerTableModel::Column> columns, QObject* parent)
    : RQClipViewController(parent), m_model(new RQClipContainerTableModel(std::move(columns), this))
{
    // Made without a parent, so the destructor has to delete it; the model is a child of the
    // controller and goes later, with the QObject base.
    m_tableView = new OAGradientTableView;
    m_tableView->setModel(m_model);
    // White text on the selected rows' gradient, black text in the name's editor.
    m_tableView->setItemDelegate(new RQWhiteHighlightTextFieldCell(m_tableView));
    m_tableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tableView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tableView->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    m_tableView->setAlternatingRowColors(true);
    m_tableView->setShowGrid(false);
    m_tableView->verticalHeader()->hide();
    m_tableView->horizontalHeader()->setStretchLastSection(true);
    m_tableView->verticalHeader()->setDefaultSectionSize(18);
    QFont font = m_tableView->font();
    font.setPixelSize(12);
    m_tableView->setFont(font);
    // setModel gives the view a new selection model, so this connection has to come after it.
    connect(m_tableView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { tableViewSelectionDidChange(); });
    connect(m_tableView, &QTableView::doubleClicked, this, [this](const QModelIndex& index) {
        // A double click in the editable column edits the name instead.
        if (index.isValid() && index.column() != 0)
            rowDoubleClicked(index.row());
    });
}

RQContainerTableClipViewController::~RQContainerTableClipViewController()
{
    // The QPointer reads null once the widget is gone, so a view already deleted along with its
    // parent widget is not deleted twice.
    delete m_tableView.data();
}

QWidget* RQContainerTableClipViewController::clipViewForDisplay()
{
    return m_tableView;
}

void RQContainerTableClipViewController::setContainers(const RQVideoClipContainerList& containers)
{
    // The lists compare by pointer, so a container whose contents changed still counts as equal
    // here; outlineSelectionContentsHaveChanged repaints it.
    if (containers == m_model->containers())
        return;
    m_model->setContainers(containers);
}

void RQContainerTableClipViewController::outlineSelectionHasChanged()
{
    m_model->reload();
}

void RQContainerTableClipViewController::outlineSelectionContentsHaveChanged()
{
    // A reset would drop the selected rows; the rows only need repainting.
    if (m_model->rowCount() > 0)
        emit m_model->dataChanged(m_model->index(0, 0),
                                  m_model->index(m_model->rowCount() - 1, m_model->columnCount() - 1));
}

void RQContainerTableClipViewController::viewWillBeSwappedIn()
{
    RQClipViewController::viewWillBeSwappedIn();
    // Clearing a selection that is not empty also fires selectionChanged, which hands the
    // inspector an empty list.
    m_tableView->clearSelection();
}

RQVideoClipContainerList RQContainerTableClipViewController::selectedContainers() const
{
    std::vector<int> rows;
    for (const QModelIndex& index : m_tableView->selectionModel()->selectedRows())
        rows.push_back(index.row());
    // selectedRows promises no order: rows picked as 4, then 1 must come out as 1, 4.
    std::sort(rows.begin(), rows.end());
    RQVideoClipContainerList containers;
    for (int row : rows) {
        if (row < int(m_model->containers().size()))
            containers.push_back(m_model->containers()[size_t(row)]);
    }
    return containers;
}

std::vector<platform::ObjectPtr> RQContainerTableClipViewController::objectsToInspect() const
{
    std::vector<platform::ObjectPtr> objects;
    for (const RQVideoClipContainerPtr& container : selectedContainers()) {
        // Containers that are not platform objects are left out, so the result can be shorter than
        // the selection.
        if (auto object = std::dynamic_pointer_cast<platform::Object>(container))
            objects.push_back(std::move(object));
    }
    return objects;
}

void RQContainerTableClipViewController::selectAll()
{
    m_tableView->selectAll();
}

void RQContainerTableClipViewController::tableViewSelectionDidChange()
{
    inspectObjects(objectsToInspect());
}
