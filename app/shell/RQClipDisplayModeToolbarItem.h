#pragma once

#include <QWidgetAction>

class RQToolbarClipViewMatrix;

// The toolbar item of the clip display mode: its view shows the Icon/Detail
// switch (the toolbar sets the view, labelled, as the default widget). validate() shows the stored display
// mode ("Icon" as tag 0, any other mode as tag 1); the item is never disabled.
class RQClipDisplayModeToolbarItem : public QWidgetAction {
    Q_OBJECT

public:
    explicit RQClipDisplayModeToolbarItem(QObject* parent = nullptr);

    RQToolbarClipViewMatrix* matrix() const { return m_matrix; }
    void validate();

private:
    RQToolbarClipViewMatrix* m_matrix = nullptr;
};
