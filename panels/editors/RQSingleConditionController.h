#pragma once

#include "catalog/search/RQSmartCondition.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QWidget;
class RQSmartGroupEditController;

// One condition row of the smart group editor: the clip property tested, the
// operator and a value entry that fits the condition (text, a choice, a
// year/month/day date, or nothing), with buttons that add a copy of the row
// below it and remove it. Edits go to the row's condition, which is part of
// the editor's working copy. Main thread only.
class RQSingleConditionController : public QObject {
    Q_OBJECT

public:
    enum EntryTab { TextTab = 0, ChoiceTab = 1, DateTab = 2, NoEntryTab = 3 };

    struct Outlets {
        QWidget* containerView = nullptr;
        QComboBox* keyPopUp = nullptr;
        QComboBox* operatorPopUp = nullptr;
        QStackedWidget* entryTypeTabView = nullptr;
        QLineEdit* entryTF = nullptr;
        QComboBox* entryPopUp = nullptr;
        QPushButton* addButton = nullptr;
        QPushButton* removeButton = nullptr;
        QLineEdit* yearTF = nullptr;
        QComboBox* monthPopUp = nullptr;
        QLineEdit* dayTF = nullptr;
    };

    explicit RQSingleConditionController(RQSmartGroupEditController& editController);
    ~RQSingleConditionController() override;

    RQSmartConditionPtr smartCondition() const { return m_smartCondition; }
    // Keeps the condition and rebuilds the row's controls from it.
    void setSmartCondition(const RQSmartConditionPtr& condition);
    QWidget* containerView() const { return m_outlets.containerView; }
    const Outlets& outlets() const { return m_outlets; }
    void deleteButtonShouldBeEnabled(bool enabled);

    // The year a typed year text stands for: one or two digits are 20xx,
    // anything longer is taken as typed; an empty text is 2000.
    static int yearForText(const QString& text);
    // The date of a year, a month (1 to 12, 0 for none) and a day; none when
    // the month or the day is 0 or the numbers form no date.
    static QVariant dateValue(int year, int month, int day);

    // Control actions.
    void keyChanged();
    void operatorChanged();
    void entryTFChanged();
    void entryPopUpChanged();
    void dateChanged();
    void addCondition();
    void removeCondition();

private:
    void buildView();
    void setupUIForSmartCondition();
    void setupEntryTypeForSmartCondition();
    void setupForDateEntry();
    void createAndSetDateInSmartCondition();

    RQSmartGroupEditController& m_editController;
    Outlets m_outlets;
    QPointer<QWidget> m_view;
    RQSmartConditionPtr m_smartCondition;
    bool m_loading = false;
};
