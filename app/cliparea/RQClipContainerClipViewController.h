#pragma once

#include "app/cliparea/RQContainerTableClipViewController.h"

// The table of the catalog-wide groups and smart groups under "Groups". A
// double click only edits the name.
class RQClipContainerClipViewController : public RQContainerTableClipViewController {
    Q_OBJECT

public:
    explicit RQClipContainerClipViewController(QObject* parent = nullptr);

    const RQVideoClipContainerList& clipContainers() const { return model()->containers(); }
    void setClipContainers(const RQVideoClipContainerList& containers) override { setContainers(containers); }
    RQVideoClipContainerList selectedClipContainers() const { return selectedContainers(); }
};
