/*
 * Names a clip by two texts, the globally unique ids of its tape and of the clip itself, and turns
 * them back into the live object on request. Only the ids are archived, so a decoded reference has
 * to find its clip through the master catalog. After that, videoClip() answers from its cache for
 * as long as the clip still has a tape.
 */
#include "catalog/model/RQVideoClipReference.h"

#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoSource.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "platform/Assert.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QDebug>

namespace {
const QString TapeKey = QStringLiteral("clip-reference-tape-unique-id");
const QString ClipKey = QStringLiteral("clip-reference-clip-unique-id");
} // namespace

std::shared_ptr<RQVideoClipReference>
RQVideoClipReference::videoClipReferenceForVideoClip(const RQVideoClipPtr& clip)
{
    RQ_ASSERT(clip, "Video clip argument passed to videoClipReferenceForVideoClip: is nil");
    auto reference = std::make_shared<RQVideoClipReference>();
    // The tape id stays empty when the clip has no tape or its owner is not an RQVideoSource.
    if (const auto tape = std::dynamic_pointer_cast<RQVideoSource>(clip->videoSource()))
        reference->m_tapeUniqueId = tape->globallyUniqueId();
    // The clip makes its id on first use, so taking a reference can change the clip.
    reference->m_clipUniqueId = clip->globallyUniqueId();
    reference->m_cachedVideoClip = clip;
    return reference;
}

std::shared_ptr<RQVideoClipReference> RQVideoClipReference::create(const QString& tapeUniqueId,
                                                                   const QString& clipUniqueId)
{
    auto reference = std::make_shared<RQVideoClipReference>();
    reference->m_tapeUniqueId = tapeUniqueId;
    reference->m_clipUniqueId = clipUniqueId;
    return reference;
}

void RQVideoClipReference::registerArchiveClass()
{
    platform::KeyedUnarchiver::registerClass(QStringLiteral("RQVideoClipReference"),
                                             [] { return std::make_shared<RQVideoClipReference>(); });
}

RQVideoClipPtr RQVideoClipReference::videoClip()
{
    // A clip removed from its tape loses its tape link; it must not stay
    // visible in groups while its files wait for deletion at quit.
    if (m_cachedVideoClip && !m_cachedVideoClip->videoSource())
        m_cachedVideoClip.reset();
    // The clip links weakly to its tape, so a destroyed tape empties the cache above just as a
    // removal does.
    if (m_cachedVideoClip)
        return m_cachedVideoClip;
    const auto catalog = masterCatalog();
    if (!catalog) {
        qWarning().noquote() << "master catalog for clip ref is nil..";
        return nullptr;
    }
    // A null result is not remembered as a miss: the next call asks the catalog again.
    m_cachedVideoClip = catalog->videoClipForClipReference(*this);
    return m_cachedVideoClip;
}

void RQVideoClipReference::encodeWithCoder(platform::KeyedArchiver& coder) const
{
    coder.encodeValue(m_tapeUniqueId, TapeKey);
    coder.encodeValue(m_clipUniqueId, ClipKey);
}

void RQVideoClipReference::initWithCoder(platform::KeyedUnarchiver& coder)
{
    const QVariant tape = coder.decodeValue(TapeKey);
    const QVariant clip = coder.decodeValue(ClipKey);
    // An invalid variant passes and becomes an empty id, but a number such as 7 fails here, where
    // toString() would have accepted it as "7". Both values are checked before either member is
    // assigned, so a failure leaves the reference unchanged.
    if ((tape.isValid() && tape.metaType() != QMetaType::fromType<QString>()) ||
        (clip.isValid() && clip.metaType() != QMetaType::fromType<QString>())) {
        coder.failWithError(QStringLiteral("a clip reference id is not a text"));
        return;
    }
    m_tapeUniqueId = tape.toString();
    m_clipUniqueId = clip.toString();
}
