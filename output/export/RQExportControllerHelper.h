#pragma once

#include "catalog/model/RQVideoClipContainer.h"

// The scope one exporter was given: clips, or clip containers. Setting one
// does not clear the other; non-empty containers win.
class RQExportControllerHelper {
public:
    void setClipsForExporting(const RQVideoClipList& clips) { m_clips = clips; }
    void setVideoClipContainersForExporting(const RQVideoClipContainerList& containers)
    {
        m_containers = containers;
    }
    const RQVideoClipList& clipsForExporting() const { return m_clips; }
    const RQVideoClipContainerList& videoClipContainersForExporting() const { return m_containers; }

    // Each container's clips in container order when containers are set (a
    // clip reached through two containers is listed twice); else the clips.
    RQVideoClipList clipsToUseForExporting() const;

private:
    RQVideoClipList m_clips;
    RQVideoClipContainerList m_containers;
};
