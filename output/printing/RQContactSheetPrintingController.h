/*
 * Declares the object that joins the saved choices, the clip list model, the option widgets and
 * the printable grid. The panel and the grid are made on first request, so outlets() holds nulls
 * and clipMatrix() returns null until then.
 */
#pragma once

#include "output/printing/RQAbstractPrintingController.h"
#include "output/printing/RQContactSheetClipMatrix.h"
#include "output/printing/RQCustomVideoClipCell.h"
#include "platform/NotificationCenter.h"

#include <QPointer>

class RQVideoClipListModel;
#include <QSet>

#include <memory>

class QCheckBox;
class QSlider;
class QSpinBox;
class QTableView;
class RQCheckableNameTableModel;
class RQContactSheetPrintingOptions;
class RQVideoClip;

// The contact sheet print type: its options panel (the field table, the
// thumbnail size, the keyword and description blocks), the sheet itself as
// the preview, and printing. Follows the displayed clips and the thumbnail
// size preference.
class RQContactSheetPrintingController : public RQAbstractPrintingController {
    Q_OBJECT

public:
    // The panel's widgets, filled in by optionsPanel(). They belong to the panel and die with it,
    // so check m_panel before using them.
    struct Outlets {
        QTableView* attributesTableView = nullptr;
        QSlider* imageSizeSlider = nullptr;
        QCheckBox* showKeywordsCheckbox = nullptr;
        QSpinBox* numberOfKeywordRowsTF = nullptr;
        QCheckBox* showClipDescriptionCheckbox = nullptr;
        QSpinBox* numberOfClipDescriptionRowsTF = nullptr;
    };

    explicit RQContactSheetPrintingController(QObject* parent = nullptr);
    ~RQContactSheetPrintingController() override;

    const std::shared_ptr<RQContactSheetPrintingOptions>& printingOptions() const
    {
        return m_printingOptions;
    }
    const QList<RQContactSheetField>& customFieldInfo() const { return m_customFieldInfo; }
    const Outlets& outlets() const { return m_outlets; }
    RQContactSheetClipMatrix* clipMatrix() const { return m_clipMatrix; }

    void setVideoClipContainer(const RQVideoClipContainerPtr& container) override;
    QWidget* optionsPanel() override;
    QWidget* printView() override;

    void imageSizeChanged(int value);
    void changed(QObject* sender);

protected:
    RQPrintView* pagesView() override;

private:
    void rebuildFieldInfo();
    void updateUI();
    void fillMatrix();

    std::shared_ptr<RQContactSheetPrintingOptions> m_printingOptions;
    // The grid's cells read this very list by address. Change it in place, then refit the grid.
    QList<RQContactSheetField> m_customFieldInfo;
    Outlets m_outlets;
    QPointer<QWidget> m_panel;
    // Made without a parent and deleted by the destructor; it turns null by itself if a widget
    // that adopted it deletes it first.
    QPointer<RQContactSheetClipMatrix> m_clipMatrix;
    RQCheckableNameTableModel* m_fieldModel = nullptr;
    platform::ObserverToken m_prefsObserver;
    RQVideoClipListModel* m_clipModel = nullptr;
};
