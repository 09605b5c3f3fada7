/*
 * Turns clips into an xmeml text document and writes it to disk. doExportUsingPath settles the
 * keyword option and the file name, takes the clips from m_exportHelper, has xmlDocument build the
 * text and hands that to RQExportFile. xmlDocument is static and uses no controller state: each
 * distinct clip goes through addClip, which appends its elements to one Lines buffer, partly
 * through the smaller add functions. The check box and the stored default are kept in step by
 * willDisplayView, which reads the default, and optionsChanged, which writes it.
 */
#include "output/export/RQFCPXMLExportController.h"

#include "catalog/files/RQClipFiles.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/support/RQLogger.h"
#include "catalog/support/ZRStringExtensions.h"
#include "output/export/RQExportFile.h"
#include "platform/Assert.h"
#include "platform/Localization.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QSet>
#include <QVBoxLayout>

namespace {

constexpr qint32 NTSCClipType = 1;

platform::UserDefaults& defaults()
{
    return platform::UserDefaults::standardUserDefaults();
}

QString escaped(const QString& text)
{
    return ZRStringExtensions::stringByEscapingXMLEntities(text);
}

// Appends lines at an indentation of tabs.
class Lines {
public:
    void add(int tabs, const QString& line)
    {
        m_text += QString(tabs, QLatin1Char('\t')) + line + QLatin1Char('\n');
    }
    QString& text() { return m_text; }

private:
    QString m_text;
};

// A duration recorded on the clip wins over the calculated one.
qint32 clipDurationInFrames(const RQVideoClip& clip)
{
    return clip.hasDurationInFrames() ? clip.durationInFrames() : clip.calculatedDurationInFrames();
}

// Call this only for a clip with a timecode in, because timecodeInFrameNumber asserts it. The base
// is the tab depth of the element: 2 directly inside the clip, 3 inside its file element. A clip
// without a tape gets empty source and reel names.
void addTimecodeBlock(Lines& lines, int base, const RQVideoClip& clip)
{
    const auto tape = RQClipFiles::tapeOf(clip);
    const QString tapeName = escaped(tape ? tape->name() : QString());
    lines.add(base, QStringLiteral("<timecode>"));
    if (clip.clipType() == NTSCClipType)
        lines.add(base + 1, QStringLiteral("<displayformat>DF</displayformat>"));
    lines.add(base + 1,
              QStringLiteral("<frame>%1</frame>").arg(RQFCPXMLExportController::timecodeInFrameNumber(clip)));
    lines.add(base + 1, QStringLiteral("<source>%1</source>").arg(tapeName));
    lines.add(base + 1, QStringLiteral("<reel>"));
    lines.add(base + 1, QStringLiteral("<name>%1</name>").arg(tapeName));
    lines.add(base + 1, QStringLiteral("</reel>"));
    lines.add(base, QStringLiteral("</timecode>"));
}

// Writes nothing when the clip has neither kind of offset. Otherwise out is in plus the clip's own
// duration, so an offset of 100 and a duration of 300 give in 100 and out 400.
void addInAndOut(Lines& lines, const RQVideoClip& clip, bool originalExists)
{
    if (!clip.hasOffsetInFrames() && !clip.hasOffsetInMovieTime())
        return;
    const qint32 duration = clipDurationInFrames(clip);
    qint64 in = 0;
    // With a timecode in and no original file, in stays 0 and the range is counted from the clip's
    // own start: the same 300 frames then give in 0 and out 300.
    if (!(clip.hasTimecodeIn() && !originalExists))
        in = clip.hasOffsetInFrames() ? clip.offsetInFrames() : clip.calculatedOffsetInFrames();
    lines.add(2, QStringLiteral("<in>%1</in>").arg(in));
    lines.add(2, QStringLiteral("<out>%1</out>").arg(in + duration));
}

// The enclosing element is written only if it will have content, so a clip whose only logging data
// is keywords gets none when keywords are switched off.
void addLoggingInfo(Lines& lines, const RQVideoClip& clip, bool includeKeywords)
{
    const bool description = clip.hasClipDescription();
    const bool keywords = includeKeywords && clip.hasKeywords();
    if (!description && !keywords)
        return;
    lines.add(2, QStringLiteral("<logginginfo>"));
    if (description)
        lines.add(3, QStringLiteral("<description>%1</description>").arg(escaped(clip.clipDescription())));
    if (keywords)
        lines.add(3,
                  QStringLiteral("<lognote>Keywords: %1</lognote>").arg(escaped(clip.keywordsForDisplay())));
    lines.add(2, QStringLiteral("</logginginfo>"));
}

void addClip(Lines& lines, RQVideoClip& clip, bool includeKeywords)
{
    const QString id = clip.globallyUniqueId();
    const QString name = escaped(clip.name());
    // Looked up once and used twice, so that the in point and the presence of the file element
    // follow the same answer.
    const bool originalExists = RQClipFiles::doesOriginalClipStillExist(clip);
    lines.add(1, QStringLiteral("<clip id=\"%1\">").arg(id));
    lines.add(2, QStringLiteral("<name>%1</name>").arg(name));
    // The duration element describes the full clip where that length is known, while in and out
    // mark the part used. A full length of 0 or less counts as unknown and the clip's own duration
    // stands in.
    const qint64 full = clip.fullClipDurationInFrames();
    lines.add(2, QStringLiteral("<duration>%1</duration>").arg(full > 0 ? full : clipDurationInFrames(clip)));
    if (clip.isAnamorphic())
        lines.add(2, QStringLiteral("<anamorphic>TRUE</anamorphic>"));
    lines.add(2, QStringLiteral("<rate>"));
    lines.add(3,
              QStringLiteral("<ntsc>%1</ntsc>")
                  .arg(clip.clipType() == NTSCClipType ? QStringLiteral("true") : QStringLiteral("false")));
    lines.add(3, QStringLiteral("<timebase>%1</timebase>").arg(clip.clipTimebase()));
    lines.add(2, QStringLiteral("</rate>"));
    addInAndOut(lines, clip, originalExists);
    addLoggingInfo(lines, clip, includeKeywords);
    // The clip's timecode is written even when the original is gone; the copy inside the file
    // element below needs both.
    if (clip.hasTimecodeIn())
        addTimecodeBlock(lines, 2, clip);
    if (originalExists) {
        // Escaped for XML first; the percent escaper keeps "&" and ";", so the
        // entities stay as they are.
        const QString url =
            ZRStringExtensions::stringByAddingPercentEscapes(escaped(clip.pathToOriginalClip()));
        lines.add(2, QStringLiteral("<file id=\"%1\">").arg(id));
        lines.add(3, QStringLiteral("<name>%1</name>").arg(name));
        lines.add(3, QStringLiteral("<pathurl>file://localhost%1</pathurl>").arg(url));
        if (clip.hasTimecodeIn())
            addTimecodeBlock(lines, 3, clip);
        lines.add(2, QStringLiteral("</file>"));
    }
    lines.add(1, QStringLiteral("</clip>"));
}

} // namespace

