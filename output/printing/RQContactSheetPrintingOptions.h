#pragma once

#include "output/printing/RQAbstractPrintingOptions.h"
#include "widgets/RQCheckableNameList.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <memory>

// The contact sheet's choices: the order of every field name of the contact
// sheet table and the chosen ones, and the keyword and description blocks
// with their row counts (1 to 20). Kept in "ContactSheetPrintOptions"; a
// change saves the file and posts nothing.
class RQContactSheetPrintingOptions : public RQAbstractPrintingOptions, public RQCheckableNameList {
public:
    // Reads the options file, or takes the defaults; tableNames: the contact
    // sheet field table's names in table order.
    static std::shared_ptr<RQContactSheetPrintingOptions> create(const QStringList& tableNames);
    // The same, with the clips' contact sheet field table.
    static std::shared_ptr<RQContactSheetPrintingOptions> create();

    const QStringList& displayableClipKeys() const { return m_displayableClipKeys; }
    // The chosen names in display order.
    QStringList selectedDisplayableClipKeys() const;
    bool isClipKeySelected(const QString& name) const { return m_selected.contains(name); }
    void addToSelectedDisiplayableClipKeys(const QString& name);
    void removeFromSelectedDisplayableClipKeys(const QString& name);
    // The rows of the named entries move as one block in front of the index.
    void moveDisplayableClipKeys(const QStringList& names, int index);

    // --- RQCheckableNameList (the field table)
    QStringList checkableNames() const override { return m_displayableClipKeys; }
    bool isNameChecked(const QString& name) const override { return isClipKeySelected(name); }
    void setNameChecked(const QString& name, bool checked) override;
    void moveNameRows(const QList<int>& rows, int dropRow) override;

    bool showKeywords() const { return m_showKeywords; }
    void setShowKeywords(bool show);
    int numberOfKeywordRows() const { return m_numberOfKeywordRows; }
    void setNumberOfKeywordRows(int rows);
    bool showClipDescription() const { return m_showClipDescription; }
    void setShowClipDescription(bool show);
    int numberOfClipDescriptionRows() const { return m_numberOfClipDescriptionRows; }
    void setNumberOfClipDescriptionRows(int rows);

    void useDefaultOptionValues() override;
    QString saveOptionsFilename() const override { return QStringLiteral("ContactSheetPrintOptions"); }
    void readFromDictionary(const QVariantMap& dictionary) override;
    void writeToDictionary(QVariantMap& dictionary) const override;

private:
    explicit RQContactSheetPrintingOptions(QStringList tableNames) : m_tableNames(std::move(tableNames)) {}

    QStringList m_tableNames;
    QStringList m_displayableClipKeys;
    QSet<QString> m_selected;
    bool m_showKeywords = true;
    int m_numberOfKeywordRows = 2;
    bool m_showClipDescription = true;
    int m_numberOfClipDescriptionRows = 3;
};
