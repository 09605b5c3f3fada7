#pragma once

#include <QAbstractTableModel>
#include <QMap>

#include <memory>
#include <vector>

class RQVideoTape;
class iMovieEventGenerator;

// The events window's tape list: name, original clips, last generated and
// events generated. Tapes that cannot be generated are grey, cannot be
// selected and give their reason as tool tip. Main thread only.
class iMovieTapeTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        NameColumn,
        OriginalClipsCountColumn,
        LastGeneratedColumn,
        NumberEventsGeneratedColumn,
        ColumnCount
    };

    iMovieTapeTableModel(iMovieEventGenerator& generator, QObject* parent = nullptr);

    void setTapes(const std::vector<std::shared_ptr<RQVideoTape>>& tapes,
                  const QMap<QString, QString>& reasons);
    const std::vector<std::shared_ptr<RQVideoTape>>& tapes() const { return m_tapes; }
    // The reason the tape cannot be generated; empty when it can.
    QString reasonForRow(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    iMovieEventGenerator& m_generator;
    std::vector<std::shared_ptr<RQVideoTape>> m_tapes;
    QMap<QString, QString> m_reasons;
};