RQFCPXMLExportController::RQFCPXMLExportController(QObject* parent) : QObject(parent)
{
    // The static initializer runs once per process, when the first controller is made, so the
    // fallback values are registered before a controller method reads these keys.
    static const bool registered = [] {
        defaults().registerDefaults(
            {{filenameExtensionKey(), QStringLiteral("xml")}, {includeKeywordsKey(), QStringLiteral("YES")}});
        return true;
    }();
    (void)registered;
}

RQFCPXMLExportController::~RQFCPXMLExportController() = default;

QWidget* RQFCPXMLExportController::view(QWidget* parent)
{
    // Later calls return the same page and ignore their parent. Both members are QPointers, so if
    // the parent deletes the page they become null and the next call builds a new one.
    if (m_view)
        return m_view;
    auto* page = new QWidget(parent);
    m_includeKeywordsInLogNoteSwitch = new QCheckBox(platform::tr("Include keywords in log note"), page);
    connect(m_includeKeywordsInLogNoteSwitch, &QCheckBox::toggled, this,
            &RQFCPXMLExportController::optionsChanged);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(m_includeKeywordsInLogNoteSwitch);
    layout->addStretch();
    m_view = page;
    return page;
}

void RQFCPXMLExportController::willDisplayView()
{
    if (!m_includeKeywordsInLogNoteSwitch)
        return;
    // Without the blocker, setChecked would emit toggled and optionsChanged would write the value
    // just read back to the defaults.
    const QSignalBlocker block(m_includeKeywordsInLogNoteSwitch);
    m_includeKeywordsInLogNoteSwitch->setChecked(defaults().boolForKey(includeKeywordsKey()));
}

