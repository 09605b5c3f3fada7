/*
 * Lets the user retype one clip's recording date and moves the other dated clips by the same
 * offset. Edits come from the table model into setObjectValue, which keeps either a set of
 * proposals or the unreadable text, and the model reads both back through objectValue. Nothing
 * reaches the clips until Update, which writes the proposals inside one undo group. The sheet's
 * finished signal leads to the controller's deferred deletion, whichever button ended it.
 */
#include "panels/RQDateChangeController.h"

#include "widgets/RQMainWindowAccess.h"

#include "widgets/RQAlertService.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/support/Prefs.h"
#include "panels/RQDateChangeTableModel.h"
#include "platform/Localization.h"
#include "platform/UndoManager.h"
#include "platform/UserDefaults.h"
#include "widgets/RQSheetDialog.h"
#include <QMainWindow>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include <exception>

namespace {

// The Qt pattern of a strftime pattern; a text without '%' is taken as a Qt
// pattern already.
QString qtPatternForFormat(const QString& format)
{
    // Example: "%d.%m.%Y %H:%M" becomes "dd.MM.yyyy HH:mm".
    if (!format.contains(QLatin1Char('%')))
        return format;
    static const std::map<QChar, QString> conversions = {
        {QLatin1Char('Y'), QStringLiteral("yyyy")}, {QLatin1Char('y'), QStringLiteral("yy")},
        {QLatin1Char('m'), QStringLiteral("MM")},   {QLatin1Char('d'), QStringLiteral("dd")},
        {QLatin1Char('e'), QStringLiteral("d")},    {QLatin1Char('b'), QStringLiteral("MMM")},
        {QLatin1Char('B'), QStringLiteral("MMMM")}, {QLatin1Char('H'), QStringLiteral("HH")},
        {QLatin1Char('I'), QStringLiteral("hh")},   {QLatin1Char('M'), QStringLiteral("mm")},
        {QLatin1Char('S'), QStringLiteral("ss")},   {QLatin1Char('p'), QStringLiteral("AP")},
        {QLatin1Char('%'), QStringLiteral("%")},
    };
    QString pattern;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('%') && i + 1 < format.size()) {
            // The increment steps onto the letter after the percent sign, so the pair is consumed
            // together. A conversion that is not in the table adds nothing to the pattern. A lone
            // percent sign at the end of the text does not get here and is copied as it is.
            const auto found = conversions.find(format.at(++i));
            if (found != conversions.end())
                pattern += found->second;
        } else if (c.isLetter()) {
            // Unquoted letters could be read by Qt as date fields. "%Hh%M" becomes "HH'h'mm", so
            // the middle h is shown as a plain letter.
            pattern += QLatin1Char('\'') + c + QLatin1Char('\''); // literal letters stay literal
        } else {
            pattern += c;
        }
    }
    return pattern;
}

// The stored user default wins when it is not empty; otherwise the locale's short format is used.
// The constructor calls this once, so a later change of the default does not affect an open sheet.
QString shortTimeDateFormat()
{
    const QString stored = platform::UserDefaults::standardUserDefaults().stringForKey(
        QStringLiteral("NSShortTimeDateFormatString"));
    if (!stored.isEmpty())
        return qtPatternForFormat(stored);
    return QLocale().dateTimeFormat(QLocale::ShortFormat);
}

} // namespace

RQDateChangeController::RQDateChangeController(RQMainWindowAccess& mainWindowController)
    : m_mainWindowController(mainWindowController), m_dateFormat(shortTimeDateFormat())
{
}

// m_window is a QPointer and turns null if the main window has already destroyed the sheet as its
// child, so nothing is deleted twice. The table model belongs to the sheet and refers to this
// controller, so it goes while the controller's members still exist.
RQDateChangeController::~RQDateChangeController()
{
    delete m_window.data();
}

