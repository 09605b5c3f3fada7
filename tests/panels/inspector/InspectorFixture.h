#pragma once

#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/support/Prefs.h"
#include "panels/inspector/RQInspectorController.h"
#include "platform/UndoManager.h"
#include "tests/panels/PanelsFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

// The application's main window over a fresh catalog with the inspector
// panel reached the way the running application reaches it.
class InspectorFixture : public PanelsFixture {
protected:
    void SetUp() override
    {
        PanelsFixture::SetUp();
        Prefs::sharedPrefs().setInspectorFloatsAboveOtherWindows(false);
        // The application's own main window is the shared one; here it is the fixture's.
        RQInspectorController::setUndoManagerSource([this] { return mainWindow->undoManager(); });
        mainWindow->showWindow();
        rqtest::endPass();
    }
    void TearDown() override
    {
        // The panel is one per process: each test starts without it.
        delete RQInspectorController::existingSharedController();
        PanelsFixture::TearDown();
    }

    // The panel shown through the main window's Inspector command.
    RQInspectorController& openInspector()
    {
        mainWindow->toggleInspector();
        rqtest::endPass();
        return *RQInspectorController::existingSharedController();
    }

    std::vector<RQVideoClipPtr> addClips(const std::shared_ptr<RQVideoTape>& tape, const QStringList& names)
    {
        std::vector<RQVideoClipPtr> clips;
        for (const QString& name : names) {
            auto clip = RQVideoClip::create();
            tape->addToClips(clip);
            clip->setName(name);
            clips.push_back(clip);
        }
        rqtest::endPass();
        catalog->undoManager()->removeAllActions();
        return clips;
    }

    // The main window's clip area selects the clips.
    void selectClips(const std::vector<RQVideoClipPtr>& clips)
    {
        mainWindow->setSelectedVideoClips(clips, mainWindow->currentClipViewController());
        rqtest::endPass();
    }

    // Types into a field as the user does and presses Return.
    static void typeAndReturn(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }
    static void typeOnly(QLineEdit* field, const QString& text)
    {
        field->selectAll();
        QTest::keyClicks(field, text);
    }
};
