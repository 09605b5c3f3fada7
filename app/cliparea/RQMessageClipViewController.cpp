/*
 * Shows a centred text in a plain widget; setMessage fills the label and the swap-out empties it.
 */
#include "app/cliparea/RQMessageClipViewController.h"

#include <QLabel>
#include <QVBoxLayout>

RQMessageClipViewController::RQMessageClipViewController(QObject* parent) : RQClipViewController(parent)
{
    // Has no parent at first, so the destructor deletes it; the label is its child and goes with
    // it.
    m_enclosingView = new QWidget;
    m_messageTF = new QLabel(m_enclosingView);
    m_messageTF->setAlignment(Qt::AlignCenter);
    // A disabled label is drawn in the palette's greyed text colour.
    m_messageTF->setEnabled(false);
    auto* layout = new QVBoxLayout(m_enclosingView);
    layout->addWidget(m_messageTF);
}

RQMessageClipViewController::~RQMessageClipViewController()
{
    delete m_enclosingView.data();
}

QWidget* RQMessageClipViewController::clipViewForDisplay()
{
    return m_enclosingView;
}

void RQMessageClipViewController::viewWillBeSwappedOut()
{
    RQClipViewController::viewWillBeSwappedOut();
    m_messageTF->clear();
}

void RQMessageClipViewController::setMessage(const QString& message)
{
    m_messageTF->setText(message);
}

QString RQMessageClipViewController::message() const
{
    return m_messageTF->text();
}
