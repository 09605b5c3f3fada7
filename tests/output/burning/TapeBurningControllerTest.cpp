/*
 * Drives the burn window from opening to closing with a fake host, fake burners and an alert
 * service that records instead of showing. A test changes what the next scan returns or works a
 * widget, then reads the message label, the button and the handler. Scan results arrive some time
 * after they are set, so those steps wait through waitFor, while widget actions are checked at
 * once. The fixture owns the state behind the fakes, so it can still be read after a controller
 * has destroyed itself.
 */
#include "output/burning/RQBurnDeviceMonitor.h"
#include "output/burning/RQLibburn.h"
#include "output/burning/RQTapeBurningController.h"
#include "output/burning/RQTapeBurningHandler.h"
#include "output/burning/RQTapeBurningHost.h"
#include "tests/output/burning/BurnFixture.h"
#include "tests/support/EventLoop.h"
#include "widgets/RQRecordingAlertService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

#include <mutex>

namespace {

// Kept by the fixture and not by FakeHost, because each FakeHost is moved into a controller and
// disappears with it. Tests read the recorded calls after that.
struct HostState {
    std::unique_ptr<QMainWindow> window = std::make_unique<QMainWindow>();
    std::vector<std::shared_ptr<RQVideoTape>> all, selected;
    // One entry for each setBurningMedia call, in order: {true, false} proves a matched pair, and
    // an empty list proves that no burn was started.
    std::vector<bool> burningStates;
};

class FakeHost : public RQTapeBurningHost {
public:
    explicit FakeHost(HostState& state) : m_state(state) {}
    QWidget* mainWindow() const override { return m_state.window.get(); }
    std::vector<std::shared_ptr<RQVideoTape>> allVideoTapes() const override { return m_state.all; }
    std::vector<std::shared_ptr<RQVideoTape>> selectedVideoTapes() const override { return m_state.selected; }
    void setBurningMedia(bool burning) override { m_state.burningStates.push_back(burning); }

private:
    HostState& m_state;
};

// A monitor whose scans return what the test sets.
struct FakeBurners {
    // Held both by set() and by the scan function, so that a list is never copied while it is
    // being replaced.
    std::mutex mutex;
    std::vector<RQBurnDeviceSnapshot> snapshots;

    std::unique_ptr<RQBurnDeviceMonitor> monitor()
    {
        // The scan function captures this, so the FakeBurners object must outlive the monitor. It
        // returns a copy of the current list, which stays the answer to later scans until set()
        // replaces it.
        return std::make_unique<RQBurnDeviceMonitor>(
            [this]() -> std::optional<std::vector<RQBurnDeviceSnapshot>> {
                std::lock_guard guard(mutex);
                return snapshots;
            },
            std::chrono::milliseconds(20));
    }
    void set(std::vector<RQBurnDeviceSnapshot> list)
    {
        std::lock_guard guard(mutex);
        snapshots = std::move(list);
    }
};

using rqtest::waitFor;

class TapeBurningControllerTest : public BurnFixture {
protected:
    void SetUp() override
    {
        alerts = RQRecordingAlertService::install();
        summer = makeTape(QStringLiteral("Summer"));
        winter = makeTape(QStringLiteral("Winter"));
        autumn = makeTape(QStringLiteral("Autumn"));
        host.all = {summer, winter, autumn};
        // Deliberately not in the order of host.all, so that a result in ticking order can be told
        // from one in catalogue order.
        host.selected = {winter, summer};
        burner = std::make_shared<FakeBurnDevice>(QStringLiteral("/dev/sr0"));
    }
    void TearDown() override
    {
        // The order matters: objects waiting for deleteLater are destroyed here, while the host
        // state, the burners and the alert service still exist. The shared alert service is
        // cleared last, and the fixture's members go only after TearDown returns.
        rqtest::endPass();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RQAlertService::setShared(nullptr);
    }

    // The caller gets a plain pointer to an object that deletes itself after a cancel or a burn,
    // so tests keep it in a QPointer and wait for that to become null.
    RQTapeBurningController* open()
    {
        auto* controller = RQWindowController::create<RQTapeBurningController>(
            std::make_unique<FakeHost>(host), burners.monitor());
        controller->showWindow();
        return controller;
    }
    QString message(RQTapeBurningController* c) const { return c->outlets().insertMediaTF->text(); }

