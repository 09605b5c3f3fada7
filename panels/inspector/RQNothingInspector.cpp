/*
 * Builds the placeholder view on first request and returns the same one until it is destroyed.
 */
#include "panels/inspector/RQNothingInspector.h"

#include "platform/Localization.h"

#include <QLabel>
#include <QVBoxLayout>

RQNothingInspector::~RQNothingInspector()
{
    // A parent widget may have deleted the view already; the QPointer is then null and the delete
    // does nothing.
    delete m_inspectorView.data();
}

QWidget* RQNothingInspector::inspectorView()
{
    if (!m_inspectorView) {
        m_inspectorView = new QWidget;
        m_inspectorView->setObjectName(QStringLiteral("nothingInspectorView"));
        auto* label = new QLabel(platform::tr("Nothing to inspect"), m_inspectorView);
        label->setAlignment(Qt::AlignCenter);
        label->setEnabled(false);
        auto* layout = new QVBoxLayout(m_inspectorView);
        layout->addWidget(label);
    }
    return m_inspectorView;
}
