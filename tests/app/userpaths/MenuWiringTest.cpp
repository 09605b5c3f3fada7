/*
 * Walks the menu bar, the add menu and the toolbars, and gathers the label path of each item whose
 * signals have no receiver, so that a failure lists them together. Menus go through the recursive
 * collect(), which also counts items to prove that the walk found some. Toolbar actions are
 * checked in the test itself and are not counted.
 */
#include "tests/app/AssembledApplication.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidgetAction>

namespace {

// Exposes how many receivers an action's signals have.
class ActionPeek : public QAction {
public:
    static int receiversOf(QAction* action)
    {
        // QObject::receivers() is protected, so it is reached through a derived type that adds no
        // data.
        auto* peek = static_cast<ActionPeek*>(action);
        // A checkable item may be wired through either signal, so one receiver on either is
        // enough.
        return peek->receivers(SIGNAL(triggered(bool))) + peek->receivers(SIGNAL(toggled(bool)));
    }
};

int itemsSeen = 0;

void collect(QMenu* menu, const QString& path, QStringList& unwired)
{
    for (QAction* action : menu->actions()) {
        if (action->isSeparator())
            continue;
        const QString name = path + QStringLiteral(" > ") + action->text();
        // A submenu's own title is neither counted nor checked; only its entries are.
        if (action->menu())
            collect(action->menu(), name, unwired);
        else if (++itemsSeen; ActionPeek::receiversOf(action) == 0)
            unwired << name;
    }
}

using MenuWiringTest = AssembledApplicationTest;

// Every item a user can choose in the main window's menus, its add menu and
// its toolbar runs something: none is left that does nothing.
TEST_F(MenuWiringTest, EveryMenuAndToolbarItemRunsACommand)
{
    QStringList unwired;
    for (QAction* top : mainWindow()->menuBar()->actions())
        if (top->menu())
            collect(top->menu(), top->text(), unwired);
    ASSERT_NE(window->addPopUpMenu(), nullptr);
    collect(window->addPopUpMenu(), QStringLiteral("Add"), unwired);
    for (QToolBar* toolbar : mainWindow()->findChildren<QToolBar*>()) {
        for (QAction* action : toolbar->actions()) {
            // A widget action shows a control that takes the user's input itself, so its own
            // signals may rightly have no receiver.
            if (action->isSeparator() || qobject_cast<QWidgetAction*>(action))
                continue;
            if (ActionPeek::receiversOf(action) == 0)
                unwired << QStringLiteral("Toolbar > ") + action->text();
        }
    }
    EXPECT_GT(itemsSeen, 50) << "the walk reached the menus";
    EXPECT_TRUE(unwired.isEmpty()) << unwired.join(QLatin1Char('\n')).toStdString();
}

} // namespace
