/*
 * Tests the update check in three steps: how version texts are ordered, which offer a parsed
 * versions file leads to, and a whole check over HTTP up to the alert and the opened page. For the
 * last, the site's base URL points to a small local server, and a recording alert service and URL
 * handler collect the outcome. These hooks are shared by the whole process, so the fixture resets
 * the URL handler and the base URL after each test, once the workers have ended. The server
 * answers only while the test's event loop runs.
 */
#include "app/shell/RQUpdateChecker.h"
#include "app/shell/RQWebSite.h"
#include "app/shell/RQWorkerRegistry.h"
#include "platform/PropertyList.h"
#include "widgets/RQRecordingAlertService.h"
#include "widgets/RQURLOpener.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

namespace {

// An invalid value leaves its section out altogether, so versionsFile("2.3") has no Beta entry.
// The values are variants so that a test can also pass something that is not a text.
QVariantMap versionsFile(const QVariant& release, const QVariant& beta = {})
{
    QVariantMap file;
    if (release.isValid())
        file.insert(QStringLiteral("Production"), QVariantMap{{QStringLiteral("LatestVersion"), release}});
    if (beta.isValid())
        file.insert(QStringLiteral("Beta"), QVariantMap{{QStringLiteral("LatestVersion"), beta}});
    return file;
}

TEST(UpdateCheckerTest, VersionsCompareComponentByComponent)
{
    // Components compare as numbers: 2.10 is above 2.9 because 10 > 9, and 2.03 equals 2.3. A
    // missing component counts as zero, so 2.3 equals 2.3.0. The last row has more digits than a
    // 64-bit integer holds, so components must not be squeezed into one.
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"2.3", "2.3", 0},
        {"2.3", "2.4", -1},
        {"2.9", "2.10", -1},
        {"2.10", "2.9", 1},
        {"2.3", "2.3.0", 0},
        {"2.3", "2.3.1", -1},
        {"10.0", "9.9", 1},
        {"2.03", "2.3", 0},
        {"2.3b4", "2.3b4", 0},
        {"2.3b9", "2.3b10", -1},
        {"2.3", "2.3b1", -1},
        {"2.4b1", "2.3", 1},
        {"99999999999999999999.1", "99999999999999999998.9", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        // Taken alone, this order puts 2.3b1 above 2.3. That a release replaces its own beta is
        // decided in newerVersion().
        EXPECT_EQ(RQVersionsFile::compareVersions(QString::fromLatin1(c.a), QString::fromLatin1(c.b)),
                  c.order);
        // Swapping the two texts must turn the sign around, and equal versions stay at 0.
        EXPECT_EQ(RQVersionsFile::compareVersions(QString::fromLatin1(c.b), QString::fromLatin1(c.a)),
                  -c.order);
    }
}