    RQRecordingAlertService* alerts = nullptr;
    HostState host;
    FakeBurners burners;
    std::shared_ptr<FakeBurnDevice> burner;
    std::shared_ptr<RQVideoTape> summer, winter, autumn;
};

TEST_F(TapeBurningControllerTest, OpensWithTheSelectedTapesTickedAndFollowsTheBurner)
{
    QPointer<RQTapeBurningController> c = open();
    const auto handler = c->handler();
    EXPECT_EQ(handler->selectedTapesToBurn(), (RQTapeBurningHandler::TapeList{winter, summer}));
    QTableView* table = c->outlets().tapeTableView;
    EXPECT_EQ(table->model()->rowCount(), 3);
    // Row 2 is autumn, the one tape the host does not report as selected.
    EXPECT_EQ(table->model()->index(2, 0).data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_TRUE(c->outlets().excludeDVSwitch->isChecked());

    // No burner yet.
    EXPECT_EQ(message(c), QStringLiteral("Insert a blank CD/DVD disc"));
    EXPECT_FALSE(c->outlets().burnButton->isEnabled());

    // A burner with a disc that is not blank, then a blank one, then room.
    burners.set({{burner, {true, false, 0}}});
    // The braces hold the media state: disc present, disc blank, bytes free. Here a disc is
    // present but already written.
    ASSERT_TRUE(waitFor([&] { return message(c) == QStringLiteral("Inserted media is not blank"); }));
    EXPECT_EQ(c->outlets().burnerPopUp->currentText(), QStringLiteral("Fake Burner"));
    // The two tapes hold far more than 1000 bytes even without their DV files, so a blank disc of
    // this size must be refused.
    burners.set({{burner, {true, true, 1000}}});
    ASSERT_TRUE(waitFor(
        [&] { return message(c) == QStringLiteral("Too many tapes selected. Not enough room on CD/DVD"); }));
    // Offering exactly the needed size checks the boundary: an exact fit counts as enough room, so
    // the message moves on to the next missing thing, the name.
    const qint64 needed = handler->sizeOfSelectedTapesToBurn();
    burners.set({{burner, {true, true, needed}}});
    ASSERT_TRUE(waitFor([&] { return message(c) == QStringLiteral("Enter a name for your catalog."); }));
    EXPECT_TRUE(c->outlets().selectedStatusTF->text().contains(QStringLiteral("(max)")));

    // Including the DV files makes the same disc too small.
    c->outlets().excludeDVSwitch->click();
    // The disc still has only the bytes needed without DV files, and the DV file at the top of
    // each tape folder now counts too. No wait is needed, because the click updates the handler
    // and the message directly.
    EXPECT_FALSE(handler->excludesDVClips());
    EXPECT_EQ(message(c), QStringLiteral("Too many tapes selected. Not enough room on CD/DVD"));
    c->outlets().excludeDVSwitch->click();

    c->outlets().discNameTF->setText(QStringLiteral("Holidays"));
    EXPECT_TRUE(message(c).isEmpty());
    EXPECT_TRUE(c->outlets().burnButton->isEnabled());

    // Unticking both tapes.
    for (int row : {0, 1})
        table->model()->setData(table->model()->index(row, 0), Qt::Unchecked, Qt::CheckStateRole);
    // The name and the disc are still good at this point, so the missing tapes alone bring the
    // message back.
    EXPECT_EQ(message(c), QStringLiteral("Choose at least one tape to burn to your media."));

    // The burner goes: it stays chosen and the sheet asks for a disc.
    burners.set({});
    ASSERT_TRUE(waitFor([&] { return message(c) == QStringLiteral("Insert a blank CD/DVD disc"); }));
    EXPECT_EQ(handler->selectedRecordingDevice(), burner);

    c->cancel();
    ASSERT_TRUE(waitFor([&] { return c.isNull(); }));
    // Cancelling without a burn must leave the host's flag untouched, not merely reset it.
    EXPECT_TRUE(host.burningStates.empty());
}

TEST_F(TapeBurningControllerTest, BurnSetsTheBurningFlagForItsLengthAndReportsTheOutcome)
{
    // The first pass has an empty error and stands for success; the second makes the fake burner
    // fail. Both passes share one fixture, so the recorded flags and alerts are cleared first.
    for (const QString& error : {QString(), QStringLiteral("The drive went away.")}) {
        SCOPED_TRACE(error.toStdString());
        host.burningStates.clear();
        alerts->clear();
        burner->burnError = error;
        // A terabyte-sized disc keeps capacity out of this test. The cast comes before the shift
        // because 1 << 40 does not fit in a 32-bit int.
        burners.set({{burner, {true, true, qint64(1) << 40}}});
        QPointer<RQTapeBurningController> c = open();
        ASSERT_TRUE(waitFor([&] { return c->handler()->mediaInBurner(); }));
        c->outlets().discNameTF->setText(QStringLiteral("Holidays"));
        // Success is reported as an empty string, so a different start value is needed to notice a
        // signal that never came.
        QString reported = QStringLiteral("(none)");
        QObject::connect(c, &RQTapeBurningController::burnFinished, [&](const QString& e) { reported = e; });
        c->outlets().burnButton->click();
        ASSERT_TRUE(waitFor([&] { return c.isNull(); }));
        EXPECT_EQ(reported, error);
        // The closing false is expected after a failed burn as well, or the host would stay marked
        // as burning.
        EXPECT_EQ(host.burningStates, (std::vector<bool>{true, false}));
        EXPECT_EQ(burner->burned.discName(), QStringLiteral("Holidays"));
        // Winter was ticked first, so its folder leads the layout.
        EXPECT_EQ(burner->burned.entries().front().discPath, QStringLiteral("Winter"));
        ASSERT_EQ(alerts->alerts().size(), 1u);
        // The success alert carries no message text, while the failure alert must quote the
        // burner's error.
        EXPECT_EQ(alerts->alerts()[0].message.isEmpty(), error.isEmpty());
        if (!error.isEmpty())
            EXPECT_TRUE(alerts->alerts()[0].message.contains(error));
    }
}

TEST_F(TapeBurningControllerTest, BurnsAnImageFileThroughThePseudoDrive)
{
    const QString image = root.filePath(QStringLiteral("disc.iso"));
    // The variable is set only around create(), which is called without a monitor so that the
    // controller supplies its own. Unsetting it straight away keeps the image drive out of other
    // tests.
    qputenv("REELQUILL_BURN_IMAGE", image.toLocal8Bit());
    auto* c = RQWindowController::create<RQTapeBurningController>(std::make_unique<FakeHost>(host));
    qunsetenv("REELQUILL_BURN_IMAGE");
    QPointer<RQTapeBurningController> guard(c);
    c->showWindow();
    ASSERT_TRUE(waitFor([&] { return c->handler()->mediaIsBlank(); }));
    EXPECT_TRUE(c->outlets().burnerPopUp->currentText().contains(QStringLiteral("disc.iso")));
    c->outlets().discNameTF->setText(QStringLiteral("Holidays"));
    ASSERT_TRUE(c->outlets().burnButton->isEnabled()) << message(c).toStdString();
    qint64 sizeAtEnd = -1;
    QObject::connect(c, &RQTapeBurningController::burnFinished, [&](const QString& e) {
        // Taken at the moment the burn is reported finished. The last check compares it with the
        // size after the controller has gone, to show that the image was complete when the signal
        // came.
        sizeAtEnd = QFileInfo(image).size();
        EXPECT_TRUE(e.isEmpty()) << e.toStdString();
    });
    c->outlets().burnButton->click();
    // The click returns while the burn is still under way, so the end has to be awaited.
    EXPECT_TRUE(c->isBurning());
    ASSERT_TRUE(waitFor([&] { return guard.isNull(); }));
    EXPECT_EQ(host.burningStates, (std::vector<bool>{true, false}));
    ASSERT_EQ(alerts->alerts().size(), 1u);
    EXPECT_EQ(alerts->alerts()[0].title, QStringLiteral("The disc was burned."));
    // Each of the two ticked tapes keeps a 144000-byte file when DV files are excluded, so a real
    // image must exceed 288000 bytes.
    EXPECT_GT(sizeAtEnd, 2 * 144000);
    EXPECT_EQ(QFileInfo(image).size(), sizeAtEnd);
}

} // namespace
