/*
 * Ties the controls of one condition row to a smart condition in both directions.
 * setSmartCondition fills the controls from the condition and picks the value page by its entry
 * type; the slots write each user edit back at once. While controls are being filled, m_loading
 * makes the edit slots return early. A new key may need a condition of another class, which the
 * edit controller swaps into its working copy before the row is rebuilt. Adding and removing rows
 * is left to the edit controller, which finds the row by its condition.
 */
#include "panels/editors/RQSingleConditionController.h"

#include "catalog/search/RQBaseCondition.h"
#include "catalog/search/RQConditionClasses.h"
#include "catalog/search/RQConditionKeyInfo.h"
#include "catalog/search/RQConditionOperator.h"
#include "panels/editors/RQSmartGroupEditController.h"
#include "platform/CalendarDate.h"
#include "platform/Localization.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// Keys looked up in the maps that describe conditions and choices. They must match what the
// catalog's search code stores, or the lookups give empty values.
const QString kDisplayKey = QStringLiteral("displayKey");
const QString kRepresentedObject = QStringLiteral("representedObject");
const QString kConditionClassName = QStringLiteral("conditionClassName");
// The display format the dates made here keep.
const QString kDateFormat = QStringLiteral("%Y/%b/%d");

// Empty for a null condition and for one that is not an RQBaseCondition.
QString classNameOf(const RQSmartConditionPtr& condition)
{
    const auto* base = dynamic_cast<const RQBaseCondition*>(condition.get());
    return base ? base->archiveClassName() : QString();
}

} // namespace

RQSingleConditionController::RQSingleConditionController(RQSmartGroupEditController& editController)
    : m_editController(editController)
{
    buildView();
}

RQSingleConditionController::~RQSingleConditionController()
{
    // The view may already have gone with its Qt parent. The QPointer is null then and the delete
    // does nothing.
    delete m_view.data();
}

int RQSingleConditionController::yearForText(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Text that is not a number reads as 0. "7" gives 2007 and "1998" stays 1998; the length
    // decides, not the value, so "024" is the year 24.
    const int year = trimmed.toInt();
    // One or two digits stand for this century; a year typed in full is kept.
    return trimmed.length() <= 2 ? 2000 + year : year;
}

QVariant RQSingleConditionController::dateValue(int year, int month, int day)
{
    // Month 0 is what the date row passes while no month is chosen.
    if (month <= 0 || day <= 0 || year <= 0)
        return {};
    const QDate date(year, month, day);
    // Catches days the month does not have, such as 31 February, which the day field's 0 to 31
    // range lets through.
    if (!date.isValid())
        return {};
    return QVariant::fromValue(platform::CalendarDate{QDateTime(date, QTime(0, 0)), kDateFormat});
}

void RQSingleConditionController::buildView()
{
    Outlets o;
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("singleConditionView"));
    view->setFixedHeight(33);
    o.containerView = view;
    o.keyPopUp = new QComboBox(view);
    o.operatorPopUp = new QComboBox(view);
    o.entryTypeTabView = new QStackedWidget(view);
    // Made without a parent, as the stacked widget takes ownership when the page is added.
    o.entryTF = new QLineEdit;
    o.entryPopUp = new QComboBox;
    auto* datePage = new QWidget;
    o.yearTF = new QLineEdit(datePage);
    o.yearTF->setValidator(new QIntValidator(0, 9999, o.yearTF));
    o.yearTF->setPlaceholderText(platform::tr("year"));
    o.yearTF->setMaximumWidth(60);
    o.monthPopUp = new QComboBox(datePage);
    o.dayTF = new QLineEdit(datePage);
    o.dayTF->setValidator(new QIntValidator(0, 31, o.dayTF));
    o.dayTF->setPlaceholderText(platform::tr("day"));
    o.dayTF->setMaximumWidth(40);
    auto* dateLayout = new QHBoxLayout(datePage);
    dateLayout->setContentsMargins(0, 0, 0, 0);
    dateLayout->addWidget(o.yearTF);
    dateLayout->addWidget(o.monthPopUp);
    dateLayout->addWidget(o.dayTF);
    // The order of the pages must match EntryTab, whose values are used as page indexes: text 0,
    // choice 1, date 2, no entry 3.
    o.entryTypeTabView->addWidget(o.entryTF);
    o.entryTypeTabView->addWidget(o.entryPopUp);
    o.entryTypeTabView->addWidget(datePage);
    o.entryTypeTabView->addWidget(new QWidget);
    o.removeButton = new QPushButton(QStringLiteral("−"), view);
    o.removeButton->setToolTip(platform::tr("Remove this condition"));
    o.addButton = new QPushButton(QStringLiteral("+"), view);
    o.addButton->setToolTip(platform::tr("Add a condition"));
    for (QPushButton* button : {o.removeButton, o.addButton}) {
        // Otherwise a focused + or − would become the sheet's default button and take the Return
        // key from OK.
        button->setAutoDefault(false);
        button->setFixedWidth(28);
    }
    auto* layout = new QHBoxLayout(view);
    layout->setContentsMargins(0, 2, 5, 2);
    layout->addWidget(o.keyPopUp);
    layout->addWidget(o.operatorPopUp);
    layout->addWidget(o.entryTypeTabView, 1);
    layout->addWidget(o.removeButton);
    layout->addWidget(o.addButton);

    // The activated and textEdited signals come from user actions only, so setting a text or an
    // index from code does not write back to the condition.
    connect(o.keyPopUp, &QComboBox::activated, this, &RQSingleConditionController::keyChanged);
    connect(o.operatorPopUp, &QComboBox::activated, this, &RQSingleConditionController::operatorChanged);
    connect(o.entryTF, &QLineEdit::textEdited, this, &RQSingleConditionController::entryTFChanged);
    connect(o.entryPopUp, &QComboBox::activated, this, &RQSingleConditionController::entryPopUpChanged);
    connect(o.yearTF, &QLineEdit::textEdited, this, &RQSingleConditionController::dateChanged);
    connect(o.dayTF, &QLineEdit::textEdited, this, &RQSingleConditionController::dateChanged);
    connect(o.monthPopUp, &QComboBox::activated, this, &RQSingleConditionController::dateChanged);
    connect(o.addButton, &QPushButton::clicked, this, &RQSingleConditionController::addCondition);
    connect(o.removeButton, &QPushButton::clicked, this, &RQSingleConditionController::removeCondition);
    m_outlets = o;
    m_view = view;
}