TEST(UpdateCheckerTest, NewerVersionByBuildType)
{
    const QString production = QStringLiteral("Production");
    const QString beta = QStringLiteral("Beta");
    const struct {
        const char* name;
        QString current;
        QString buildType;
        // A variant and not a map, so that a file whose top level is no dictionary can be tried
        // too.
        QVariant file;
        QString offered; // empty: nothing offered
        QString type;
    } cases[] = {
        {"same release", "2.3", production, versionsFile("2.3"), {}, {}},
        {"newer release", "2.3", production, versionsFile("2.4"), "2.4", production},
        {"2.10 is newer than 2.9", "2.9", production, versionsFile("2.10"), "2.10", production},
        {"older release", "2.10", production, versionsFile("2.9"), {}, {}},
        {"release supersedes its beta", "2.3b4", beta, versionsFile("2.3", "2.4b1"), "2.3", production},
        {"newer beta", "2.4b1", beta, versionsFile("2.3", "2.4b2"), "2.4b2", beta},
        {"beta 10 after beta 9", "2.4b9", beta, versionsFile("2.3", "2.4b10"), "2.4b10", beta},
        {"same beta", "2.4b1", beta, versionsFile("2.3", "2.4b1"), {}, {}},
        {"no beta entry", "2.4b1", beta, versionsFile("2.3"), {}, {}},
        {"no LatestVersion", "2.3", production, QVariantMap{{"Production", QVariantMap{}}}, {}, {}},
        {"LatestVersion not a text", "2.3", production, versionsFile(qint64(5)), {}, {}},
        {"Production not a dictionary", "2.3", production, QVariantMap{{"Production", "2.4"}}, {}, {}},
        {"not a dictionary", "2.3", production, QVariantList{"2.4"}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A beta build looks at the release first: 2.3b4 is offered 2.3 even though 2.4b1 is
        // there. When the release does not replace the running beta, as 2.3 does not for 2.4b1,
        // the Beta entry decides. Missing or wrongly typed entries give no offer.
        const auto result = RQVersionsFile::newerVersion(c.file, c.current, c.buildType);
        ASSERT_EQ(result.has_value(), !c.offered.isEmpty());
        if (!result)
            continue;
        EXPECT_EQ(result->value(RQUpdateChecker::NewVersionNumberKey).toString(), c.offered);
        EXPECT_EQ(result->value(RQUpdateChecker::NewVersionTypeKey).toString(), c.type);
        // The page follows the type of the offered version, not that of the running build: a beta
        // build that is offered a release goes to the ordinary download page.
        const QUrl page = c.type == beta ? RQWebSite::betaDownloadPageURL() : RQWebSite::downloadPageURL();
        EXPECT_EQ(result->value(RQUpdateChecker::DownloadURLKey).toString(), page.toString());
    }
}

// A web server on 127.0.0.1 that answers every request with one canned reply.
class CannedServer {
public:
    explicit CannedServer(QByteArray reply) : m_reply(std::move(reply))
    {
        // No port is named, so the system picks a free one, and url() asks the server which it is.
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            // One signal can stand for several waiting connections, so all of them are taken.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    // A request may arrive in pieces, so they are gathered until the blank line
                    // that ends the headers. Later requests are added behind, so request() still
                    // begins with the first.
                    m_request += socket->readAll();
                    if (!m_request.contains("\r\n\r\n") || m_reply.isEmpty())
                        return; // an empty reply: the server never answers
                    socket->write(m_reply);
                    // Closes only after the reply has been written out.
                    socket->disconnectFromHost();
                });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(m_server.serverPort())); }
    const QByteArray& request() const { return m_request; }

    // Without the length the client learns where the body ends only when the connection closes, so
    // it cannot refuse a large body by its header.
    static QByteArray ok(const QByteArray& body, bool withLength = true)
    {
        QByteArray reply = "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n";
        if (withLength)
            reply += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        return reply + "\r\n" + body;
    }
    static QByteArray plist(const QVariant& value)
    {
        return ok(platform::PropertyList::write(value, platform::PropertyList::Format::Xml));
    }

private:
    QTcpServer m_server;
    QByteArray m_reply;
    QByteArray m_request;
};

class UpdateCheckerServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        alerts = RQRecordingAlertService::install();
        // Notes the address instead of starting a browser, and returns true as if the page had
        // opened. The handler holds this fixture, so TearDown() has to remove it.
        RQURLOpener::setHandler([this](const QUrl& url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        // The workers have reported; let them end before the next test.
        while (RQWorkerRegistry::shared().count() > 0)
            QCoreApplication::processEvents();
        RQURLOpener::setHandler({});
        RQWebSite::setBaseURL({});
    }

    // Runs one check against the site and waits for its outcome.
    void check(const QUrl& site, bool byHand, const QString& current, const QString& buildType = "Production")
    {
        RQWebSite::setBaseURL(site);
        RQUpdateChecker checker;
        checker.setCurrentVersion(current);
        checker.setBuildType(buildType);
        // Both limits, in milliseconds, are far below the 15 seconds waited below, so a silent
        // server ends as a failed check and not as a test that timed out.
        checker.setTimeouts(1500, 2000);
        // Connected before the check starts, so that an early outcome is not missed.
        QSignalSpy finished(&checker, &RQUpdateChecker::checkFinished);
        if (byHand)
            checker.checkForNewerVersion();
        else
            checker.checkForUpdateViaTimer();
        ASSERT_TRUE(finished.wait(15000));
    }
    // Gives an empty text unless there is exactly one alert, so a comparison with a title also
    // fails when a second one appeared.
    QString onlyTitle() const
    {
        return alerts->alerts().size() == 1 ? alerts->alerts().front().title : QString();
    }

    RQRecordingAlertService* alerts = nullptr;
    QList<QUrl> opened;
};

