#include "app/shell/WBSearchTextField.h"

#include <QAction>
#include <QIcon>
#include <QMenu>

WBSearchTextField::WBSearchTextField(QWidget* parent) : QLineEdit(parent)
{
    setObjectName(QStringLiteral("searchTF"));
    setAttribute(Qt::WA_MacShowFocusRect, true);
    m_scopeAction = addAction(QIcon(QStringLiteral(":/images/SearchScope.png")), QLineEdit::LeadingPosition);
    m_scopeAction->setObjectName(QStringLiteral("searchScopeButton"));
    connect(m_scopeAction, &QAction::triggered, this, &WBSearchTextField::popUpScopeMenu);
    m_cancelAction = addAction(QIcon(QStringLiteral(":/images/stop.0.png")), QLineEdit::TrailingPosition);
    m_cancelAction->setObjectName(QStringLiteral("searchCancelButton"));
    m_cancelAction->setVisible(false);
    connect(m_cancelAction, &QAction::triggered, this, &WBSearchTextField::cancelClicked);
}

void WBSearchTextField::setMenu(QMenu* menu)
{
    m_menu = menu;
    displayGraySearchScopeIfAppropriate(true);
}

void WBSearchTextField::displayGraySearchScopeIfAppropriate(bool display)
{
    QString scope;
    if (display && m_menu) {
        for (const QAction* item : m_menu->actions())
            if (item->isEnabled() && item->isCheckable() && item->isChecked())
                scope = item->text().trimmed();
    }
    setPlaceholderText(scope);
    m_displayGraySearchScope = display;
}

void WBSearchTextField::selectText()
{
    setFocus(Qt::OtherFocusReason);
    selectAll();
}

void WBSearchTextField::showCancelButton(bool show)
{
    if (show == m_showCancelButton)
        return;
    // The text and its selection stay as they are while the text area narrows or widens.
    m_showCancelButton = show;
    m_cancelAction->setVisible(show);
}

void WBSearchTextField::popUpScopeMenu()
{
    selectText();
    if (m_menu)
        m_menu->popup(mapToGlobal(QPoint(5, height() + 4)));
}

void WBSearchTextField::cancelClicked()
{
    if (!m_showCancelButton)
        return;
    showCancelButton(false);
    clear();
    emit clearSearchFieldRequested();
}
