#include "app/cliparea/RQPlaceholderClipViewController.h"

#include <QLabel>

RQPlaceholderClipViewController::RQPlaceholderClipViewController(QObject* parent)
    : RQClipViewController(parent)
{
}

RQPlaceholderClipViewController::~RQPlaceholderClipViewController()
{
    delete m_view.data();
}

QWidget* RQPlaceholderClipViewController::clipViewForDisplay()
{
    if (!m_view) {
        m_view = new QLabel(m_message);
        m_view->setAlignment(Qt::AlignCenter);
        m_view->setEnabled(false); // greyed, like a hint
    }
    return m_view;
}

void RQPlaceholderClipViewController::setMessage(const QString& message)
{
    m_message = message;
    if (m_view)
        m_view->setText(message);
}
