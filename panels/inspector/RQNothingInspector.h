#pragma once

#include "widgets/RQInspectable.h"

#include <QPointer>
#include <QWidget>

// The placeholder the inspector panel shows when no inspector accepts the
// objects: an empty view. It never accepts objects itself.
class RQNothingInspector : public RQInspector {
public:
    RQNothingInspector() = default;
    ~RQNothingInspector() override;

    void inspectObjects(const std::vector<platform::ObjectPtr>&, const QString&) override {}
    QWidget* inspectorView() override;

private:
    QPointer<QWidget> m_inspectorView;
};