void RQSingleConditionController::setSmartCondition(const RQSmartConditionPtr& condition)
{
    m_smartCondition = condition;
    setupUIForSmartCondition();
}

void RQSingleConditionController::deleteButtonShouldBeEnabled(bool enabled)
{
    m_outlets.removeButton->setEnabled(enabled);
}

void RQSingleConditionController::setupUIForSmartCondition()
{
    const Outlets& o = m_outlets;
    // Covers the whole refill, during which the controls do not yet agree with the condition.
    m_loading = true;
    o.keyPopUp->clear();
    o.operatorPopUp->clear();
    o.entryPopUp->clear();
    o.entryTF->clear();
    // Without a condition the controls just stay empty.
    if (m_smartCondition) {
        o.keyPopUp->addItems(RQConditionKeyInfo::conditionKeyInfo().displayKeyEntries());
        o.keyPopUp->setCurrentIndex(
            o.keyPopUp->findText(m_smartCondition->conditionInfo().value(kDisplayKey).toString()));
        // The item shows the readable description and carries the operator itself as data;
        // operatorChanged and the lookup below use the data, so the wording can change freely.
        for (const QString& op : m_smartCondition->possibleConditionOperators())
            o.operatorPopUp->addItem(RQConditionOperator::stringDescriptionForConditionOperator(op), op);
        o.operatorPopUp->setCurrentIndex(o.operatorPopUp->findData(m_smartCondition->conditionOperator()));
        setupEntryTypeForSmartCondition();
    }
    m_loading = false;
}

// Also run by itself when the operator changes, so each case must cope with controls that are
// already filled. The condition must not be null.
void RQSingleConditionController::setupEntryTypeForSmartCondition()
{
    const Outlets& o = m_outlets;
    const QVariantList values = m_smartCondition->conditionValues();
    // The row shows the first value only, and the edit slots write to position 0 to match.
    const QVariant first = values.isEmpty() ? QVariant() : values.front();
    switch (m_smartCondition->entryType()) {
    case RQSmartCondition::TextEntry:
        o.entryTF->setText(first.toString());
        o.entryTypeTabView->setCurrentIndex(TextTab);
        break;
    case RQSmartCondition::ChoiceEntry:
        // An operator change comes here without setupUIForSmartCondition, so the old choices must
        // go or they would be listed twice.
        o.entryPopUp->clear();
        for (const QVariant& entry : m_smartCondition->possibleValues()) {
            const QVariantMap map = entry.toMap();
            o.entryPopUp->addItem(map.value(kDisplayKey).toString(), map.value(kRepresentedObject));
        }
        // A value that is not among the choices gives -1, which leaves the pop-up with nothing
        // selected.
        o.entryPopUp->setCurrentIndex(o.entryPopUp->findData(first));
        o.entryTypeTabView->setCurrentIndex(ChoiceTab);
        break;
    case RQSmartCondition::DateEntry:
        setupForDateEntry();
        o.entryTypeTabView->setCurrentIndex(DateTab);
        break;
    case RQSmartCondition::NoEntry:
        o.entryTypeTabView->setCurrentIndex(NoEntryTab);
        break;
    default:
        break;
    }
}

