#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <memory>
#include <vector>

class RQVideoClip;

// The captured clips waiting in the capture window, one row each in the
// order they were finished. Columns are named by clip key paths; the first
// (the name) is editable through the clip's undoable setter.
class RQCapturedClipsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit RQCapturedClipsModel(const std::vector<std::shared_ptr<RQVideoClip>>& clips,
                                  QObject* parent = nullptr);

    static const QStringList& columnKeys();
    void reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const std::vector<std::shared_ptr<RQVideoClip>>& m_clips;
};
