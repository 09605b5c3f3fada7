#include "panels/startup/RQClipTypeSettingWindowController.h"

#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSource.h"
#include "platform/Localization.h"
#include "platform/UserDefaults.h"
#include "widgets/RQSheetDialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kTypes[] = {1, 2, 3};


} // namespace

QString RQClipTypeSettingWindowController::clipTypeName(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("NTSC");
    case 2:
        return QStringLiteral("PAL");
    case 3:
        return QStringLiteral("HD");
    default:
        return platform::tr("Unknown");
    }
}

RQClipTypeSettingWindowController::RQClipTypeSettingWindowController(QWidget* mainWindow)
    : m_mainWindow(mainWindow)
{
}

RQClipTypeSettingWindowController::~RQClipTypeSettingWindowController() = default;

void RQClipTypeSettingWindowController::init()
{
    RQWindowController::init();
}

bool RQClipTypeSettingWindowController::buildInterface()
{
    auto* sheet = new RQSheetDialog(m_mainWindow, [this] { cancel(); });
    sheet->setObjectName(QStringLiteral("clipTypeSettingWindow"));
    sheet->setWindowTitle(platform::tr("Clip Types"));
    Outlets o;
    o.tabView = new QStackedWidget(sheet);
    auto* simple = new QWidget;
    auto* simpleLayout = new QVBoxLayout(simple);
    simpleLayout->addWidget(
        new QLabel(platform::tr("Some tapes hold clips without a clip type. Which type are they?")));
    o.clipTypeChoice = new QButtonGroup(sheet);
    for (int type : kTypes) {
        auto* button = new QRadioButton(clipTypeName(type), simple);
        o.clipTypeChoice->addButton(button, type);
        simpleLayout->addWidget(button);
    }
    o.clipTypeChoice->button(kTypes[0])->setChecked(true);
    auto* perTape = new QWidget;
    auto* perTapeLayout = new QVBoxLayout(perTape);
    o.videoTapeTableView = new QTableWidget(0, 2, perTape);
    o.videoTapeTableView->setHorizontalHeaderLabels({platform::tr("Tape"), platform::tr("Clip type")});
    o.videoTapeTableView->horizontalHeader()->setStretchLastSection(true);
    o.videoTapeTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    o.videoTapeTableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    o.clipTypePopUp = new QComboBox(perTape);
    for (int type : kTypes)
        o.clipTypePopUp->addItem(clipTypeName(type), type);
    o.setClipTypeButton = new QPushButton(platform::tr("Set Clip Type"), perTape);
    o.setClipTypeButton->setAutoDefault(false);
    auto* setRow = new QHBoxLayout;
    setRow->addWidget(o.clipTypePopUp);
    setRow->addWidget(o.setClipTypeButton);
    setRow->addStretch();
    perTapeLayout->addWidget(o.videoTapeTableView);
    perTapeLayout->addLayout(setRow);
    o.tabView->addWidget(simple);
    o.tabView->addWidget(perTape);
    o.dontAskAgainCheckbox = new QCheckBox(platform::tr("Don't ask again at startup"), sheet);
    o.perTapeOrBackButton = new QPushButton(platform::tr("Per Tape"), sheet);
    o.perTapeOrBackButton->setAutoDefault(false);
    o.cancelButton = new QPushButton(platform::tr("Cancel"), sheet);
    o.cancelButton->setAutoDefault(false);
    o.doneButton = new QPushButton(platform::tr("Done"), sheet);
    o.doneButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(o.perTapeOrBackButton);
    buttons->addStretch();
    buttons->addWidget(o.cancelButton);
    buttons->addWidget(o.doneButton);
    auto* layout = new QVBoxLayout(sheet);
    layout->addWidget(o.tabView);
    layout->addWidget(o.dontAskAgainCheckbox);
    layout->addLayout(buttons);
    connect(o.perTapeOrBackButton, &QPushButton::clicked, this,
            &RQClipTypeSettingWindowController::perTapeOrBack);
    connect(o.setClipTypeButton, &QPushButton::clicked, this,
            &RQClipTypeSettingWindowController::setClipTypeForSelectedTapes);
    connect(o.doneButton, &QPushButton::clicked, this, &RQClipTypeSettingWindowController::done);
    connect(o.cancelButton, &QPushButton::clicked, this, &RQClipTypeSettingWindowController::cancel);
    connect(o.videoTapeTableView, &QTableWidget::itemSelectionChanged, this, [this] {
        m_outlets.setClipTypeButton->setEnabled(
            !m_outlets.videoTapeTableView->selectionModel()->selectedRows().isEmpty());
    });
    m_outlets = o;
    setWindow(sheet);
    return true;
}

