#pragma once

#include "catalog/model/RQVideoClipContainer.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QString>
#include <QTableView>
#include <QVariant>

#include <map>

class RQMainWindowAccess;
class QDialog;
class RQDateChangeTableModel;

// The Change Recording Date sheet: one row per clip with its current
// recording date and an editable proposed date. Typing a date for one row
// proposes, for every clip that has a recording date, that date shifted by
// the same offset; Update applies all proposals as one undo step, and rolls
// every date back when applying fails part-way.
//
// Dates are typed and shown in the user's short time-and-date format (user
// defaults key "NSShortTimeDateFormatString", a strftime or Qt pattern;
// the locale's short format when unset).
//
// Callers create it with new (no parent), set the clips, call
// displayOurWindow() and keep no pointer: it deletes itself when the sheet
// ends. Main thread only.
class RQDateChangeController : public QObject {
    Q_OBJECT

public:
    static QString proposedDateRecordedKey() { return QStringLiteral("proposedDateRecorded"); }

    explicit RQDateChangeController(RQMainWindowAccess& mainWindowController);
    ~RQDateChangeController() override;

    void setVideoClips(const RQVideoClipList& clips);
    QWidget* mainWindow() const;
    // Built on first request.
    QDialog* window();
    void displayOurWindow();

    // Actions.
    void updateButtonClicked();
    void cancelButtonClicked();
    void showHelp() {}
    void dateChangeWindowDidEnd(int returnCode);

    // Table content: the columns are clip property keys ("name",
    // "dateRecorded") and the editable "proposedDateRecorded".
    int numberOfRowsInTableView() const { return int(m_videoClips.size()); }
    QVariant objectValue(const QString& columnKey, int row) const;
    void setObjectValue(const QVariant& value, const QString& columnKey, int row);

    QString dateFormat() const { return m_dateFormat; }
    QTableView* dateTableView() const { return m_dateTableView; }
    QPushButton* updateDatesButton() const { return m_updateDatesButton; }

private:
    void buildWindow();
    void generateDatesGivenProposedDateAtIndex(int row);
    void updateVideoClipsWithProposedDates();
    QString formatDate(const QDateTime& date) const;
    QDateTime parseDate(const QString& text) const;
    void reloadTable();

    RQMainWindowAccess& m_mainWindowController;
    QPointer<QDialog> m_window;
    QPointer<QTableView> m_dateTableView;
    QPointer<QPushButton> m_updateDatesButton;
    RQDateChangeTableModel* m_model = nullptr;
    RQVideoClipList m_videoClips;
    std::map<int, QDateTime> m_newDateRecordedDatesDict;
    std::map<int, QString> m_invalidDateStringsDict;
    QString m_dateFormat;
};
