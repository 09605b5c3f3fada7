/*
 * Builds the clip inspector's form and supplies the lock picture. Controls are created first and
 * stored in an Outlets struct, then arranged in layouts, and last connected to the inspector's
 * actions. The struct holds plain pointers into one widget tree, so they are valid as long as that
 * tree lives.
 */
#include "panels/inspector/RQInspectorViews.h"

#include "panels/inspector/RQMixedStateCheckBox.h"
#include "platform/Localization.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Shows a value that can be selected and copied but not edited. Word wrap lets long text such as a
// path take more lines instead of widening the panel.
QLabel* valueLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

QLineEdit* field(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    return edit;
}

} // namespace

QPixmap RQInspectorViews::lockImage()
{
    // Loaded on the first call and kept, since a QPixmap needs a running application and cannot be
    // a global. The copies returned share the image data.
    static const QPixmap image = QPixmap(QStringLiteral(":/images/ov_tape_locked.png"));
    return image;
}

RQVideoClipInspector::Outlets RQInspectorViews::buildClipInspectorView(RQVideoClipInspector& inspector)
{
    RQVideoClipInspector::Outlets o;
    // Created without a parent, so it belongs to whoever receives the outlets until it is put into
    // another widget.
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("clipInspectorView"));
    o.clipInfoView = view;
    o.clipNameTF = field(view, "clipNameTF");
    o.clipDescriptionTF = field(view, "clipDescriptionTF");
    o.dateRecordedTF = field(view, "dateRecordedTF");
    // Unlike the other row titles this label is an outlet, so the inspector can reach it.
    o.dateRecordedLabelTF = new QLabel(platform::tr("Recorded:"), view);
    o.durationTF = valueLabel(view, "durationTF");
    o.dateImportedTF = valueLabel(view, "dateImportedTF");
    o.sizeInBytesTF = valueLabel(view, "sizeInBytesTF");
    o.archiveSizeInBytesTF = valueLabel(view, "archiveSizeInBytesTF");
    o.timecodeTF = valueLabel(view, "timecodeTF");
    o.secondsFromBeginningTF = valueLabel(view, "secondsFromBeginningTF");
    o.dvAvailableTF = valueLabel(view, "dvAvailableTF");
    o.tapeNameTF = valueLabel(view, "tapeNameTF");
    o.clipTypeTF = valueLabel(view, "clipTypeTF");
    o.dvOriginalPathTF = valueLabel(view, "dvOriginalPathTF");
    o.anamorphicSwitch = new RQMixedStateCheckBox(platform::tr("Widescreen (16:9)"), view);
    o.lockImageView = new QLabel(view);
    o.dateAccuracyPopUp = new QComboBox(view);
    o.dateTabView = new QStackedWidget(view);
    auto* fromFootage = new QLabel(platform::tr("The recording date comes from the DV footage."));
    fromFootage->setWordWrap(true);
    fromFootage->setEnabled(false);
    auto* accuracyPage = new QWidget;
    auto* accuracyForm = new QFormLayout(accuracyPage);
    accuracyForm->setContentsMargins(0, 0, 0, 0);
    accuracyForm->addRow(platform::tr("Accuracy:"), o.dateAccuracyPopUp);
    // The order of these calls fixes the page indexes: 0 is the footage note, 1 the accuracy
    // choice and 2 a blank page. Code that picks a page by number depends on it. The stacked
    // widget takes ownership of the pages.
    o.dateTabView->addWidget(fromFootage);
    o.dateTabView->addWidget(accuracyPage);
    o.dateTabView->addWidget(new QWidget);

    auto* form = new QFormLayout;
    form->addRow(platform::tr("Name:"), o.clipNameTF);
    form->addRow(platform::tr("Description:"), o.clipDescriptionTF);
    form->addRow(o.dateRecordedLabelTF, o.dateRecordedTF);
    form->addRow(QString(), o.dateTabView);
    form->addRow(platform::tr("Imported:"), o.dateImportedTF);
    form->addRow(platform::tr("Duration:"), o.durationTF);
    form->addRow(platform::tr("Position on tape:"), o.secondsFromBeginningTF);
    form->addRow(platform::tr("Timecode:"), o.timecodeTF);
    form->addRow(platform::tr("Size:"), o.sizeInBytesTF);
    form->addRow(platform::tr("Preview size:"), o.archiveSizeInBytesTF);
    form->addRow(platform::tr("DV file:"), o.dvAvailableTF);
    form->addRow(platform::tr("Location:"), o.dvOriginalPathTF);
    form->addRow(platform::tr("Tape:"), o.tapeNameTF);
    form->addRow(platform::tr("Clip type:"), o.clipTypeTF);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(o.anamorphicSwitch);
    bottom->addStretch();
    bottom->addWidget(o.lockImageView);
    auto* layout = new QVBoxLayout(view);
    // The nested layouts were made without a parent; adding them here gives them to the view's
    // layout, which deletes them with the view.
    layout->addLayout(form);
    layout->addLayout(bottom);
    layout->addStretch();

    // editingFinished comes on Return as well as when focus leaves the field, so an action can run
    // although the text is unchanged.
    QObject::connect(o.clipNameTF, &QLineEdit::editingFinished, &inspector,
                     &RQVideoClipInspector::clipNameChanged);
    QObject::connect(o.clipDescriptionTF, &QLineEdit::editingFinished, &inspector,
                     &RQVideoClipInspector::clipDescriptionChanged);
    QObject::connect(o.dateRecordedTF, &QLineEdit::editingFinished, &inspector,
                     &RQVideoClipInspector::dateRecordedChanged);
    // activated and clicked come from the user's choice, not from setCurrentIndex() or
    // setCheckState(), so filling the form from a clip does not call these two actions.
    QObject::connect(o.dateAccuracyPopUp, &QComboBox::activated, &inspector,
                     &RQVideoClipInspector::dateAccuracyChanged);
    QObject::connect(o.anamorphicSwitch, &QCheckBox::clicked, &inspector,
                     &RQVideoClipInspector::anamorphicChanged);
    return o;
}