QDialog* RQClipTypeSettingWindowController::sheet() const
{
    return qobject_cast<QDialog*>(const_cast<RQClipTypeSettingWindowController*>(this)->window());
}

void RQClipTypeSettingWindowController::windowDidLoad()
{
    RQWindowController::windowDidLoad();
    m_simpleMode = true;
    m_clipTypeByVideoSourceDict.clear();
    updateUIForCurrentMode();
}

void RQClipTypeSettingWindowController::setVideoSourcesWithoutClipTypes(
    const std::vector<std::shared_ptr<RQVideoSource>>& tapes)
{
    m_videoSources = tapes;
    if (isWindowLoaded())
        reloadTable();
}

void RQClipTypeSettingWindowController::displaySheet()
{
    if (QDialog* dialog = sheet()) {
        reloadTable();
        dialog->open();
    }
}

void RQClipTypeSettingWindowController::perTapeOrBack()
{
    m_simpleMode = !m_simpleMode;
    updateUIForCurrentMode();
}

void RQClipTypeSettingWindowController::updateUIForCurrentMode()
{
    m_outlets.tabView->setCurrentIndex(m_simpleMode ? 0 : 1);
    m_outlets.perTapeOrBackButton->setText(m_simpleMode ? platform::tr("Per Tape") : platform::tr("Back"));
    m_outlets.setClipTypeButton->setEnabled(
        !m_outlets.videoTapeTableView->selectionModel()->selectedRows().isEmpty());
}

void RQClipTypeSettingWindowController::reloadTable()
{
    QTableWidget* table = m_outlets.videoTapeTableView;
    table->setRowCount(static_cast<int>(m_videoSources.size()));
    for (int row = 0; row < table->rowCount(); ++row) {
        RQVideoSource& tape = *m_videoSources[row];
        table->setItem(row, 0, new QTableWidgetItem(tape.name()));
        table->setItem(
            row, 1,
            new QTableWidgetItem(clipTypeName(m_clipTypeByVideoSourceDict.value(tape.globallyUniqueId()))));
    }
}

void RQClipTypeSettingWindowController::setClipTypeForSelectedTapes()
{
    const int type = m_outlets.clipTypePopUp->currentData().toInt();
    for (const QModelIndex& index : m_outlets.videoTapeTableView->selectionModel()->selectedRows()) {
        if (index.row() < static_cast<int>(m_videoSources.size()))
            m_clipTypeByVideoSourceDict[m_videoSources[index.row()]->globallyUniqueId()] = type;
    }
    reloadTable();
}

void RQClipTypeSettingWindowController::writeClipType(RQVideoSource& tape, int type)
{
    // One save per tape, not one per clip.
    tape.disableSaveOnDidChange();
    for (const auto& clip : tape.allClips())
        clip->setClipType(type);
    tape.enableSaveOnDidChangeAndSave(true);
}

void RQClipTypeSettingWindowController::done()
{
    if (m_simpleMode) {
        const int type = m_outlets.clipTypeChoice->checkedId();
        if (type > 0) {
            for (const auto& tape : m_videoSources)
                writeClipType(*tape, type);
        }
    } else {
        for (const auto& tape : m_videoSources) {
            const int type = m_clipTypeByVideoSourceDict.value(tape->globallyUniqueId());
            if (type > 0)
                writeClipType(*tape, type);
        }
    }
    cancel();
}

void RQClipTypeSettingWindowController::cancel()
{
    platform::UserDefaults::standardUserDefaults().setBool(m_outlets.dontAskAgainCheckbox->isChecked(),
                                                           dontAskForClipTypesKey());
    if (QDialog* dialog = sheet())
        dialog->done(0);
}
