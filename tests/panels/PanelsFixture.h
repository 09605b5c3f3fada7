#pragma once

#include "app/outline/RQSourceOutline.h"
#include "app/shell/MainWindowController.h"
#include "catalog/files/RQClipFileService.h"
#include "catalog/model/RQVideoSourceGroup.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "tests/support/EventLoop.h"
#include "widgets/RQRecordingAlertService.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

#include <memory>

// A main window with the real outline over a fresh catalog; its commands open
// the panels' sheets.
class PanelsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        RQClipFileService::install();
        alerts = RQRecordingAlertService::install();
        mainWindow = std::make_unique<MainWindowController>();
        mainWindow->init();
        catalog = mainWindow->masterCatalog();
        rqtest::endPass();
    }
    void TearDown() override
    {
        rqtest::endPass();
        mainWindow.reset();
        RQAlertService::setShared(nullptr);
    }

    // Ends the pass and runs the deferred deletions of ended sheets.
    static void endSheetPass()
    {
        rqtest::endPass();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A saved tape in the group (the ungrouped tapes when null).
    std::shared_ptr<RQVideoTape> addTape(const QString& name,
                                         std::shared_ptr<RQVideoSourceGroup> group = nullptr)
    {
        auto tape = RQVideoTape::create();
        catalog->setupNewVideoSource(tape, name);
        (group ? group : catalog->ungroupedVideoSourceGroup())->addToVideoSources(tape);
        rqtest::endPass();
        return tape;
    }

    RQRecordingAlertService* alerts = nullptr;
    std::unique_ptr<MainWindowController> mainWindow;
    std::shared_ptr<RQMasterCatalog> catalog;
};