// Needs the check box, so view() must have been called first.
void RQFCPXMLExportController::optionsChanged()
{
    defaults().setBool(m_includeKeywordsInLogNoteSwitch->isChecked(), includeKeywordsKey());
}

qint64 RQFCPXMLExportController::timecodeInFrameNumber(const RQVideoClip& clip)
{
    const auto timecode = clip.timecodeIn();
    // Checked before the timecode is dereferenced below.
    RQ_ASSERT(timecode && clip.hasTimecodeIn(),
              "Video clip argument cannot be nil and must have timecode in");
    // Widening the hours first makes this and the next calculation run in 64 bits.
    const qint64 totalMinutes = qint64(timecode->hours()) * 60 + timecode->minutes();
    const qint64 nominal =
        (totalMinutes * 60 + timecode->seconds()) * clip.clipTimebase() + timecode->frames();
    // Worked at a timebase of 30: 00:01:00;02 is nominally 1802, less 2 * (1 - 0), which gives
    // 1800, the frame right after 00:00:59;29. For 00:10:00;00 it is 18000 less 2 * (10 - 1), or
    // 17982, since the tenth minute drops nothing.
    if (clip.clipType() != NTSCClipType)
        return nominal;
    // Drop-frame timecode names no frames 0 and 1 at the start of each
    // minute except every tenth one.
    return nominal - 2 * (totalMinutes - totalMinutes / 10);
}

QString RQFCPXMLExportController::xmlDocument(const RQVideoClipList& clips, bool includeKeywords,
                                              const QString& version)
{
    Lines lines;
    lines.add(0, QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    lines.add(0, QStringLiteral("<!DOCTYPE xmeml>"));
    lines.add(0, QStringLiteral("<xmeml version=\"1\">"));
    lines.add(0, QStringLiteral("<!-- this FCP XML file was generated by Reelquill version %1 -->")
                     .arg(escaped(version)));
    // A clip reached through two containers would repeat its id, which readers refuse.
    QSet<const RQVideoClip*> written;
    for (const auto& clip : clips) {
        if (!clip || written.contains(clip.get()))
            continue;
        written.insert(clip.get());
        addClip(lines, *clip, includeKeywords);
    }
    return lines.text() + QStringLiteral("</xmeml>");
}

RQExportResult RQFCPXMLExportController::doExportUsingPath(const QString& chosenPath)
{
    // The page may not have been built, or may be gone already; the stored default then decides.
    const bool includeKeywords = m_includeKeywordsInLogNoteSwitch
                                     ? m_includeKeywordsInLogNoteSwitch->isChecked()
                                     : defaults().boolForKey(includeKeywordsKey());
    const QString path =
        RQExportFile::pathWithExtension(chosenPath, defaults().stringForKey(filenameExtensionKey()));
    const QString text = xmlDocument(m_exportHelper.clipsToUseForExporting(), includeKeywords,
                                     QCoreApplication::applicationVersion());
    const RQExportResult result = RQExportFile::writeText(path, text);
    // The failure is logged here and also returned, since showing it to the user is the caller's
    // task.
    if (!result.ok)
        RQLogger::appendln(QStringLiteral("Error writing xml file: '%1'").arg(result.error));
    return result;
}
