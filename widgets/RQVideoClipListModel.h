#pragma once

#include "catalog/model/RQVideoClipContainer.h"
#include "platform/NotificationCenter.h"

#include <QAbstractListModel>

#include <unordered_map>
#include <vector>

// The clips of one container, one row per displayed clip, for every view that
// shows clips: the clip matrix, the capture window's table and the contact
// sheet. The roles carry what cells, rows and printed sheets show. Rows follow
// the clips' change notices (a changed clip repaints its row); a change of the
// container's clip list comes in by reload(). A table sets its columns: each
// shows one role as its text, and an editable column edits the clip's name
// through its undoable setter. Main thread only.
class RQVideoClipListModel : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role {
        ClipRole = Qt::UserRole + 1, // RQVideoClipPtr
        RecordingDateRole,           // the shown recording date text
        DurationRole,                // the shown duration text
        TimecodeInRole,
        TimecodeOutRole,
        KeywordsRole,    // the keywords for display
        DescriptionRole, // the description with line breaks removed
        ClipTypeRole,    // the stored clip type code
        ThumbnailRole,   // QImage, read on first use
    };

    struct Column {
        int role;      // what the column shows (Qt::DisplayRole: the name)
        QString title; // the header, localized
        bool editsName = false;
    };

    explicit RQVideoClipListModel(QObject* parent = nullptr);
    ~RQVideoClipListModel() override;

    // Shows the container's displayed clips; null shows none.
    void setContainer(const RQVideoClipContainerPtr& container);
    const RQVideoClipContainerPtr& container() const { return m_container; }
    // Shows the given clips without a container.
    void setClips(const RQVideoClipList& clips);
    // Rereads the container's displayed clips.
    void reload();

    const RQVideoClipList& clips() const { return m_clips; }
    RQVideoClipPtr clipAt(int row) const;
    int rowOf(const RQVideoClipPtr& clip) const; // -1 when not shown
    static RQVideoClipPtr clipOf(const QModelIndex& index);
    // The table's columns; none (the default): one column, the name.
    void setColumns(std::vector<Column> columns);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    // A shown clip changed (its row was repainted).
    void clipsChanged();

private:
    void load(const RQVideoClipList& clips);
    void clipDidChange(const platform::Notification& notice);

    QVariant roleData(const RQVideoClipPtr& clip, int role) const;

    std::vector<Column> m_columns;
    RQVideoClipContainerPtr m_container;
    RQVideoClipList m_clips;
    std::unordered_map<const void*, int> m_rows;
    platform::ObserverToken m_clipObserver;
};
