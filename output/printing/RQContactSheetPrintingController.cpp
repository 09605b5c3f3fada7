/*
 * Connects the saved contact sheet choices to their editing widgets and to the sheet that shows
 * them. An edit in the panel goes into the options, the panel is refreshed where values may have
 * been clamped, and the sheet is refitted. Clips take another path: the container goes to the clip
 * list model, whose signals refill or repaint the sheet. Thumbnail size travels through the shared
 * preferences and returns as a notification. The sheet and its cells point into this object's
 * options and field list, so both must stay alive as long as the sheet does.
 */
#include "output/printing/RQContactSheetPrintingController.h"

#include "widgets/RQVideoClipListModel.h"

#include "catalog/display/RQVideoClipExporting.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/support/Prefs.h"
#include "output/printing/RQContactSheetClipMatrix.h"
#include "output/printing/RQContactSheetPrintingOptions.h"
#include "platform/Localization.h"
#include "widgets/RQCheckableNameTableModel.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QPrinter>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTableView>

#include <cmath>

RQContactSheetPrintingController::RQContactSheetPrintingController(QObject* parent)
    : RQAbstractPrintingController(parent), m_printingOptions(RQContactSheetPrintingOptions::create())
{
    rebuildFieldInfo();
    m_prefsObserver = platform::NotificationCenter::defaultCenter().addObserver(
        PrefsValue::DidChangeNotification, [this](const platform::Notification& notice) {
            if (notice.value.toString() == PrefsKey::ContactSheetClipImageSize && m_clipMatrix)
                m_clipMatrix->sizeToCells();
        });
    // The sheet reads the container's clips through the clip list model: a
    // changed clip repaints the sheet.
    m_clipModel = new RQVideoClipListModel(this);
    // A reset replaces the cells, since the number or order of clips may differ; a data change
    // needs only a repaint, because cells read the clip's values while drawing.
    connect(m_clipModel, &QAbstractItemModel::modelReset, this, [this] {
        if (m_clipMatrix)
            m_clipMatrix->setVideoClips(m_clipModel->clips());
    });
    connect(m_clipModel, &QAbstractItemModel::dataChanged, this, [this] {
        if (m_clipMatrix)
            m_clipMatrix->update();
    });
}

RQContactSheetPrintingController::~RQContactSheetPrintingController()
{
    // The sheet holds plain pointers to members of this object, so it must go before they do. The
    // QPointer is null if something else has already deleted the sheet, and deleting null does
    // nothing.
    delete m_clipMatrix.data();
}

void RQContactSheetPrintingController::rebuildFieldInfo()
{
    // The list is refilled in place because the cells hold its address. Its length sets the cell
    // height, so callers with a sheet on display must refit it afterwards.
    m_customFieldInfo.clear();
    const auto& keyPaths = RQVideoClipExporting::userReadableContactSheetKeyPathsByKey();
    for (const QString& name : m_printingOptions->selectedDisplayableClipKeys())
        m_customFieldInfo.append({name, keyPaths.value(name), 1});
}

QWidget* RQContactSheetPrintingController::optionsPanel()
{
    // The panel is built once and handed out again; if it has been destroyed, the QPointer is null
    // and a new one is built.
    if (m_panel)
        return m_panel;
    m_panel = new QWidget;
    Outlets o;
    m_fieldModel =
        new RQCheckableNameTableModel(QStringLiteral("RQPrivateContactSheetItemsPboardType"), m_panel);
    m_fieldModel->setList(m_printingOptions.get());
    connect(m_fieldModel, &RQCheckableNameTableModel::namesChanged, this, [this] {
        // The field list must be rebuilt before the sheet is refitted, as the cell height is
        // computed from it.
        rebuildFieldInfo();
        if (m_clipMatrix)
            m_clipMatrix->sizeToCells();
    });
    QTableView* table = RQCheckableNameTableModel::makeTableView(m_fieldModel, m_panel);
    QFont font = table->font();
    font.setPointSize(11);
    table->setFont(font);
    o.attributesTableView = table;
    o.imageSizeSlider = new QSlider(Qt::Horizontal, m_panel);
    o.imageSizeSlider->setRange(80, 320);
    o.showKeywordsCheckbox = new QCheckBox(platform::tr("Keywords"), m_panel);
    o.numberOfKeywordRowsTF = new QSpinBox(m_panel);
    o.showClipDescriptionCheckbox = new QCheckBox(platform::tr("Description"), m_panel);
    o.numberOfClipDescriptionRowsTF = new QSpinBox(m_panel);
    for (QSpinBox* rows : {o.numberOfKeywordRowsTF, o.numberOfClipDescriptionRowsTF}) {
        // Typed values are taken and then shown clamped to 1..20.
        rows->setRange(0, 99);
        // Without this, typing 12 would report 1 first, and the refresh in changed() would
        // interfere with the typing.
        rows->setKeyboardTracking(false);
        connect(rows, &QSpinBox::valueChanged, this, [this, rows] { changed(rows); });
    }
    // clicked is sent for user clicks but not for setChecked(), so updateUI() can set the boxes
    // without blocking their signals.
    for (QCheckBox* box : {o.showKeywordsCheckbox, o.showClipDescriptionCheckbox})
        connect(box, &QCheckBox::clicked, this, [this, box] { changed(box); });
    connect(o.imageSizeSlider, &QSlider::valueChanged, this,
            &RQContactSheetPrintingController::imageSizeChanged);

    auto* form = new QFormLayout(m_panel);
    form->addRow(o.attributesTableView);
    form->addRow(platform::tr("Thumbnail size:"), o.imageSizeSlider);
    form->addRow(o.showKeywordsCheckbox, o.numberOfKeywordRowsTF);
    form->addRow(o.showClipDescriptionCheckbox, o.numberOfClipDescriptionRowsTF);
    m_outlets = o;
    {
        // The slider clamps to 80..320. Unblocked, a stored width of 400 would show as 320 and be
        // written back to the preferences merely by opening the panel.
        const QSignalBlocker blocker(o.imageSizeSlider);
        o.imageSizeSlider->setValue(Prefs::sharedPrefs().contactSheetClipImageSize().width());
    }
    updateUI();
    return m_panel;
}