TEST_F(UpdateCheckerServerTest, NewerVersionIsOfferedAfterEitherKindOfCheck)
{
    // The file names a beta as well, but the build type here is Production, so 2.4 is the offer
    // and 2.5b1 is passed over.
    CannedServer server(CannedServer::plist(versionsFile("2.4", "2.5b1")));
    check(server.url(), false, "2.3");
    EXPECT_TRUE(server.request().startsWith("GET /CurrentVersions.xml HTTP/1.1\r\n"));
    EXPECT_EQ(onlyTitle(), "A newer version of Reelquill is available (v2.4).");
    ASSERT_EQ(alerts->alerts().front().buttons, QStringList({"Goto Download Page", "Later"}));
    // No answer was queued for this alert, and the page was opened all the same: the recording
    // service then acts as if the first button had been chosen.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front(), RQWebSite::downloadPageURL());
    EXPECT_EQ(opened.front().query(), "within_app=yes");

    alerts->clear();
    opened.clear();
    // Queued before the check, because the alert is answered while the check is still running.
    alerts->answerNext(RQAlertService::AlternateButton); // "Later"
    check(server.url(), true, "2.3");
    EXPECT_EQ(onlyTitle(), "A newer version of Reelquill is available (v2.4).");
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(UpdateCheckerServerTest, BetaBuildIsOfferedTheNewerBeta)
{
    CannedServer server(CannedServer::plist(versionsFile("2.3", "2.4b2")));
    // The release 2.3 is older than the running 2.4b1, so the choice falls to the Beta entry.
    check(server.url(), false, "2.4b1", "Beta");
    EXPECT_EQ(onlyTitle(), "A newer version of Reelquill is available (v2.4b2).");
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front(), RQWebSite::betaDownloadPageURL());
}

TEST_F(UpdateCheckerServerTest, OutcomesWithoutANewerVersion)
{
    const QString none = "There are no newer versions of Reelquill available.";
    const QString failed = "Check for update failed.";
    // Listens just long enough to be given a free port, then closes it, so that connecting there
    // is refused.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const QUrl closedPort(QStringLiteral("http://127.0.0.1:%1/").arg(closed.serverPort()));
    closed.close();

    // A valid file offering a newer version, but too large to be the versions file.
    QVariantMap padded = versionsFile("2.4");
    // Adds 200 * 1024 = 204800 characters. Since the file is otherwise valid and names 2.4, a
    // checker that ignored the size would offer that version and fail the case.
    padded.insert("Padding", QString(200 * 1024, QLatin1Char('x')));
    const QByteArray body = platform::PropertyList::write(padded, platform::PropertyList::Format::Xml);
    const QByteArray oversized = CannedServer::ok(body, false);

    const struct {
        const char* name;
        QByteArray reply;
        QString byHandTitle; // the automatic check shows nothing in all these cases
    } cases[] = {
        {"same version", CannedServer::plist(versionsFile("2.3")), none},
        {"no LatestVersion", CannedServer::plist(QVariantMap{{"Production", QVariantMap{}}}), none},
        {"not found", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n", failed},
        {"not a property list", CannedServer::ok("<html>captive portal</html>"), failed},
        {"oversized file", oversized, failed},
        {"no answer in time", QByteArray(), failed},
        {"closed port", QByteArray("closed"), failed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CannedServer server(c.reply);
        // "closed" is only a marker that selects the closed port; in that case the server made
        // above gets no request.
        const QUrl site = c.reply == "closed" ? closedPort : server.url();
        alerts->clear();
        check(site, false, "2.3");
        EXPECT_TRUE(alerts->alerts().empty());
        // The list needs no clearing in between, since the automatic check must have left it
        // empty. The one title found afterwards therefore belongs to the check by hand.
        check(site, true, "2.3");
        EXPECT_EQ(onlyTitle(), c.byHandTitle);
        EXPECT_TRUE(opened.isEmpty());
    }
}

} // namespace
