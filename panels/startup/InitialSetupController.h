#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QDialog;
class QLineEdit;
class QPushButton;

// The window shown at the first launch in which the user chooses the catalog
// folder and the capture folder; each choice must be writable. OK records
// that the window was shown; until then it comes back at every launch.
// Main thread only.
class InitialSetupController : public QObject {
    Q_OBJECT

public:
    struct Outlets {
        QDialog* setupWindow = nullptr;
        QLineEdit* catalogLocationTF = nullptr;
        QLineEdit* captureLocationTF = nullptr;
        QPushButton* changeCatalogButton = nullptr;
        QPushButton* changeCaptureButton = nullptr;
        QPushButton* okButton = nullptr;
    };

    // catalogLocationWasChanged: tells the open catalog to read itself from
    // the newly chosen folder.
    explicit InitialSetupController(std::function<void()> catalogLocationWasChanged = {});
    ~InitialSetupController() override;

    bool shouldDisplaySetupWindow();
    void displaySetupWindow();
    const Outlets& outlets() const { return m_outlets; }

    // Actions.
    void changeCatalogLocation();
    void changeCaptureLocation();
    void ok();

private:
    void setupUI();

    Outlets m_outlets;
    std::function<void()> m_catalogLocationWasChanged;
};