void RQContactSheetPrintingController::updateUI()
{
    if (!m_panel)
        return;
    const RQContactSheetPrintingOptions& options = *m_printingOptions;
    // Setting a spin box would otherwise come back through changed() as if the user had edited it.
    const QSignalBlocker keywordRows(m_outlets.numberOfKeywordRowsTF);
    const QSignalBlocker descriptionRows(m_outlets.numberOfClipDescriptionRowsTF);
    m_outlets.showKeywordsCheckbox->setChecked(options.showKeywords());
    m_outlets.numberOfKeywordRowsTF->setValue(options.numberOfKeywordRows());
    m_outlets.showClipDescriptionCheckbox->setChecked(options.showClipDescription());
    m_outlets.numberOfClipDescriptionRowsTF->setValue(options.numberOfClipDescriptionRows());
}

void RQContactSheetPrintingController::imageSizeChanged(int value)
{
    const QSize current = Prefs::sharedPrefs().contactSheetClipImageSize();
    // The comparison is with the stored width, so small steps add up: from 160, the values 161 and
    // 162 are ignored and 163 is stored as 163 x 122. The sheet is not touched here; the
    // preference observer from the constructor refits it.
    if (std::abs(value - current.width()) <= 2)
        return;
    Prefs::sharedPrefs().setContactSheetClipImageSize(QSize(value, int(value * 0.75)));
}

// Finds the edited widget by its address in m_outlets, so the panel must have been built. The
// refresh afterwards matters for the row counts: a typed 45 is stored as 20, and updateUI() puts
// 20 back in the box.
void RQContactSheetPrintingController::changed(QObject* sender)
{
    RQContactSheetPrintingOptions& options = *m_printingOptions;
    if (sender == m_outlets.showKeywordsCheckbox)
        options.setShowKeywords(m_outlets.showKeywordsCheckbox->isChecked());
    else if (sender == m_outlets.numberOfKeywordRowsTF)
        options.setNumberOfKeywordRows(m_outlets.numberOfKeywordRowsTF->value());
    else if (sender == m_outlets.showClipDescriptionCheckbox)
        options.setShowClipDescription(m_outlets.showClipDescriptionCheckbox->isChecked());
    else if (sender == m_outlets.numberOfClipDescriptionRowsTF)
        options.setNumberOfClipDescriptionRows(m_outlets.numberOfClipDescriptionRowsTF->value());
    updateUI();
    if (m_clipMatrix)
        m_clipMatrix->sizeToCells();
}

void RQContactSheetPrintingController::setVideoClipContainer(const RQVideoClipContainerPtr& container)
{
    // The base class must take the container first, because fillMatrix() reads it back from there.
    // The sheet is made before the model is filled, so that the model's reset finds it.
    RQAbstractPrintingController::setVideoClipContainer(container);
    printView();
    fillMatrix();
}

void RQContactSheetPrintingController::fillMatrix()
{
    m_clipModel->setContainer(videoClipContainer());
}

QWidget* RQContactSheetPrintingController::printView()
{
    if (!m_clipMatrix) {
        m_clipMatrix = new RQContactSheetClipMatrix;
        // Choices go in before clips, so the new cells are sized with the right fields from the
        // start. Taking the model's present clips covers a sheet that is made after the model was
        // filled.
        m_clipMatrix->setCellChoices(m_printingOptions.get(), &m_customFieldInfo);
        m_clipMatrix->setVideoClips(m_clipModel->clips());
    }
    return m_clipMatrix;
}

RQPrintView* RQContactSheetPrintingController::pagesView()
{
    printView();
    return m_clipMatrix;
}
