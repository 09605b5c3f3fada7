#pragma once

#include "widgets/RQWindowController.h"

#include <QHash>
#include <QPointer>

#include <memory>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialog;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class RQVideoSource;

// The sheet shown on the main window at launch for the tapes whose clips
// have no clip type: one type for every listed tape ("Simple"), or one type
// per tape ("PerTape"). Done writes the types, saving each tape once; Done
// and Cancel both record "DontAskForClipTypesAtStartup" from the check box.
// Main thread only.
class RQClipTypeSettingWindowController : public RQWindowController {
    Q_OBJECT

public:
    struct Outlets {
        QStackedWidget* tabView = nullptr; // 0 "Simple", 1 "PerTape"
        QButtonGroup* clipTypeChoice = nullptr;
        QCheckBox* dontAskAgainCheckbox = nullptr;
        QPushButton* perTapeOrBackButton = nullptr;
        QTableWidget* videoTapeTableView = nullptr;
        QComboBox* clipTypePopUp = nullptr; // item data: the clip type
        QPushButton* setClipTypeButton = nullptr;
        QPushButton* doneButton = nullptr;
        QPushButton* cancelButton = nullptr;
    };

    static QString dontAskForClipTypesKey() { return QStringLiteral("DontAskForClipTypesAtStartup"); }
    static QString clipTypeName(int type);

    explicit RQClipTypeSettingWindowController(QWidget* mainWindow);
    ~RQClipTypeSettingWindowController() override;

    QString nibName() const override { return QStringLiteral("ClipTypeSettingWindow"); }
    void init() override;
    bool buildInterface() override;
    void windowDidLoad() override;

    void setVideoSourcesWithoutClipTypes(const std::vector<std::shared_ptr<RQVideoSource>>& tapes);
    void displaySheet();
    bool isSimpleMode() const { return m_simpleMode; }
    const Outlets& outlets() const { return m_outlets; }
    QDialog* sheet() const;

    // Actions.
    void done();
    void cancel();
    void perTapeOrBack();
    void setClipTypeForSelectedTapes();

private:
    void updateUIForCurrentMode();
    void reloadTable();
    void writeClipType(RQVideoSource& tape, int type);

    QPointer<QWidget> m_mainWindow;
    Outlets m_outlets;
    bool m_simpleMode = true;
    std::vector<std::shared_ptr<RQVideoSource>> m_videoSources;
    QHash<QString, int> m_clipTypeByVideoSourceDict;
};
