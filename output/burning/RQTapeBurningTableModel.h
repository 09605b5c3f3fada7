#pragma once

#include <QAbstractTableModel>

#include <memory>

class RQTapeBurningHandler;

// The Burn Disc sheet's tape table: a tick, the tape's name and its size on
// disk (DV files counted or not, as the sheet says). Ticking a row adds the
// tape to the end of the handler's list, unticking takes it out.
class RQTapeBurningTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { IncludeInBurnColumn, NameColumn, DiskSizeColumn, ColumnCount };

    explicit RQTapeBurningTableModel(std::shared_ptr<RQTapeBurningHandler> handler,
                                     QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The rows again (sizes change with the DV switch, tapes with the catalog).
    void reload();

signals:
    void tickedTapesChanged();

private:
    std::shared_ptr<RQTapeBurningHandler> m_handler;
};
