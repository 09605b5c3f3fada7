/*
 * Edits a toolbar arrangement in two lists whose rows carry their item identifier as data, so the
 * order of the rows in the current list is the arrangement itself. The constructor builds the
 * lists and buttons, wires them and loads the starting identifiers through setItemIdentifiers().
 * Add, Remove, the moves and the default set change the rows and then call updateButtons(), which
 * works out again what the two selections allow. itemIdentifiers() reads the rows back on demand,
 * for the caller and for the check against duplicates.
 */
#include "app/shell/RQToolbarCustomizeDialog.h"

#include "app/shell/RQMainToolbar.h"
#include "platform/Localization.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Rows are identified through this role when they are read back, not by their visible label.
constexpr int IdentifierRole = Qt::UserRole;

// Gives the resource path of an item's picture, for example ":/images/PrintToolbarImage.png" for
// PrintItem. An identifier outside the table gives an empty string, which makeItem() takes as "no
// icon".
QString imageOf(const QString& identifier)
{
    static const QHash<QString, QString> images = {
        {RQMainToolbar::ImportItem, QStringLiteral("ImportToolbarImage")},
        {RQMainToolbar::CompressItem, QStringLiteral("CompressToolbarImage")},
        {RQMainToolbar::InspectorItem, QStringLiteral("InspectorToolbarImage")},
        {RQMainToolbar::ExportItem, QStringLiteral("ExportToolbarImage")},
        {RQMainToolbar::CaptureItem, QStringLiteral("CaptureToolbarImage")},
        {RQMainToolbar::BurnDiscItem, QStringLiteral("BurnToolbarImage")},
        {RQMainToolbar::KeywordsItem, QStringLiteral("KeywordsToolbarImage")},
        {RQMainToolbar::PrintItem, QStringLiteral("PrintToolbarImage")},
        {RQMainToolbar::CustomizeItem, QStringLiteral("CustomizeToolbarImage")},
        {RQMainToolbar::SearchItem, QStringLiteral("SearchScope")},
        {RQMainToolbar::ClipDisplayModeItem, QStringLiteral("DisplayModeIcon")},
    };
    const QString image = images.value(identifier);
    return image.isEmpty() ? QString() : QStringLiteral(":/images/%1.png").arg(image);
}

} // namespace

RQToolbarCustomizeDialog::RQToolbarCustomizeDialog(const QStringList& current, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CustomizeToolbarWindow"));
    setWindowTitle(platform::tr("Customize Toolbar"));
    // Blocks input to the parent window while the dialog is open, but not to unrelated windows.
    setWindowModality(Qt::WindowModal);
    resize(560, 440);

    m_available = new QListWidget(this);
    m_available->setObjectName(QStringLiteral("availableItems"));
    for (const QString& identifier : RQMainToolbar::allowedItemIdentifiers())
        m_available->addItem(makeItem(identifier));
    m_current = new QListWidget(this);
    m_current->setObjectName(QStringLiteral("currentItems"));
    // Current items move by drag within their list.
    m_current->setDragDropMode(QAbstractItemView::InternalMove);
    m_current->setDefaultDropAction(Qt::MoveAction);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(platform::tr("Available items:"), this), 0, 0);
    grid->addWidget(new QLabel(platform::tr("Toolbar items:"), this), 0, 2);
    grid->addWidget(m_available, 1, 0);
    grid->addWidget(m_current, 1, 2);
    auto* buttons = new QVBoxLayout;
    m_addButton = addButton("Add →", "addButton");
    m_removeButton = addButton("← Remove", "removeButton");
    m_upButton = addButton("Move Up", "moveUpButton");
    m_downButton = addButton("Move Down", "moveDownButton");
    QPushButton* defaults = addButton("Use Default Set", "defaultSetButton");
    for (QPushButton* button : {m_addButton, m_removeButton, m_upButton, m_downButton, defaults})
        buttons->addWidget(button);
    buttons->addStretch();
    grid->addLayout(buttons, 1, 1);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(box);

    connect(m_addButton, &QPushButton::clicked, this, &RQToolbarCustomizeDialog::addSelectedItem);
    // The signal's item argument is dropped here: addSelectedItem() works on the list's current
    // item, which the double click has just set.
    connect(m_available, &QListWidget::itemDoubleClicked, this, &RQToolbarCustomizeDialog::addSelectedItem);
    connect(m_removeButton, &QPushButton::clicked, this, &RQToolbarCustomizeDialog::removeSelectedItem);
    connect(m_upButton, &QPushButton::clicked, this, [this] { moveSelectedItem(-1); });
    connect(m_downButton, &QPushButton::clicked, this, [this] { moveSelectedItem(1); });
    connect(defaults, &QPushButton::clicked, this,
            [this] { setItemIdentifiers(RQMainToolbar::defaultItemIdentifiers()); });
    connect(m_available, &QListWidget::currentRowChanged, this, &RQToolbarCustomizeDialog::updateButtons);
    connect(m_current, &QListWidget::currentRowChanged, this, &RQToolbarCustomizeDialog::updateButtons);
    // Comes after the widgets are built, because it ends in updateButtons(), which uses both lists
    // and the four stored buttons.
    setItemIdentifiers(current);
}

