#include "media/RQClipImportFilter.h"

#include "media/RQMovieFileKind.h"
#include "platform/Localization.h"

#include <QFileInfo>

namespace {

struct Run {
    QStringView text;
    bool digits = false;
};

// The run starting at `at`: all digits or no digits.
Run nextRun(QStringView text, qsizetype& at)
{
    const qsizetype start = at;
    const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const bool digits = isDigit(text[at]);
    while (at < text.size() && isDigit(text[at]) == digits)
        ++at;
    return {text.sliced(start, at - start), digits};
}

int compareNumbers(QStringView a, QStringView b)
{
    const auto significant = [](QStringView digits) {
        qsizetype zeros = 0;
        while (zeros < digits.size() - 1 && digits[zeros] == u'0')
            ++zeros;
        return digits.sliced(zeros);
    };
    a = significant(a);
    b = significant(b);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return a.compare(b);
}

int sign(int value)
{
    return (value > 0) - (value < 0);
}

QString clipPath(const QVariantMap& info)
{
    return info.value(QStringLiteral("ClipPath")).toString();
}

} // namespace

RQClipImportFilter::Verdict RQClipImportFilter::judge(const QString& path, bool onlyClipNames,
                                                      bool checkTypeCode)
{
    const QString name = QFileInfo(path).fileName();
    if (name.startsWith(QLatin1String("Icon")) || name == QLatin1String(".DS_Store"))
        return {false, {}};
    if (onlyClipNames && !name.startsWith(QLatin1String("Clip"))) {
        return {false,
                platform::tr("The clip at path '%@' was not valid because it does not start with 'Clip'.",
                             {path})};
    }
    if (!checkTypeCode || QFileInfo(path).isDir())
        return {true, {}};
    const QString code = RQMovieFileKind::typeCodeAtPath(path);
    if (code == RQMovieFileKind::DVTypeCode || code == RQMovieFileKind::MovieTypeCode)
        return {true, {}};
    return {false, platform::tr("The clip at path '%@' was not valid because it does not have the correct "
                                "type code ('dvc!').",
                                {path})};
}

int RQClipImportFilter::compareNaturally(const QString& a, const QString& b)
{
    qsizetype atA = 0;
    qsizetype atB = 0;
    while (atA < a.size() && atB < b.size()) {
        const Run runA = nextRun(a, atA);
        const Run runB = nextRun(b, atB);
        if (runA.digits != runB.digits)
            return runA.digits ? -1 : 1;
        const int order = runA.digits ? compareNumbers(runA.text, runB.text)
                                      : sign(runA.text.compare(runB.text, Qt::CaseInsensitive));
        if (order != 0)
            return order;
    }
    if (atA < a.size())
        return 1;
    return atB < b.size() ? -1 : 0;
}

bool RQClipImportFilter::clipInfoLess(const QVariantMap& a, const QVariantMap& b)
{
    const QString pathA = clipPath(a);
    const QString pathB = clipPath(b);
    if (const int order = compareNaturally(QFileInfo(pathA).fileName(), QFileInfo(pathB).fileName()))
        return order < 0;
    if (const int order = pathA.compare(pathB, Qt::CaseInsensitive))
        return order < 0;
    if (const int order = pathA.compare(pathB))
        return order < 0;
    const auto inPoint = [](const QVariantMap& info) {
        return info.value(QStringLiteral("InPoint"), -1).toLongLong();
    };
    return inPoint(a) < inPoint(b);
}