// Proposals and invalid texts are keyed by row number, so they would belong to the wrong clips
// once the list changes. The model exists only after the window has been built, and clips may be
// set before that.
void RQDateChangeController::setVideoClips(const RQVideoClipList& clips)
{
    m_videoClips = clips;
    m_newDateRecordedDatesDict.clear();
    m_invalidDateStringsDict.clear();
    if (m_model)
        m_model->reset();
}

QWidget* RQDateChangeController::mainWindow() const
{
    return m_mainWindowController.mainWindow();
}

QDialog* RQDateChangeController::window()
{
    if (!m_window)
        buildWindow();
    return m_window;
}

void RQDateChangeController::buildWindow()
{
    auto* sheet = new RQSheetDialog(mainWindow(), [this] { cancelButtonClicked(); });
    sheet->setObjectName(QStringLiteral("changeDateRecordedWindow"));
    sheet->setWindowTitle(platform::tr("Change Recording Date"));
    m_window = sheet;

    // The sheet is the parent of the model and the view, so both are destroyed with it.
    m_model = new RQDateChangeTableModel(*this, sheet);
    m_dateTableView = new QTableView(sheet);
    m_dateTableView->setModel(m_model);
    m_dateTableView->setMinimumWidth(520);
    m_dateTableView->horizontalHeader()->setStretchLastSection(true);
    m_dateTableView->verticalHeader()->hide();
    QPalette palette = m_dateTableView->palette();
    palette.setColor(QPalette::Base, Prefs::sharedPrefs().tableViewBackgroundColor());
    m_dateTableView->setPalette(palette);

    auto* note = new QLabel(platform::tr("Type the new recording date of one clip; the other clips move by "
                                         "the same amount of time."),
                            sheet);
    note->setWordWrap(true);
    auto* cancel = new QPushButton(platform::tr("Cancel"), sheet);
    cancel->setAutoDefault(false);
    m_updateDatesButton = new QPushButton(platform::tr("Update"), sheet);
    m_updateDatesButton->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, &RQDateChangeController::cancelButtonClicked);
    connect(m_updateDatesButton, &QPushButton::clicked, this, &RQDateChangeController::updateButtonClicked);
    // Both buttons end the sheet through done(), which emits finished, so this one connection
    // covers Update and Cancel alike.
    connect(sheet, &QDialog::finished, this, &RQDateChangeController::dateChangeWindowDidEnd);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_updateDatesButton);
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(note);
    layout->addWidget(m_dateTableView, 1);
    layout->addLayout(buttons);
}

void RQDateChangeController::displayOurWindow()
{
    // Must come before the reset, because window() creates the model on the first request.
    QDialog* sheet = window();
    m_model->reset();
    sheet->open(); // window-modal on the main window
}

void RQDateChangeController::updateButtonClicked()
{
    // Closing the sheet only schedules the deletion through deleteLater, so the controller is
    // still alive for the update below. With the sheet gone first, an error alert can take its
    // place on the main window.
    if (m_window)
        m_window->done(1);
    updateVideoClipsWithProposedDates();
}

void RQDateChangeController::cancelButtonClicked()
{
    if (m_window)
        m_window->done(0);
}

void RQDateChangeController::dateChangeWindowDidEnd(int)
{
    deleteLater();
}

QString RQDateChangeController::formatDate(const QDateTime& date) const
{
    return date.isValid() ? QLocale().toString(date, m_dateFormat) : QString();
}

// Uses the same locale and format as formatDate, and ignores blanks around the text. Text that
// does not fit the format gives an invalid QDateTime, which setObjectValue tests for.
QDateTime RQDateChangeController::parseDate(const QString& text) const
{
    return QLocale().toDateTime(text.trimmed(), m_dateFormat);
}

