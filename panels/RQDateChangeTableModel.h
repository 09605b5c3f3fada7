#pragma once

#include <QAbstractTableModel>
#include <QStringList>

class RQDateChangeController;

// The change-date sheet's table: columns named by clip property keys, the
// content and the edits answered by the controller.
class RQDateChangeTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    RQDateChangeTableModel(RQDateChangeController& controller, QObject* parent);

    QString columnKey(int column) const { return m_keys.value(column); }
    int columnForKey(const QString& key) const { return int(m_keys.indexOf(key)); }
    // The rows may have changed.
    void reset();
    // Every cell may have changed.
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    RQDateChangeController& m_controller;
    QStringList m_keys;
    QStringList m_titles;
};
