#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QListWidgetItem;
class QPushButton;

// "Customize Toolbar…": the available items beside the toolbar's current
// ones. An available item joins the current ones before the selected current
// item (at the end without one) by Add or a double click; a current item
// leaves by Remove and moves by drag, Move Up or Move Down; "Use Default Set"
// brings back the default items. Items other than separators and spaces
// appear at most once. OK ends with the chosen arrangement, Cancel with none.
class RQToolbarCustomizeDialog : public QDialog {
    Q_OBJECT

public:
    RQToolbarCustomizeDialog(const QStringList& current, QWidget* parent = nullptr);

    QStringList itemIdentifiers() const;
    void setItemIdentifiers(const QStringList& identifiers);

    QListWidget* availableList() const { return m_available; }
    QListWidget* currentList() const { return m_current; }
    // Acts on the selected items, as the buttons do.
    void addSelectedItem();
    void removeSelectedItem();
    void moveSelectedItem(int by);

private:
    static QListWidgetItem* makeItem(const QString& identifier);
    QPushButton* addButton(const char* title, const char* name);
    void updateButtons();

    QListWidget* m_available = nullptr;
    QListWidget* m_current = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_removeButton = nullptr;
    QPushButton* m_upButton = nullptr;
    QPushButton* m_downButton = nullptr;
};
