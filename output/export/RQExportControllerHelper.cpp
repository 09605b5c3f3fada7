/*
 * Flattens the containers into one clip list, skipping null ones; containers without clips give an
 * empty result, not m_clips.
 */
#include "output/export/RQExportControllerHelper.h"

RQVideoClipList RQExportControllerHelper::clipsToUseForExporting() const
{
    if (m_containers.empty())
        return m_clips;
    RQVideoClipList clips;
    for (const auto& container : m_containers) {
        if (!container)
            continue;
        const RQVideoClipList own = container->allClips();
        clips.insert(clips.end(), own.begin(), own.end());
    }
    return clips;
}