// Builds a row that belongs to no list yet; the caller must hand it to one with addItem() or
// insertItem(), which then owns it.
QListWidgetItem* RQToolbarCustomizeDialog::makeItem(const QString& identifier)
{
    auto* item = new QListWidgetItem(RQMainToolbar::paletteLabel(identifier));
    const QString image = imageOf(identifier);
    if (!image.isEmpty())
        item->setIcon(QIcon(image));
    item->setData(IdentifierRole, identifier);
    // A current item is dragged to move it, never dropped onto.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);
    return item;
}

QPushButton* RQToolbarCustomizeDialog::addButton(const char* title, const char* name)
{
    auto* button = new QPushButton(platform::tr(title), this);
    button->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, so Return would press whichever of these has the
    // focus. Turning that off leaves Return to the buttons of the dialog box.
    button->setAutoDefault(false);
    return button;
}

// Walks the rows from top to bottom on each call, so an order changed by dragging needs no
// bookkeeping elsewhere.
QStringList RQToolbarCustomizeDialog::itemIdentifiers() const
{
    QStringList identifiers;
    for (int row = 0; row < m_current->count(); ++row)
        identifiers.append(m_current->item(row)->data(IdentifierRole).toString());
    return RQMainToolbar::usableItemIdentifiers(identifiers);
}

void RQToolbarCustomizeDialog::setItemIdentifiers(const QStringList& identifiers)
{
    // Deletes the old rows as well as removing them, so no pointer to a current item may be kept
    // across this call.
    m_current->clear();
    for (const QString& identifier : RQMainToolbar::usableItemIdentifiers(identifiers))
        m_current->addItem(makeItem(identifier));
    updateButtons();
}

// Does nothing without a current available item, or when a non-repeatable one is already in the
// toolbar. The test repeats the one in updateButtons() because a double click or a direct call
// does not pass through the Add button.
void RQToolbarCustomizeDialog::addSelectedItem()
{
    QListWidgetItem* chosen = m_available->currentItem();
    if (!chosen)
        return;
    const QString identifier = chosen->data(IdentifierRole).toString();
    if (!RQMainToolbar::isRepeatableItem(identifier) && itemIdentifiers().contains(identifier))
        return;
    // With five rows and row 2 current, the new item takes row 2 and the old one moves to row 3;
    // with no current row it goes to row 5, the end.
    const int row = m_current->currentRow() >= 0 ? m_current->currentRow() : m_current->count();
    m_current->insertItem(row, makeItem(identifier));
    // The new row becomes current, so the next item added lands before this one.
    m_current->setCurrentRow(row);
    updateButtons();
}

void RQToolbarCustomizeDialog::removeSelectedItem()
{
    const int row = m_current->currentRow();
    if (row < 0)
        return;
    // takeItem() gives up the list's ownership, so the item has to be deleted here.
    delete m_current->takeItem(row);
    updateButtons();
}

void RQToolbarCustomizeDialog::moveSelectedItem(int by)
{
    const int row = m_current->currentRow();
    const int target = row + by;
    // The row is tested by itself because without a selection it is -1, and a move by 1 would give
    // the valid-looking target 0.
    if (row < 0 || target < 0 || target >= m_current->count())
        return;
    // The item leaves the list before it goes in again, so the target is its final row in both
    // directions: in A B C, moving A by 1 leaves B C, and inserting at 1 gives B A C.
    QListWidgetItem* item = m_current->takeItem(row);
    m_current->insertItem(target, item);
    // Taking the item out moved the selection to another row; this brings it back so that repeated
    // moves act on the same item.
    m_current->setCurrentRow(target);
    updateButtons();
}

void RQToolbarCustomizeDialog::updateButtons()
{
    const int row = m_current->currentRow();
    QListWidgetItem* chosen = m_available->currentItem();
    const QString identifier = chosen ? chosen->data(IdentifierRole).toString() : QString();
    m_addButton->setEnabled(
        chosen && (RQMainToolbar::isRepeatableItem(identifier) || !itemIdentifiers().contains(identifier)));
    m_removeButton->setEnabled(row >= 0);
    m_upButton->setEnabled(row > 0);
    // The last row cannot go further down: with four rows the button is off at row 3, and also at
    // -1, when nothing is selected.
    m_downButton->setEnabled(row >= 0 && row < m_current->count() - 1);
}