void RQSingleConditionController::setupForDateEntry()
{
    const Outlets& o = m_outlets;
    o.monthPopUp->clear();
    const QLocale locale;
    // Months are added in calendar order, so an item's index is the month less one; both the
    // selection below and createAndSetDateInSmartCondition count on this.
    for (int month = 1; month <= 12; ++month)
        o.monthPopUp->addItem(locale.monthName(month, QLocale::ShortFormat), month);
    const QVariantList values = m_smartCondition->conditionValues();
    const QVariant first = values.isEmpty() ? QVariant() : values.front();
    QDate date;
    // The value can be a CalendarDate, as dateValue makes it, or anything Qt can turn into a date
    // and time. Other values leave the date invalid and the fields empty.
    if (first.metaType() == QMetaType::fromType<platform::CalendarDate>())
        date = first.value<platform::CalendarDate>().dateTime.date();
    else if (first.canConvert<QDateTime>())
        date = first.toDateTime().date();
    if (date.isValid()) {
        o.yearTF->setText(QString::number(date.year()));
        o.monthPopUp->setCurrentIndex(date.month() - 1);
        o.dayTF->setText(QString::number(date.day()));
    } else {
        o.yearTF->clear();
        o.monthPopUp->setCurrentIndex(-1);
        o.dayTF->clear();
    }
}

void RQSingleConditionController::keyChanged()
{
    if (m_loading || !m_smartCondition)
        return;
    // The pop-up's index is used directly in this table, so displayKeyEntries must list its names
    // in the same order.
    const QVariantList& table = RQConditionKeyInfo::conditionKeyInfo().conditionKeyArray();
    const int index = m_outlets.keyPopUp->currentIndex();
    if (index < 0 || index >= table.size())
        return;
    const QVariantMap entry = table.at(index).toMap();
    const QString className = entry.value(kConditionClassName).toString();
    // The same class can serve several keys: the condition object stays and only its info changes,
    // with the other controls left as they are.
    if (className == classNameOf(m_smartCondition)) {
        m_smartCondition->setConditionInfo(entry);
        return;
    }
    const RQSmartConditionPtr replacement = RQConditionClasses::conditionForClassName(className);
    if (!replacement)
        return;
    // The swap comes first, while the row still holds the old condition. It also gives a keyword
    // condition its keyword store before setSmartCondition asks for the possible values.
    m_editController.replaceCondition(m_smartCondition, replacement);
    replacement->setConditionInfo(entry);
    setSmartCondition(replacement);
}

void RQSingleConditionController::operatorChanged()
{
    if (m_loading || !m_smartCondition)
        return;
    const QString op = m_outlets.operatorPopUp->currentData().toString();
    m_smartCondition->setConditionOperator(op);
    m_loading = true;
    // The kind of entry can depend on the operator, so the value page is filled again from the
    // condition; the key and operator pop-ups keep their contents.
    setupEntryTypeForSmartCondition();
    m_loading = false;
}

void RQSingleConditionController::entryTFChanged()
{
    if (!m_loading && m_smartCondition)
        m_smartCondition->setConditionValue(m_outlets.entryTF->text(), 0);
}

void RQSingleConditionController::entryPopUpChanged()
{
    // Stores the represented object of the choice, not the text shown.
    if (!m_loading && m_smartCondition)
        m_smartCondition->setConditionValue(m_outlets.entryPopUp->currentData(), 0);
}

void RQSingleConditionController::dateChanged()
{
    if (!m_loading && m_smartCondition)
        createAndSetDateInSmartCondition();
}

void RQSingleConditionController::createAndSetDateInSmartCondition()
{
    const int year = yearForText(m_outlets.yearTF->text());
    // With nothing chosen the index is -1, so the month becomes 0 and dateValue gives no date.
    // "24", the third month and "5" give 5 March 2024.
    const int month = m_outlets.monthPopUp->currentIndex() + 1;
    const int day = m_outlets.dayTF->text().toInt();
    // An incomplete date is written too, as an invalid value, so the condition does not keep the
    // date from before the edit. An empty year does not count as incomplete, since it reads as
    // 2000.
    m_smartCondition->setConditionValue(dateValue(year, month, day), 0);
}

void RQSingleConditionController::addCondition()
{
    m_editController.addNewConditionUsingCondition(m_smartCondition);
}

void RQSingleConditionController::removeCondition()
{
    // The edit controller drops this row from its list during the call but deletes it later, so
    // this object is still there when the call returns.
    m_editController.removeCondition(m_smartCondition);
}
