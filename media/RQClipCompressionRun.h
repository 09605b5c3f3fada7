#pragma once

#include "catalog/model/RQVideoClipContainer.h"
#include "media/RQCompressionSetting.h"

#include <QString>

#include <atomic>
#include <mutex>

class RQClipPreviewCreator;

// One run of the Compress sheet: the previews of the clips, one clip after the
// other, with one compression setting (each clip's encoding uses the cores:
// the encoder's threads, decoding and scaling on their own). run() works on
// the calling thread, normally a worker; it reads and changes the clips on the
// main thread, one blocking call at a time. A clip that fails is reported and
// the run goes on; nothing that goes wrong in one clip leaves the run but an
// assertion failure, which is a programming fault and never a failed clip. A
// cancelled or failed preview leaves no file behind and the clip without a
// preview. cancel() may come from any thread.
class RQClipCompressionRun {
public:
    class Listener {
    public:
        virtual ~Listener() = default;
        // Before each clip (numbered from 1); on the run's thread.
        virtual void willCompressClip(const QString& clipName, const QString& tapeName, int number,
                                      int count) = 0;
        // The current clip's percent done; false stops the run.
        virtual bool updatePercentDone(int percent) = 0;
        virtual void addError(const QString& text) = 0;
    };

    RQClipCompressionRun(RQVideoClipList clips, RQCompressionSettingPtr setting, Listener* listener);
    ~RQClipCompressionRun();

    void run();
    void cancel();
    bool wasCancelled() const;
    // The clips that got their preview in this run.
    RQVideoClipList compressedClips() const;

private:
    void compress(const RQVideoClipPtr& clip, int number);

    const RQVideoClipList m_clips;
    const RQCompressionSettingPtr m_setting;
    Listener* m_listener;
    mutable std::mutex m_mutex;
    bool m_cancelled = false;
    RQClipPreviewCreator* m_creator = nullptr; // under m_mutex
    RQVideoClipList m_compressed;
};
