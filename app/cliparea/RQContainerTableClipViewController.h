#pragma once

#include "app/cliparea/RQClipContainerTableModel.h"
#include "app/cliparea/RQClipViewController.h"

#include <QPointer>

#include <QTableView>

// What the tape table and the group table share: a table of containers, one
// per row, the first column editable (the name), the selected rows handed to
// the inspector. The swapped-in table starts with no selected row.
class RQContainerTableClipViewController : public RQClipViewController {
    Q_OBJECT

public:
    RQContainerTableClipViewController(std::vector<RQClipContainerTableModel::Column> columns,
                                       QObject* parent);
    ~RQContainerTableClipViewController() override;

    QWidget* clipViewForDisplay() override;
    QTableView* tableView() const { return m_tableView; }
    RQClipContainerTableModel* model() const { return m_model; }
    void outlineSelectionHasChanged() override;
    void outlineSelectionContentsHaveChanged() override;
    void viewWillBeSwappedIn() override;
    std::vector<platform::ObjectPtr> objectsToInspect() const override;
    void selectAll() override;

    // The containers of the selected rows, in ascending row order.
    RQVideoClipContainerList selectedContainers() const;

protected:
    void setContainers(const RQVideoClipContainerList& containers);
    virtual void rowDoubleClicked(int) {}

private:
    void tableViewSelectionDidChange();

    QPointer<QTableView> m_tableView;
    RQClipContainerTableModel* m_model = nullptr;
};
