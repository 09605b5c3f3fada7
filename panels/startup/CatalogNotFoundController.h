#pragma once

#include <QObject>

#include <functional>

class QDialog;
class QLineEdit;
class QPushButton;

// The application-modal window shown while the main window starts when the
// catalog folder lies on a volume that is not connected: the user chooses
// another writable catalog folder and continues, or quits. Continue stays
// disabled until a writable folder was chosen. Main thread only.
class CatalogNotFoundController : public QObject {
    Q_OBJECT

public:
    struct Outlets {
        QDialog* window = nullptr;
        QLineEdit* catalogLocationTF = nullptr;
        QPushButton* changeButton = nullptr;
        QPushButton* continueTF = nullptr;
        QPushButton* quitButton = nullptr;
    };

    // terminate: ends the application (through its termination rules).
    explicit CatalogNotFoundController(std::function<void()> terminate = {});
    ~CatalogNotFoundController() override;

    // Runs the window modally; true when the user continues with a new folder.
    bool displayWindow();
    const Outlets& outlets() const { return m_outlets; }

    // Actions.
    void changeCatalogLocation();
    void continueLaunch();
    void quit();

private:
    void setupUI();

    Outlets m_outlets;
    std::function<void()> m_terminate;
};
