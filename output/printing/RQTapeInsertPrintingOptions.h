#pragma once

#include "output/printing/RQAbstractPrintingOptions.h"

#include <memory>

// The tape insert's choices: which clip details each entry shows, the insert
// size and the number of panels (1 to 4). Kept in "TapeInsertPrintOptions";
// every change posts tapeInsertPrintOptionsChangedNotification() (object: the
// options), coalesced per pass, and saves the file.
class RQTapeInsertPrintingOptions : public RQAbstractPrintingOptions {
public:
    static QString tapeInsertPrintOptionsChangedNotification()
    {
        return QStringLiteral("RQTapeInsertPrintOptionsChangedNotification");
    }
    static constexpr int maximumTapeInsertSize = 1;

    // Reads the options file, or takes the defaults.
    static std::shared_ptr<RQTapeInsertPrintingOptions> create();

    bool includeTimecode() const { return m_includeTimecode; }
    bool includeDuration() const { return m_includeDuration; }
    bool includeClipDescription() const { return m_includeClipDescription; }
    bool includeKeywords() const { return m_includeKeywords; }
    bool includeClipGroupSummary() const { return m_includeClipGroupSummary; }
    int tapeInsertSize() const { return m_tapeSize; }
    int numberOfPages() const { return m_numberOfPages; }

    void setIncludeTimecode(bool include);
    void setIncludeDuration(bool include);
    void setIncludeClipDescription(bool include);
    void setIncludeKeywords(bool include);
    void setIncludeClipGroupSummary(bool include);
    // Clamped to 1..4.
    void setNumberOfPages(int pages);
    // Size 0 takes 4 panels, any other size 3.
    void setTapeInsertSize(int size);

    void useDefaultOptionValues() override;
    QString saveOptionsFilename() const override { return QStringLiteral("TapeInsertPrintOptions"); }
    void readFromDictionary(const QVariantMap& dictionary) override;
    void writeToDictionary(QVariantMap& dictionary) const override;
    QString didChangeNotificationName() const override { return tapeInsertPrintOptionsChangedNotification(); }

private:
    RQTapeInsertPrintingOptions() = default;
    void setFlag(bool& flag, bool value);

    bool m_includeTimecode = false;
    bool m_includeDuration = true;
    bool m_includeClipDescription = false;
    bool m_includeKeywords = false;
    bool m_includeClipGroupSummary = false;
    int m_tapeSize = 0;
    int m_numberOfPages = 3;
};
