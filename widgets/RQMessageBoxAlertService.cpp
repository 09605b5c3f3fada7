/*
 * Builds a QMessageBox from an alert and turns the clicked button back into its index in the
 * alert's list. Both entry points share makeBox and answerOf: runAlert blocks in a nested event
 * loop and returns the index, while beginSheet returns at once and hands the index to the
 * completion when the box finishes. The button vector filled by makeBox links the two helpers.
 */
#include "widgets/RQMessageBoxAlertService.h"

#include "platform/Localization.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {

QMessageBox::Icon iconFor(RQAlert::Style style)
{
    switch (style) {
    case RQAlert::Style::Informational:
        return QMessageBox::Information;
    case RQAlert::Style::Critical:
        return QMessageBox::Critical;
    case RQAlert::Style::Warning:
        break;
    }
    return QMessageBox::Warning;
}

// The box with its buttons in alert order; the index of a button is its
// place in RQAlert::buttons. Escape ends the box with the alternate button
// when there is one, else with the default one.
QMessageBox* makeBox(const RQAlert& alert, QWidget* parent, std::vector<QAbstractButton*>& buttons)
{
    auto* box = new QMessageBox(parent);
    box->setIcon(iconFor(alert.style));
    box->setText(alert.title);
    box->setInformativeText(alert.message);
    const QStringList titles = alert.buttons.isEmpty() ? QStringList{platform::tr("OK")} : alert.buttons;
    const QMessageBox::ButtonRole roles[] = {QMessageBox::AcceptRole, QMessageBox::RejectRole,
                                             QMessageBox::DestructiveRole};
    // At most three buttons are made, one for each role, and later titles are dropped. The OK
    // fallback above keeps the vector from being empty, which the front() calls below rely on.
    for (int i = 0; i < titles.size() && i < 3; ++i)
        buttons.push_back(box->addButton(titles[i], roles[i]));
    box->setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
    box->setEscapeButton(buttons.size() > 1 ? buttons[1] : buttons.front());
    return box;
}

int answerOf(const QMessageBox* box, const std::vector<QAbstractButton*>& buttons)
{
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (box->clickedButton() == buttons[i])
            return int(i);
    }
    // A box closed without a listed button being clicked counts as the default answer.
    return RQAlertService::DefaultButton;
}

} // namespace

int RQMessageBoxAlertService::runAlert(const RQAlert& alert)
{
    std::vector<QAbstractButton*> buttons;
    // The nested event loop of exec() can destroy the box, so its pointer is guarded and tested
    // before the answer is read.
    QPointer<QMessageBox> box = makeBox(alert, nullptr, buttons);
    box->exec();
    const int answer = box ? answerOf(box, buttons) : DefaultButton;
    delete box.data();
    return answer;
}

void RQMessageBoxAlertService::beginSheet(const RQAlert& alert, QWidget* window, Completion completion)
{
    // Shared ownership keeps the vector alive after this function returns, until the box and its
    // connection are gone.
    auto buttons = std::make_shared<std::vector<QAbstractButton*>>();
    QMessageBox* box = makeBox(alert, window, *buttons);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
    QObject::connect(box, &QMessageBox::finished, box, [box, buttons, completion = std::move(completion)] {
        if (completion)
            completion(answerOf(box, *buttons));
    });
    box->open();
}
