#pragma once

#include <QLineEdit>
#include <QPointer>

class QAction;
class QMenu;

// The search field of the main window's toolbar: a line edit with the scope
// menu's button in front and a cancel button at the end. A click on the scope
// button starts editing and pops up the menu just below the field's left end;
// the cancel button shows while the owner asks for it (the main window does
// while there is search text), and a click on it empties the field, hides the
// button and emits clearSearchFieldRequested. The title of the menu's checked
// item (trimmed) is shown in gray as the placeholder of an empty field; it is
// never the field's text. Tab, Backtab and Return behave as in any line edit;
// Return emits the line edit's returnPressed.
class WBSearchTextField : public QLineEdit {
    Q_OBJECT

public:
    explicit WBSearchTextField(QWidget* parent = nullptr);

    void setMenu(QMenu* menu);
    QMenu* menu() const { return m_menu; }

    // Shows the checked scope as the gray placeholder (with true), or no
    // placeholder (with false).
    void displayGraySearchScopeIfAppropriate(bool display);
    bool isDisplayingGraySearchScope() const { return m_displayGraySearchScope; }

    // Starts editing with all text selected.
    void selectText();
    void showCancelButton(bool show);
    bool isShowingCancelButton() const { return m_showCancelButton; }

    // The buttons as the user clicks them.
    QAction* scopeButton() const { return m_scopeAction; }
    QAction* cancelButton() const { return m_cancelAction; }

signals:
    void clearSearchFieldRequested();

private:
    void popUpScopeMenu();
    void cancelClicked();

    QPointer<QMenu> m_menu;
    QAction* m_scopeAction = nullptr;
    QAction* m_cancelAction = nullptr;
    bool m_showCancelButton = false;
    bool m_displayGraySearchScope = false;
};