// Gives the text of one table cell, or an empty QVariant for a row outside the list or an unknown
// column. In the proposed column an unreadable entry is returned exactly as typed, so the user can
// correct it; a row without a proposal shows an empty string.
QVariant RQDateChangeController::objectValue(const QString& columnKey, int row) const
{
    if (row < 0 || row >= numberOfRowsInTableView())
        return {};
    if (columnKey == proposedDateRecordedKey()) {
        if (const auto invalid = m_invalidDateStringsDict.find(row);
            invalid != m_invalidDateStringsDict.end())
            return invalid->second;
        if (const auto date = m_newDateRecordedDatesDict.find(row); date != m_newDateRecordedDatesDict.end())
            return formatDate(date->second);
        return QString();
    }
    const RQVideoClip& clip = *m_videoClips[row];
    if (columnKey == QLatin1String("dateRecorded"))
        return formatDate(clip.dateRecorded());
    if (columnKey == QLatin1String("name"))
        return clip.name();
    return {};
}

// Only the proposed column accepts edits. At most one of the two maps has entries: a readable date
// clears the invalid texts and rebuilds the proposals, while an unreadable one, empty text
// included, drops all proposals, so Update then changes no clip.
void RQDateChangeController::setObjectValue(const QVariant& value, const QString& columnKey, int row)
{
    if (columnKey != proposedDateRecordedKey() || row < 0 || row >= numberOfRowsInTableView())
        return;
    const QString text = value.toString();
    const QDateTime date = parseDate(text);
    if (date.isValid()) {
        m_invalidDateStringsDict.clear();
        m_newDateRecordedDatesDict[row] = date;
        generateDatesGivenProposedDateAtIndex(row);
    } else {
        m_invalidDateStringsDict[row] = text;
        m_newDateRecordedDatesDict.clear();
    }
    reloadTable();
}

// Starts afresh from the edited row, so offsets of earlier edits do not add up. If that clip moves
// from 10:00 to 12:30, the offset is 9000 seconds, and a clip recorded at 11:15 gets 13:45. An
// earlier date gives a negative offset and moves the others back.
void RQDateChangeController::generateDatesGivenProposedDateAtIndex(int row)
{
    const QDateTime proposed = m_newDateRecordedDatesDict[row];
    m_newDateRecordedDatesDict.clear();
    m_newDateRecordedDatesDict[row] = proposed;
    // Without a current date the edited row gives no offset: only its own
    // proposal stands.
    const QDateTime base = m_videoClips[row]->dateRecorded();
    if (!base.isValid())
        return;
    // Measured from the clip's stored date, not from an earlier proposal, so typing a second date
    // replaces the first shift.
    const qint64 offset = base.secsTo(proposed);
    for (int other = 0; other < numberOfRowsInTableView(); ++other) {
        // A clip without a recording date has nothing to shift and gets no proposal, so Update
        // leaves it alone.
        const QDateTime current = m_videoClips[other]->dateRecorded();
        if (other != row && current.isValid())
            m_newDateRecordedDatesDict[other] = current.addSecs(offset);
    }
}

void RQDateChangeController::updateVideoClipsWithProposedDates()
{
    if (m_videoClips.empty())
        return;
    // The group is opened on the first clip's undo manager, so the changes registered there become
    // a single undo step. Without a manager the dates are still set, only without grouping.
    const auto undoManager = m_videoClips.front()->undoManager();
    if (undoManager)
        undoManager->beginUndoGrouping();
    try {
        for (const auto& [row, date] : m_newDateRecordedDatesDict)
            m_videoClips[row]->setDateRecorded(date);
        if (undoManager) {
            undoManager->endUndoGrouping();
            undoManager->setActionName(platform::tr("Date Recorded Changes"));
        }
    } catch (const std::exception& error) {
        // No clip keeps a part of the change, and the user learns that none changed.
        if (undoManager)
            undoManager->undoNestedGroup();
        RQAlert alert;
        alert.title = platform::tr("The recording dates could not be changed.");
        alert.message = QString::fromUtf8(error.what());
        RQAlertService::shared().beginSheet(alert, mainWindow(), {});
    }
}

// Called after each accepted edit, because one typed date can change the proposals of many rows.
void RQDateChangeController::reloadTable()
{
    if (m_model)
        m_model->reload();
}
